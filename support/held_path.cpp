// The walk from the root down: each existing folder opened in place, judged, its owner checked.
#include "support/held_path.h"

#include "support/open_in_place.h"
#include "support/system_error.h"
#include "support/trusted_owner.h"

namespace cv {

namespace {

std::wstring with_backslashes(std::wstring path) {
    for (wchar_t& c : path) {
        if (c == L'/') c = L'\\';
    }
    while (path.size() > 3 && path.back() == L'\\') path.pop_back();
    return path;
}

bool missing(const std::wstring& path) {
    if (::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) return false;
    const DWORD error = ::GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

}  // namespace

std::vector<std::wstring> folders_below(const std::wstring& root, const std::wstring& folder) {
    const std::wstring base = with_backslashes(root), path = with_backslashes(folder);
    if (path.size() < base.size() ||
        ::CompareStringOrdinal(path.c_str(), static_cast<int>(base.size()), base.c_str(),
                               static_cast<int>(base.size()), TRUE) != CSTR_EQUAL)
        throw_win32(ERROR_INVALID_NAME);
    std::vector<std::wstring> folders;
    if (path.size() == base.size()) return folders;
    std::size_t start = base.size();
    if (base.back() != L'\\') {
        if (path[start] != L'\\') throw_win32(ERROR_INVALID_NAME);
        ++start;
    }
    while (start < path.size()) {
        std::size_t end = path.find(L'\\', start);
        if (end == std::wstring::npos) end = path.size();
        const std::wstring name = path.substr(start, end - start);
        if (name.empty() || name == L"." || name == L"..") throw_win32(ERROR_INVALID_NAME);
        folders.push_back(path.substr(0, end));
        start = end + 1;
    }
    return folders;
}

held_path::held_path(const std::wstring& root, const std::wstring& folder, bool owners) : folder_(folder) {
    const std::vector<std::wstring> folders = folders_below(root, folder);
    if (owners) {
        root_.reset(::CreateFileW(root.c_str(), READ_CONTROL, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        if (!root_) throw_win32(::GetLastError());
    }
    if (folders.empty() && missing(folder)) return;
    for (const std::wstring& path : folders) {
        if (missing(path)) return;
        unique_file element = open_in_place(path, READ_CONTROL | FILE_READ_ATTRIBUTES);
        if (owners && !trusted_owner_of(element.get(), root_.get())) throw_win32(ERROR_INVALID_OWNER);
        held_.push_back(std::move(element));
    }
    complete_ = true;
}

}  // namespace cv
