// The uninstaller's own end: a program cannot delete its running file, so a copy of it waits
// for it to end and deletes it and the folders that held it. The copy runs from a folder of
// its own that only administrators can write, made new for it under the temporary folder.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// The switch that starts the copy's part.
inline constexpr const wchar_t* FinishSwitch = L"/Finish";

// Starts the copy, which removes program and then each of folders (deepest first) once this
// process has ended; the copy's file and folder go when the copy ends. ERROR_SUCCESS when
// the copy runs; otherwise the reason, and the program and the folders are left for the next
// restart.
DWORD HandOverSelfRemoval(const std::wstring& program, const std::vector<std::wstring>& folders);

// The copy's part; arguments as HandOverSelfRemoval passes them after FinishSwitch. The
// exit code is 0 when everything went.
int FinishSelfRemoval(const std::vector<std::wstring>& arguments);
