// The folders of a path below a root folder, checked in place from the root down and held
// open without delete sharing, so that none of them can be renamed, removed or swapped for a
// link while they are held. The root itself is taken as the shell or the user named it.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "support/handles.h"

namespace cv {

// The folders from the root's child down to folder ("C:\R", "C:\R\a\b" -> "C:\R\a", "C:\R\a\b");
// empty when folder is the root. Throws std::system_error (ERROR_INVALID_NAME) when folder
// is not below root or steps back with "..".
std::vector<std::wstring> folders_below(const std::wstring& root, const std::wstring& folder);

class held_path {
public:
    held_path() = default;
    // Checks and holds every existing folder of folder below root (open_in_place), up to the
    // first missing one. With owners, each must have a trusted owner (trusted_owner, against
    // the root's owner). Throws std::system_error: error_reparse_point_encountered for a link,
    // ERROR_INVALID_OWNER for a folder of another owner, the Windows error of a failed open.
    held_path(const std::wstring& root, const std::wstring& folder, bool owners);

    const std::wstring& folder() const noexcept { return folder_; }
    // Whether the whole folder exists and is held (the root only exists when it is the folder).
    bool complete() const noexcept { return complete_; }

private:
    std::wstring folder_;
    bool complete_ = false;
    unique_file root_;
    std::vector<unique_file> held_;
};

}  // namespace cv
