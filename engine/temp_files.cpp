// The private temporary folder of one installation run and the files written into it.
#include "engine/temp_files.h"

#include <windows.h>

TempFolder::~TempFolder() {
    for (const std::wstring& file : files_) {
        ::SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
        ::DeleteFileW(file.c_str());
    }
    ::RemoveDirectoryW(path_.c_str());
}
