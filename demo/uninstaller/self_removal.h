// The uninstaller's own end: a program cannot delete its running file, so a copy of it waits
// for it to end and deletes it, the folders that held it and then the Uninstall entry that
// names it. The copy runs from a folder of its own that only administrators can write, made
// new for it under the temporary folder.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// The switch that starts the copy's part.
inline constexpr const wchar_t* FinishSwitch = L"/Finish";

// Starts the copy, which removes program and then each of folders (deepest first) once this
// process has ended, and, once the program is gone, the key entry under HKEY_LOCAL_MACHINE
// (none when empty); the copy's file and folder go when the copy ends. ERROR_SUCCESS when the
// copy runs; otherwise the reason, the program and the folders are left for the next restart
// and the entry, which nothing could remove after that, goes now.
DWORD HandOverSelfRemoval(const std::wstring& program, const std::vector<std::wstring>& folders,
                          const std::wstring& entry);

// The copy's part; arguments as HandOverSelfRemoval passes them after FinishSwitch. The
// exit code is 0 when everything went.
int FinishSelfRemoval(const std::vector<std::wstring>& arguments);
