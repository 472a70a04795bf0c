// Temporary staging: a file moved or copied aside into the installation's private folder.
#include "records/temp_staging.h"

#include <windows.h>

namespace {

// Room that GetTempFileNameW needs after the folder: "cv", four digits, ".tmp", terminator.
constexpr std::size_t MaxFolderLength = MAX_PATH - 14;

void SetKnownAttributes(const std::wstring& path, DWORD attributes) {
    if (attributes != INVALID_FILE_ATTRIBUTES) ::SetFileAttributesW(path.c_str(), attributes);
}

}  // namespace

std::wstring StashToTemp(const std::wstring& folder, const std::optional<std::wstring>& sourcePath, bool copy) {
    // The folder and the separator GetTempFileNameW puts after it.
    if (folder.empty() || folder.size() + 1 > MaxFolderLength) {
        ::SetLastError(folder.empty() ? ERROR_PATH_NOT_FOUND : ERROR_FILENAME_EXCED_RANGE);
        return {};
    }
    wchar_t name[MAX_PATH] = {};
    if (!::GetTempFileNameW(folder.c_str(), L"cv", 0, name)) return {};
    ::DeleteFileW(name);
    const std::wstring staged = name;
    if (!sourcePath) return staged;

    wchar_t source[MAX_PATH] = {};
    ::lstrcpynW(source, sourcePath->c_str(), MAX_PATH);
    const DWORD attributes = ::GetFileAttributesW(source);
    ::SetFileAttributesW(source, FILE_ATTRIBUTE_NORMAL);
    if (copy) {
        if (::CopyFileW(source, name, FALSE)) {
            SetKnownAttributes(source, attributes);
            SetKnownAttributes(staged, attributes);
            return staged;
        }
    } else if (::MoveFileW(source, name)) {
        SetKnownAttributes(staged, attributes);
        return staged;
    }
    const DWORD error = ::GetLastError();
    // A copy that failed half way (a full drive) leaves a part behind.
    ::DeleteFileW(name);
    SetKnownAttributes(source, attributes);
    ::SetLastError(error);
    return {};
}
