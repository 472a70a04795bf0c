// Temporary staging: a file moved or copied aside into the installation's private folder.
#pragma once

#include <optional>
#include <string>

// Moves or copies sourcePath into a fresh file ("cv" prefix) in folder, the installation's
// private temporary folder, and answers its path; with no source a free name there. Empty
// when nothing was staged (no folder, a folder too long, a failing move or copy), with the
// reason left in GetLastError.
std::wstring StashToTemp(const std::wstring& folder, const std::optional<std::wstring>& sourcePath, bool copy);
