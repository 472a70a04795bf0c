// The program group's folder as the shortcut page shows it: relative to the Start menu.
#pragma once

#include <string>

// The all-users Start menu, or the user's own when that cannot be had; empty when neither.
std::wstring StartMenuRoot();
// folder relative to root, both taken as folders, without a leading ".\"; empty when they are
// the same folder; folder itself when no relative path leads there (another drive).
std::wstring RelativeMenuFolder(const std::wstring& root, const std::wstring& folder);
// root joined with relative; empty when the result does not fit MAX_PATH.
std::wstring JoinMenuFolder(const std::wstring& root, const std::wstring& relative);
