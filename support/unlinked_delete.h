// Deleting a file or an empty folder without following a link: each folder from a trusted root
// down is opened inside the one above it and judged, the item is opened inside the last one
// without following a link, and what is deleted is the object opened, not whatever a name
// leads to later.
#pragma once

#include <windows.h>

#include <string>

#include "support/handles.h"
#include "support/held_folder.h"

namespace cv {

// Deletes path, a file or (folder) an empty folder, below root (or root itself, then found in
// its parent). ERROR_SUCCESS when it was deleted, ERROR_FILE_NOT_FOUND when nothing stands
// there, link_in_the_way for a link on the way or in its place, ERROR_BAD_PATHNAME for a path
// outside root, else the system's reason (ERROR_DIR_NOT_EMPTY, ERROR_SHARING_VIOLATION,
// ERROR_ACCESS_DENIED...); its attributes are put back then.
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
};

}  // namespace cv
