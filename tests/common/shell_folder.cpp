// A shell folder's path as the tests expect the installer to find it.
#include "tests/common/shell_folder.h"

#include <windows.h>
#include <shlobj.h>

namespace test {

std::wstring ShellFolder(int csidl) {
    wchar_t path[MAX_PATH] = {};
    if (!::SHGetSpecialFolderPathW(nullptr, path, csidl, FALSE)) return {};
    return path;
}

}  // namespace test
