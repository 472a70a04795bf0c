// A user who is no administrator, as a test starts a program for one.
#pragma once

#include <windows.h>

#include <string>

#include "support/handles.h"

namespace test {

// This process's token without the Administrators group; null when it cannot be made.
cv::unique_handle TokenWithoutAdministrators();

// Whether a process started with token still counts as an administrator: read from the token
// of program, started suspended and ended before it runs. True when that cannot be told.
bool StartsAsAdministrator(HANDLE token, const std::wstring& program);

}  // namespace test
