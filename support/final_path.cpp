// Where an open handle really is.
#include "support/final_path.h"

namespace cv {

// The buffer starts at MAX_PATH characters. When the path fits, the call returns its length
// without the terminator; when it does not fit, the call returns the size it needs, so the buffer
// grows to that size and the call is made again.
std::wstring final_path(HANDLE handle) {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()),
                                                         FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(length);
    }
}

bool is_at_or_below(const std::wstring& path, const std::wstring& folder) {
    std::wstring base = folder;
    while (!base.empty() && base.back() == L'\\') base.pop_back();
    if (base.empty() || path.size() < base.size()) return false;
    if (::CompareStringOrdinal(path.data(), static_cast<int>(base.size()), base.data(), static_cast<int>(base.size()),
                               TRUE) != CSTR_EQUAL) {
        return false;
    }
    // The character after the matched prefix must be a separator, so "C:\AB" is not taken to lie
    // below "C:\A".
    return path.size() == base.size() || path[base.size()] == L'\\';
}

}  // namespace cv
