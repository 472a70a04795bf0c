// The private temporary folder of one installation run and the files written into it.
#include "engine/temp_files.h"

#include <windows.h>

#include <system_error>

#include "support/private_folder.h"

namespace {

[[noreturn]] void Fail(DWORD error, const char* call) {
    throw std::system_error(static_cast<int>(error), std::system_category(), call);
}

}  // namespace

TempFolder::TempFolder(std::wstring path) : path_(std::move(path)) {
    // A folder found there, whoever made it, is not ours to use. The user's %TEMP% lets the
    // user rename what is in it: held without delete sharing from its making on, the folder
    // keeps its name for the whole run.
    held_ = cv::hold_new_private_folder(path_);
    if (!held_) Fail(ERROR_ALREADY_EXISTS, "CreateDirectory");
}

TempFolder::~TempFolder() {
    for (const std::wstring& file : files_) {
        ::SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
        ::DeleteFileW(file.c_str());
    }
    held_.reset();
    ::RemoveDirectoryW(path_.c_str());
}
