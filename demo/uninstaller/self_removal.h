// The uninstaller's own end: a program cannot delete its running file, so a copy in the
// temporary folder waits for it to end, deletes it and the folders that held it.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// The switch that starts the copy's part.
inline constexpr const wchar_t* FinishSwitch = L"/Finish";

// Starts the copy, which removes program and then each of folders (deepest first) once this
// process has ended; the copy's own file is deleted when the copy ends. Without a copy, the
// program and the folders are left for the next restart. False in that case.
bool HandOverSelfRemoval(const std::wstring& program, const std::vector<std::wstring>& folders);

// The copy's part; arguments as HandOverSelfRemoval passes them after FinishSwitch. The
// exit code is 0 when everything went.
int FinishSelfRemoval(const std::vector<std::wstring>& arguments);
