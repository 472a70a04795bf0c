// Temporary staging: a file moved or copied aside into the installation's private folder.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/held_folder.h"

// Moves or copies sourcePath into a fresh file ("cv" prefix, ".tmp") made inside folder, the
// installation's private temporary folder, and answers its path there; with no source a free
// name there. The source is opened inside its folder, walked by handle from the deepest of
// roots that holds it, never through a link. Empty when nothing was staged (no folder, a folder
// too long for the names kept inside it, a source below no root, a failing move or copy), with
// the reason left in GetLastError. announce, when given, learns the path before the source is
// moved or copied there (and may throw to stop it): a name announced but not staged means the
// source was never touched.
std::wstring StashToTemp(const cv::held_folder& folder, const std::optional<std::wstring>& sourcePath, bool copy,
                         const std::vector<std::wstring>& roots = {},
                         const std::function<void(const std::wstring& stagedPath)>& announce = {});

// A new file name in folder with the contents and attributes of source (opened to read),
// written under a name of its own and renamed to name once whole: a file at name is always a
// whole copy. Throws std::system_error; nothing is left of a copy that failed.
void CopyInto(const cv::held_folder& folder, const std::wstring& name, HANDLE source);
// Gives item (opened to read, write attributes and delete) the name name in folder: renamed
// through its handle, or on another drive copied, then deleted. Throws std::system_error.
void MoveInto(const cv::held_folder& folder, const std::wstring& name, HANDLE item);

// The name a file is written under until it is whole: name with its last character changed,
// no longer than name, since the private folder leaves no room for more.
std::wstring PartName(const std::wstring& name);

// The name of a staged file inside folder, checked to be one of folder's own; empty otherwise.
std::wstring StagedName(const cv::held_folder& folder, const std::wstring& stagedPath);
