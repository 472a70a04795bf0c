// Deleting a file or an empty folder without following a link: neither on the way down from
// a trusted folder nor in the item's place may a junction, symbolic link or mount point
// stand, and what is deleted is the object opened, not whatever a name leads to later.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "support/handles.h"

namespace cv {

// Why an item is not deleted when a link stands on its way or in its place.
inline constexpr DWORD link_on_path_error = ERROR_CANT_RESOLVE_FILENAME;

// The paths from root down to path, both included, root first; empty when path is neither
// root nor below it. Lexical: both absolute, in the system's own form.
std::vector<std::wstring> path_chain(const std::wstring& root, const std::wstring& path);

// Whether an opened object may be deleted as the recorded item: ERROR_SUCCESS, or the reason
// it may not. attributes: read through its handle; folder: a folder was recorded;
// finalPath, rootFinalPath: where it and the root really are (cv::final_path).
DWORD check_opened(DWORD attributes, bool folder, const std::wstring& finalPath, const std::wstring& rootFinalPath);

// Deletes path, a file or (folder) an empty folder, at or below root. Every element from root
// down to path must be no reparse point; path is opened without following one, checked with
// check_opened, its read-only attribute cleared and the object deleted through its handle.
// ERROR_SUCCESS when it was deleted, ERROR_FILE_NOT_FOUND when nothing stands there,
// link_on_path_error for a link, else the system's reason (ERROR_DIR_NOT_EMPTY,
// ERROR_SHARING_VIOLATION, ERROR_ACCESS_DENIED...); its attributes are put back then.
DWORD delete_unlinked(const std::wstring& root, const std::wstring& path, bool folder) noexcept;

// delete_unlinked in two steps, for a caller that checks several items before it deletes any.
class unlinked_item {
public:
    // Opens and checks the item; ERROR_SUCCESS, or what delete_unlinked would answer.
    DWORD open(const std::wstring& root, const std::wstring& path, bool folder) noexcept;
    // Deletes the opened item through its handle, which it closes; ERROR_SUCCESS or the reason.
    DWORD remove() noexcept;

private:
    unique_file item_;
    DWORD attributes_ = 0;
};

}  // namespace cv
