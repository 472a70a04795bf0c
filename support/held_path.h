// The folders of a path below a root folder, each opened by its handle inside the one above it
// from the root down, judged and held without delete sharing, so that none of them can be
// renamed, removed or swapped for a link while they are held. The root itself is taken as the
// shell or the user named it.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "support/held_folder.h"

namespace cv {

// The folders from the root's child down to folder ("C:\R", "C:\R\a\b" -> "C:\R\a", "C:\R\a\b");
// empty when folder is the root. Throws std::system_error (ERROR_INVALID_NAME) when folder
// is not below root or steps back with "..".
std::vector<std::wstring> folders_below(const std::wstring& root, const std::wstring& folder);

class held_path {
public:
    held_path() = default;
    // Opens and holds the root and every existing folder of folder below it, up to the first
    // missing one. With owners, each must have a trusted owner (trusted_owner, against the
    // root's owner). Throws std::system_error: link_in_the_way for a link or a folder that is
    // not where its name says, ERROR_INVALID_OWNER for a folder of another owner, the Windows
    // error of a failed open. hold: as held_folder takes it.
    held_path(const std::wstring& root, const std::wstring& folder, bool owners, bool hold = true);
    // The same below a root already held (a private folder).
    held_path(held_folder root, const std::wstring& folder, bool owners);

    const std::wstring& folder() const noexcept { return folder_; }
    // Whether the whole folder exists and is held.
    bool complete() const noexcept { return complete_; }
    // The deepest folder held: folder itself when complete.
    const held_folder& last() const noexcept { return held_.empty() ? root_ : held_.back(); }

    // Makes the missing folders of folder, each new inside the one above it, and holds them.
    // Answers the paths made, outermost first. Throws std::system_error.
    std::vector<std::wstring> create_rest(PSECURITY_DESCRIPTOR descriptor = nullptr);

private:
    void walk(bool owners);

    std::wstring folder_;
    bool complete_ = false;
    held_folder root_;
    std::vector<held_folder> held_;
    std::vector<std::wstring> names_;  // every folder's name below the root
};

// The deepest of roots that holds path or is path; empty when none does.
std::wstring deepest_root(const std::wstring& path, const std::vector<std::wstring>& roots);

// The folder that holds path and path's name in it ("C:\a\b" -> "C:\a", "b").
std::wstring parent_folder(const std::wstring& path);
std::wstring element_name(const std::wstring& path);

}  // namespace cv
