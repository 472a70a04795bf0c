// Deleting a file or an empty folder without following a link.
#include "support/unlinked_delete.h"

#include <system_error>

#include "support/final_path.h"
#include "support/held_path.h"

namespace cv {

namespace {

DWORD code_of(const std::system_error& error) {
    const DWORD code = static_cast<DWORD>(error.code().value());
    return code == ERROR_PATH_NOT_FOUND ? ERROR_FILE_NOT_FOUND : code;
}

}  // namespace

DWORD unlinked_item::open(const std::wstring& root, const std::wstring& path, bool folder) noexcept {
    item_.reset();
    if (!is_at_or_below(path, root)) return ERROR_BAD_PATHNAME;
    // A root that is itself a link is no root to trust.
    const DWORD rootAttributes = ::GetFileAttributesW(root.c_str());
    if (rootAttributes != INVALID_FILE_ATTRIBUTES && (rootAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return link_in_the_way;
    try {
        const std::wstring parent = parent_folder(path);
        // The root itself is found in its parent, which is then trusted as named.
        const bool isRoot = !is_at_or_below(parent, root);
        // Only deleted through: the walk needs no folder to keep its name.
        const held_path walk(isRoot ? parent : root, parent, false, false);
        if (!walk.complete()) return ERROR_FILE_NOT_FOUND;
        constexpr DWORD shareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
        item_ = walk.last().open_existing(element_name(path), DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                                          shareAll, folder);
        return item_ ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    } catch (const std::system_error& error) {
        return code_of(error);
    } catch (...) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

DWORD unlinked_item::remove() noexcept {
    if (!item_) return ERROR_INVALID_HANDLE;
    DWORD error = ERROR_SUCCESS;
    try {
        delete_opened(item_.get());
    } catch (const std::system_error& failure) {
        error = static_cast<DWORD>(failure.code().value());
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
