// The folders that Windows keeps from its users: Program Files of both registry views and the
// Windows folder, named by what only administrators can change (the machine's registry and
// the system), never by the environment, which the user sets.
#pragma once

#include <string>
#include <vector>

namespace cv {

// Program Files and, on a 64-bit Windows, Program Files (x86), as the machine's registry names
// them in its 64-bit view; then the Windows folder. Throws std::system_error when the Windows
// folder cannot be read.
std::vector<std::wstring> system_folders();

// Whether folder (a full path in the system's own form) is one of folders or lies below one;
// letter case ignored.
bool inside_folders(const std::wstring& folder, const std::vector<std::wstring>& folders);

}  // namespace cv
