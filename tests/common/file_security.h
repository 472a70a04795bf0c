// Owners and access lists of files and folders as tests read them, and whether Wine keeps them.
#pragma once

#include <windows.h>

#include <string>

namespace test {

// The owner and access list of a file or folder in SDDL form; "?" when they cannot be read.
std::wstring SecurityText(const std::wstring& path);

// Whether the folder's list, as the system shows it, lets Everyone do all that rights names.
bool ShownToEveryone(const std::wstring& path, DWORD rights);

// Whether the file system under the temporary folder keeps the access lists set on it: Wine
// keeps none on some (it answers every read with a list made from the Unix permissions).
bool KeepsAccessLists();

// Why an assertion on an access list is skipped.
inline constexpr const char* NoAccessListsKept =
    "Wine keeps no owners or access lists on this file system (it answers every read with a list "
    "made from the Unix permissions), so they cannot be read back";

}  // namespace test
