// A shell folder's path as the tests expect the installer to find it.
#pragma once

#include <string>

namespace test {

// The CSIDL folder's path, not created; empty when the shell does not know it.
std::wstring ShellFolder(int csidl);

}  // namespace test
