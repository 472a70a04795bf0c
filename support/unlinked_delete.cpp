// Deleting a file or an empty folder without following a link.
#include "support/unlinked_delete.h"

#include "support/final_path.h"
#include "support/handles.h"

namespace cv {

namespace {

bool is_absence(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

std::wstring without_trailing_separator(std::wstring path) {
    while (path.size() > 3 && path.back() == L'\\') path.pop_back();
    return path;
}

DWORD set_attributes(HANDLE item, DWORD attributes) {
    FILE_BASIC_INFO basic{};
    basic.FileAttributes = attributes;
    return ::SetFileInformationByHandle(item, FileBasicInfo, &basic, sizeof basic) ? ERROR_SUCCESS
                                                                                    : ::GetLastError();
}

}  // namespace

std::vector<std::wstring> path_chain(const std::wstring& root, const std::wstring& path) {
    const std::wstring base = without_trailing_separator(root);
    const std::wstring item = without_trailing_separator(path);
    if (base.empty() || !is_at_or_below(item, base)) return {};
    std::vector<std::wstring> chain{base};
    std::size_t end = base.size();
    if (base.back() == L'\\') --end;
    while (end < item.size()) {
        const std::size_t next = item.find(L'\\', end + 1);
        end = next == std::wstring::npos ? item.size() : next;
        chain.push_back(item.substr(0, end));
    }
    return chain;
}

DWORD check_opened(DWORD attributes, bool folder, const std::wstring& finalPath, const std::wstring& rootFinalPath) {
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return link_on_path_error;
    if (folder && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return ERROR_DIRECTORY;
    if (!folder && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return ERROR_ACCESS_DENIED;
    // The name led somewhere else than below the root: a link the attributes did not show.
    if (finalPath.empty() || rootFinalPath.empty() || !is_at_or_below(finalPath, rootFinalPath)) {
        return link_on_path_error;
    }
    return ERROR_SUCCESS;
}

DWORD unlinked_item::open(const std::wstring& root, const std::wstring& path, bool folder) noexcept {
    item_.reset();
    const std::vector<std::wstring> chain = path_chain(root, path);
    if (chain.empty()) return ERROR_BAD_PATHNAME;
    for (const std::wstring& element : chain) {
        const DWORD attributes = ::GetFileAttributesW(element.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            const DWORD error = ::GetLastError();
            return is_absence(error) ? ERROR_FILE_NOT_FOUND : error;
        }
        if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return link_on_path_error;
    }
    constexpr DWORD shareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    const unique_file rootHandle(::CreateFileW(chain.front().c_str(), FILE_READ_ATTRIBUTES, shareAll, nullptr,
                                               OPEN_EXISTING,
                                               FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!rootHandle) return ::GetLastError();
    unique_file item(::CreateFileW(chain.back().c_str(), DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                                   shareAll, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_OPEN_REPARSE_POINT | (folder ? FILE_FLAG_BACKUP_SEMANTICS : 0), nullptr));
    if (!item) {
        const DWORD error = ::GetLastError();
        return is_absence(error) ? ERROR_FILE_NOT_FOUND : error;
    }
    BY_HANDLE_FILE_INFORMATION information{};
    if (!::GetFileInformationByHandle(item.get(), &information)) return ::GetLastError();
    const DWORD verdict =
        check_opened(information.dwFileAttributes, folder, final_path(item.get()), final_path(rootHandle.get()));
    if (verdict != ERROR_SUCCESS) return verdict;
    attributes_ = information.dwFileAttributes;
    item_ = std::move(item);
    return ERROR_SUCCESS;
}

DWORD unlinked_item::remove() noexcept {
    if (!item_) return ERROR_INVALID_HANDLE;
    const bool readOnly = (attributes_ & FILE_ATTRIBUTE_READONLY) != 0;
    if (readOnly) {
        const DWORD error = set_attributes(item_.get(), attributes_ & ~DWORD(FILE_ATTRIBUTE_READONLY));
        if (error != ERROR_SUCCESS) return error;
    }
    FILE_DISPOSITION_INFO disposition{TRUE};
    DWORD error = ERROR_SUCCESS;
    if (!::SetFileInformationByHandle(item_.get(), FileDispositionInfo, &disposition, sizeof disposition)) {
        error = ::GetLastError();
        if (readOnly) set_attributes(item_.get(), attributes_);
    }
    item_.reset();
    return error;
}

DWORD delete_unlinked(const std::wstring& root, const std::wstring& path, bool folder) noexcept {
    unlinked_item item;
    const DWORD error = item.open(root, path, folder);
    return error == ERROR_SUCCESS ? item.remove() : error;
}

}  // namespace cv
