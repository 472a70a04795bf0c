// The walk from the root down: each existing folder opened inside the one above it, judged, its
// owner checked.
#include "support/held_path.h"

#include "support/final_path.h"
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

bool is_absence(const std::system_error& error) {
    const int code = error.code().value();
    return error.code().category() == std::system_category() &&
           (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND);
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

std::wstring deepest_root(const std::wstring& path, const std::vector<std::wstring>& roots) {
    std::wstring deepest;
    for (const std::wstring& root : roots) {
        if (!root.empty() && is_at_or_below(path, root) && root.size() > deepest.size()) deepest = root;
    }
    return deepest;
}

std::wstring parent_folder(const std::wstring& path) {
    const std::wstring plain = with_backslashes(path);
    const std::size_t separator = plain.find_last_of(L'\\');
    if (separator == std::wstring::npos) return {};
    return separator == 2 && plain[1] == L':' ? plain.substr(0, 3) : plain.substr(0, separator);
}

std::wstring element_name(const std::wstring& path) {
    const std::wstring plain = with_backslashes(path);
    return plain.substr(plain.find_last_of(L'\\') + 1);
}

held_path::held_path(const std::wstring& root, const std::wstring& folder, bool owners, bool hold)
    : folder_(folder) {
    for (const std::wstring& path : folders_below(root, folder)) names_.push_back(element_name(path));
    try {
        root_ = held_folder(root, hold);
    } catch (const std::system_error& error) {
        // A root made by the installation itself (its folder) may not stand yet.
        if (is_absence(error)) return;
        throw;
    }
    walk(owners);
}

held_path::held_path(held_folder root, const std::wstring& folder, bool owners)
    : folder_(folder), root_(std::move(root)) {
    for (const std::wstring& path : folders_below(root_.path(), folder)) names_.push_back(element_name(path));
    walk(owners);
}

void held_path::walk(bool owners) {
    for (const std::wstring& name : names_) {
        try {
            held_folder next = last().open_folder(name);
            if (owners && !trusted_owner_of(next.handle(), root_.handle())) throw_win32(ERROR_INVALID_OWNER);
            held_.push_back(std::move(next));
        } catch (const std::system_error& error) {
            if (is_absence(error)) return;
            throw;
        }
    }
    complete_ = true;
}

std::vector<std::wstring> held_path::create_rest(PSECURITY_DESCRIPTOR descriptor) {
    std::vector<std::wstring> made;
    if (complete_) return made;
    if (!root_) throw_win32(ERROR_PATH_NOT_FOUND);
    for (std::size_t index = held_.size(); index < names_.size(); ++index) {
        held_.push_back(last().create_folder(names_[index], descriptor));
        made.push_back(held_.back().path());
    }
    complete_ = true;
    return made;
}

}  // namespace cv
