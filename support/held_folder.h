// A folder held open, and every change inside it made through its handle: a name is looked up
// once, in the folder held, never through a link, so that another user who renames or replaces
// folders on the way afterwards changes nothing of what an elevated program does.
#pragma once

#include <windows.h>

#include <string>

#include "support/element_check.h"
#include "support/handles.h"

namespace cv {

// What both programs report when a link, or an element that is not where its name says,
// stands in the way.
inline constexpr DWORD link_in_the_way = error_reparse_point_encountered;

class held_folder {
public:
    held_folder() = default;
    // The folder at path, taken as the shell or the user named it (a trusted root). Held
    // without delete sharing unless hold is false: a walk that only deletes needs no folder
    // to keep its name, since every element is looked up inside the handle above it, and must
    // not bar the deletion of a folder it passes. Throws std::system_error with the Windows error.
    explicit held_folder(const std::wstring& path, bool hold = true);
    // Adopts a handle already held on a folder (a private folder made new), named by where it
    // really is.
    explicit held_folder(unique_file handle);

    explicit operator bool() const noexcept { return static_cast<bool>(handle_); }
    // A second holder of the same folder, for an owner that outlives this one's scope.
    held_folder duplicate() const;
    HANDLE handle() const noexcept { return handle_.get(); }
    // The path by which it was reached: for messages and records, never for acting.
    const std::wstring& path() const noexcept { return path_; }
    // Where it really is, as the system resolved it when it was opened ("C:\...").
    const std::wstring& place() const noexcept { return place_; }

    // The folder name inside this one, opened without following a link and judged (judge_element),
    // and held as this one is. Throws std::system_error: ERROR_FILE_NOT_FOUND or ERROR_PATH_NOT_FOUND
    // when nothing stands there, link_in_the_way for a link or an element elsewhere.
    held_folder open_folder(const std::wstring& name) const;
    // The folder name made new inside this one (with descriptor, or inheriting) and held from its
    // making. Throws std::system_error, ERROR_ALREADY_EXISTS when anything stands there.
    held_folder create_folder(const std::wstring& name, PSECURITY_DESCRIPTOR descriptor = nullptr) const;

    // Opens (OPEN_EXISTING) or makes (CREATE_NEW) the element name inside this one, without
    // following a link, and judges it: a link, an element elsewhere or (files) one of several
    // names is refused with link_in_the_way. folder: the element must be a folder, else a file.
    // Throws std::system_error; ERROR_FILE_NOT_FOUND when nothing stands there.
    unique_file open(const std::wstring& name, DWORD access, DWORD disposition = OPEN_EXISTING,
                     DWORD share = FILE_SHARE_READ, bool folder = false) const;
    // The element name inside this one, as open does, or null when nothing stands there.
    unique_file open_existing(const std::wstring& name, DWORD access, DWORD share = FILE_SHARE_READ,
                              bool folder = false) const;

    // Gives item (opened with DELETE) the name name inside this folder, wherever it stood in the
    // same volume; an element of that name is replaced when replace is set. Throws std::system_error.
    void move_into(HANDLE item, const std::wstring& name, bool replace) const;

private:
    held_folder(std::wstring path, unique_file handle, std::wstring place, DWORD share);
    unique_file create(const std::wstring& name, DWORD access, DWORD share, ULONG disposition, ULONG options,
                       PSECURITY_DESCRIPTOR descriptor, DWORD attributes) const;
    void judge(HANDLE element, const std::wstring& name, bool folder) const;

    std::wstring path_;
    std::wstring place_;
    unique_file handle_;
    DWORD share_ = FILE_SHARE_READ | FILE_SHARE_WRITE;
};

// The attributes of an opened element; throws std::system_error.
DWORD attributes_of(HANDLE element);
// Sets an opened element's attributes (0: normal); throws std::system_error.
void set_attributes(HANDLE element, DWORD attributes);
// Deletes an opened element (opened with DELETE), a read-only one too: the object itself, not
// whatever its name leads to by now. Throws std::system_error; the attributes stay on failure.
void delete_opened(HANDLE element);

}  // namespace cv
