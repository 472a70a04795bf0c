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
    // A folder found there, whoever made it, is not ours to use.
    if (!cv::create_private_folder(path_)) Fail(ERROR_ALREADY_EXISTS, "CreateDirectory");
    // The user's %TEMP% lets the user rename what is in it: held without delete sharing, the
    // folder keeps its name for the whole run. A link or a file put there in the moment
    // before is refused.
    held_.reset(::CreateFileW(path_.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!held_) Fail(::GetLastError(), "CreateFile");
    BY_HANDLE_FILE_INFORMATION information = {};
    if (!::GetFileInformationByHandle(held_.get(), &information)) Fail(::GetLastError(), "CreateFile");
    if ((information.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) !=
        FILE_ATTRIBUTE_DIRECTORY) {
        held_.reset();
        Fail(ERROR_DIRECTORY, "CreateFile");
    }
}

TempFolder::~TempFolder() {
    for (const std::wstring& file : files_) {
        ::SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
        ::DeleteFileW(file.c_str());
    }
    held_.reset();
    ::RemoveDirectoryW(path_.c_str());
}
