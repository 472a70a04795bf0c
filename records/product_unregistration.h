// The installed product's own registration runs, which write or take back its file types.
#pragma once

#include <windows.h>

#include <string>

// Runs program with "/Unregister /Background" from its folder and waits for it (two minutes at
// most). ERROR_SUCCESS when it ran to its end, with its exit code in exitCode (-10 when it
// unregistered); otherwise why it did not.
DWORD RunProductUnregistration(const std::wstring& program, DWORD& exitCode);
// The same with "/Register /Background": the program registers itself again.
DWORD RunProductRegistration(const std::wstring& program, DWORD& exitCode);

// The exit code of a product that unregistered (or registered) itself.
inline constexpr DWORD ProductRegisteredExitCode = static_cast<DWORD>(-10);
