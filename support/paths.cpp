// Path services: identity and existence of files and folders, attributes, system libraries.
#include "support/paths.h"

#include <shlwapi.h>

#include <algorithm>

#include <boost/filesystem/operations.hpp>
#include <system_error>
#include <vector>

#include "support/handles.h"

namespace cv {

namespace fs = boost::filesystem;

namespace {

unique_file open_for_identity(const std::wstring& path) {
    return unique_file(::CreateFileW(path.c_str(), 0, FILE_SHARE_DELETE | FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

bool same_identity(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
    return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
           a.nFileIndexLow == b.nFileIndexLow && a.nFileSizeHigh == b.nFileSizeHigh &&
           a.nFileSizeLow == b.nFileSizeLow &&
           a.ftLastWriteTime.dwLowDateTime == b.ftLastWriteTime.dwLowDateTime &&
           a.ftLastWriteTime.dwHighDateTime == b.ftLastWriteTime.dwHighDateTime;
}

fs::path absolute_path(const std::wstring& path) {
    boost::system::error_code error;
    const fs::path current = fs::current_path(error);
    if (error) return fs::path(path);
    return fs::absolute(fs::path(path), current);
}

bool same_lexical_path(const std::wstring& a, const std::wstring& b) {
    const fs::path left(normalize_path(absolute_path(a).wstring()));
    const fs::path right(normalize_path(absolute_path(b).wstring()));
    auto l = left.begin();
    auto r = right.begin();
    for (; l != left.end() && r != right.end(); ++l, ++r) {
        const std::wstring& x = l->native();
        const std::wstring& y = r->native();
        if (x.size() != y.size()) return false;
        if (!::StrIsIntlEqualW(FALSE, x.c_str(), y.c_str(), static_cast<int>(x.size()))) return false;
    }
    return l == left.end() && r == right.end();
}

std::wstring joined(std::wstring folder, const wchar_t* name) {
    if (!folder.empty() && folder.back() != L'\\') folder += L'\\';
    return folder + name;
}

}  // namespace

std::wstring normalize_path(const std::wstring& path) {
    if (path.empty()) return path;
    const fs::path input(path);
    std::vector<std::wstring> kept;
    size_t unresolved = 0;
    for (const fs::path& element : input.relative_path()) {
        const std::wstring& name = element.native();
        if (name.empty() || name == L".") continue;
        if (name == L"..") {
            if (kept.empty()) {
                ++unresolved;
            } else {
                kept.pop_back();
            }
            continue;
        }
        kept.push_back(name);
    }
    const std::wstring root = input.root_path().native();
    if (!root.empty() && unresolved > 0) return path;

    std::wstring result = root;
    std::vector<std::wstring> elements(unresolved, L"..");
    elements.insert(elements.end(), kept.begin(), kept.end());
    for (size_t i = 0; i < elements.size(); ++i) {
        if (i > 0) result += L'\\';
        result += elements[i];
    }
    for (wchar_t& c : result) {
        if (c == L'/') c = L'\\';
    }
    return result;
}

std::wstring full_folder_path(const std::wstring& typed) {
    std::wstring text = typed;
    for (wchar_t& c : text) {
        if (c == L'/') c = L'\\';
    }
    const std::size_t first = text.find_first_not_of(L" \t");
    if (first == std::wstring::npos) return {};
    text.erase(0, first);
    const bool drive = text.size() >= 3 && iswalpha(text[0]) && text[1] == L':' && text[2] == L'\\';
    const bool share = text.size() > 2 && text.compare(0, 2, L"\\\\") == 0 && text[2] != L'?' && text[2] != L'.';
    if (!drive && !share) return {};
    std::wstring full(text.size() + MAX_PATH, L'\0');
    const DWORD length = ::GetFullPathNameW(text.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length == 0 || length >= full.size()) return {};
    full.resize(length);
    std::wstring collapsed;
    for (const wchar_t c : full) {
        if (c == L'\\' && !collapsed.empty() && collapsed.back() == L'\\' && collapsed.size() > 1) continue;
        collapsed += c;
    }
    while (!collapsed.empty() && (collapsed.back() == L'\\' || collapsed.back() == L' ')) collapsed.pop_back();
    // A root is no folder of its own: "C:" or the server and share of "\\\\server\\share".
    const std::size_t separators = static_cast<std::size_t>(std::count(collapsed.begin(), collapsed.end(), L'\\'));
    if (drive ? separators < 1 : separators < 4) return {};
    return collapsed;
}

std::uint64_t last_write_time(const std::wstring& path) noexcept {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return 0;
    return (std::uint64_t(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
}

bool same_path(const std::wstring& a, const std::wstring& b) {
    if (fs::path(a) == fs::path(b)) return true;

    const unique_file first = open_for_identity(a);
    const unique_file second = open_for_identity(b);
    if (static_cast<bool>(first) != static_cast<bool>(second)) return false;
    if (first) {
        BY_HANDLE_FILE_INFORMATION x = {};
        BY_HANDLE_FILE_INFORMATION y = {};
        if (::GetFileInformationByHandle(first.get(), &x) && ::GetFileInformationByHandle(second.get(), &y)) {
            return same_identity(x, y);
        }
    }
    return same_lexical_path(a, b);
}

std::wstring module_path(HMODULE module) {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

bool path_exists(const std::wstring& path) noexcept {
    try {
        boost::system::error_code error;
        return fs::exists(fs::path(path), error) && !error;
    } catch (...) {
        return false;
    }
}

std::wstring quote_spaces(const std::wstring& path) {
    if (path.find(L' ') == std::wstring::npos) return path;
    return L"\"" + path + L"\"";
}

void clear_read_only(const std::wstring& path) noexcept {
    try {
        boost::system::error_code error;
        fs::path target(path);
        if (fs::is_symlink(fs::symlink_status(target, error))) {
            target = fs::canonical(target, error);
            if (error) return;
        }
        if (!fs::is_regular_file(fs::status(target, error)) || error) return;
        const DWORD attributes = ::GetFileAttributesW(target.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_READONLY)) return;
        ::SetFileAttributesW(target.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
    } catch (...) {
    }
}

HMODULE load_system_library(const wchar_t* name) {
    // An installer often runs from a download folder that may hold planted libraries: its own
    // folder is never searched. A full path is loaded as named, its dependencies beside it.
    const bool named = !::PathIsRelativeW(name);
    const DWORD search = named ? LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32
                               : LOAD_LIBRARY_SEARCH_SYSTEM32;
    if (HMODULE module = ::LoadLibraryExW(name, nullptr, search)) return module;
    // Systems without the search flags refuse them as an invalid parameter.
    if (::GetLastError() != ERROR_INVALID_PARAMETER) return nullptr;
    if (named) return ::LoadLibraryExW(name, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    wchar_t path[MAX_PATH] = {};
    const UINT length = ::GetSystemDirectoryW(path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH || !::PathAppendW(path, name)) return nullptr;
    return ::LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

HMODULE system_module(const wchar_t* name) {
    if (HMODULE module = ::GetModuleHandleW(name)) return module;
    return load_system_library(name);
}

std::wstring known_folder(REFKNOWNFOLDERID folderId) {
    unique_task_memory<PWSTR> path;
    const HRESULT result = ::SHGetKnownFolderPath(folderId, KF_FLAG_DONT_VERIFY, nullptr, path.put());
    if (FAILED(result)) throw std::system_error(static_cast<int>(result), std::system_category());
    return path.get();
}

std::wstring maker_common_data_folder() {
    static const std::wstring folder = joined(known_folder(FOLDERID_ProgramData), L"Corvenna");
    return folder;
}

std::wstring maker_user_data_folder() {
    static const std::wstring folder = joined(known_folder(FOLDERID_RoamingAppData), L"Corvenna");
    return folder;
}

std::wstring documents_folder() {
    static const std::wstring folder = known_folder(FOLDERID_Documents);
    return folder;
}

}  // namespace cv
