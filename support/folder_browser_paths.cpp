// The path arithmetic of the folder selection dialog, over MAX_PATH buffers as the shell's
// path functions want them.
#include "support/folder_browser_paths.h"

#include <shlwapi.h>

#include <algorithm>
#include <cwchar>
#include <vector>

namespace cv {

namespace {

using path_buffer = wchar_t[MAX_PATH];

// Copies text with its terminator; false when it does not fit.
bool to_buffer(const std::wstring& text, path_buffer& buffer) {
    if (text.size() >= MAX_PATH) return false;
    std::copy(text.begin(), text.end(), buffer);
    buffer[text.size()] = L'\0';
    return true;
}

// What follows the first `count` components of a relative path.
const wchar_t* after_components(const std::wstring& relative, std::size_t count) {
    std::size_t position = 0;
    for (; count > 0; --count) {
        position = relative.find(L'\\', position);
        if (position == std::wstring::npos) return relative.c_str() + relative.size();
        ++position;
    }
    return relative.c_str() + position;
}

DWORD name_too_long() { return static_cast<DWORD>(HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE)); }

// Makes a folder the current directory for a while; the earlier one comes back on every path.
class directory_change {
public:
    directory_change() = default;
    directory_change(const directory_change&) = delete;
    directory_change& operator=(const directory_change&) = delete;
    ~directory_change() {
        if (entered_) ::SetCurrentDirectoryW(saved_);
    }

    // 0, or the error of reading the current directory or of leaving it.
    DWORD enter(const std::wstring& folder) {
        const DWORD length = ::GetCurrentDirectoryW(MAX_PATH, saved_);
        if (length == 0) return ::GetLastError();
        if (length >= MAX_PATH) return name_too_long();
        if (!::SetCurrentDirectoryW(folder.c_str())) return ::GetLastError();
        entered_ = true;
        return ERROR_SUCCESS;
    }

private:
    path_buffer saved_ = {};
    bool entered_ = false;
};

}  // namespace

std::size_t trailing_match(const std::wstring& path, const std::wstring& relative) {
    path_buffer whole;
    path_buffer part;
    if (!to_buffer(path, whole) || !to_buffer(relative, part)) return 0;
    ::PathRemoveBackslashW(whole);
    ::PathRemoveBackslashW(part);
    std::size_t matched = 0;
    for (;;) {
        wchar_t* wholeName = ::PathFindFileNameW(whole);
        wchar_t* partName = ::PathFindFileNameW(part);
        if (::lstrcmpiW(wholeName, partName) != 0) return 0;
        ++matched;
        // The whole relative path matched: it counts only with something left before it.
        if (partName == part) return wholeName == whole ? 0 : matched;
        if (wholeName == whole) return 0;
        *wholeName = L'\0';
        *partName = L'\0';
        ::PathRemoveBackslashW(whole);
        ::PathRemoveBackslashW(part);
    }
}

bool is_valid_path_text(const std::wstring& text) {
    return std::all_of(text.begin(), text.end(), [](wchar_t c) {
        const UINT type = ::PathGetCharTypeW(c);
        return type != GCT_INVALID && !(type & GCT_WILD);
    });
}

std::wstring with_suffix(const std::wstring& path, const std::wstring& suffix) {
    if (suffix.empty() || trailing_match(path, suffix) != 0) return path;
    path_buffer result;
    path_buffer shortened;
    if (!to_buffer(path, result) || !to_buffer(suffix, shortened)) return path;

    // C:\Corvenna with the suffix Corvenna\Veltrano 7 needs only Veltrano 7.
    const wchar_t* rest = suffix.c_str();
    while (::PathRemoveFileSpecW(shortened) && shortened[0] != L'\0') {
        if (const std::size_t matched = trailing_match(path, shortened)) {
            rest = after_components(suffix, matched);
            break;
        }
    }
    if (path.size() + 1 + std::wcslen(rest) >= MAX_PATH || !::PathAppendW(result, rest)) return path;
    return result;
}

std::wstring base_path(const std::wstring& path, const std::wstring& suffix) {
    if (suffix.empty()) return path;
    std::size_t count = trailing_match(path, suffix);
    path_buffer base;
    if (count == 0 || !to_buffer(path, base)) return path;
    ::PathRemoveBackslashW(base);
    for (; count > 0; --count) ::PathRemoveFileSpecW(base);
    return base;
}

std::wstring relative_path(const std::wstring& path, const std::wstring& parent) {
    if (parent.empty()) return path;
    path_buffer from;
    path_buffer to;
    if (!to_buffer(parent, from) || !to_buffer(path, to)) return path;
    // Every component of `from` may become a "..\" in front of `to`.
    std::vector<wchar_t> relative(3 * (parent.size() + 1) + path.size() + 1, L'\0');
    if (!::PathRelativePathToW(relative.data(), from, FILE_ATTRIBUTE_DIRECTORY, to, FILE_ATTRIBUTE_DIRECTORY)) {
        return path;
    }
    if (std::wcscmp(relative.data(), L".") == 0) return {};
    path_buffer canonical;
    if (std::wcslen(relative.data()) >= MAX_PATH || !::PathCanonicalizeW(canonical, relative.data())) return path;
    return canonical;
}

DWORD qualify_typed_path(const std::wstring& text, const std::wstring& rootParent, std::wstring& qualified) {
    path_buffer typed;
    if (!to_buffer(text, typed)) return name_too_long();
    ::PathRemoveBlanksW(typed);
    ::PathRemoveBackslashW(typed);
    // A bare drive names the drive's root, not its current directory.
    if (typed[0] != L'\0' && typed[1] == L':' && typed[2] == L'\0') {
        typed[2] = L'\\';
        typed[3] = L'\0';
    }
    if (typed[0] == L'\0') {
        const DWORD length = ::GetCurrentDirectoryW(MAX_PATH, typed);
        if (length == 0) return ::GetLastError();
        if (length >= MAX_PATH) return name_too_long();
    }

    path_buffer full;
    BOOL found = FALSE;
    {
        directory_change change;
        if (!rootParent.empty()) {
            if (const DWORD error = change.enter(rootParent)) return error;
        }
        found = ::PathSearchAndQualifyW(typed, full, MAX_PATH);
    }
    if (!found) return ERROR_BAD_PATHNAME;
    if (!rootParent.empty()) {
        path_buffer parent;
        if (!to_buffer(rootParent, parent)) return ERROR_BAD_PATHNAME;
        if (::PathCommonPrefixW(full, parent, nullptr) != static_cast<int>(rootParent.size()))
            return ERROR_BAD_PATHNAME;
    }
    if (!is_valid_path_text(full)) return ERROR_BAD_PATHNAME;
    qualified = full;
    return ERROR_SUCCESS;
}

}  // namespace cv
