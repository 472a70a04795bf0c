// Folders made new with a security of their own from their first moment; private ones, that
// only Administrators and SYSTEM may use, where other users can write (their %TEMP%), so that
// what an elevated program puts there and later runs or loads stays its own.
#pragma once

#include <windows.h>

#include <string>

#include "support/handles.h"

namespace cv {

// Creates folder (a full path in the system's own form) as a new folder owned by Administrators, with full control for
// Administrators and SYSTEM only, inherited by everything put into it and nothing inherited
// from its parent. False when anything already stands at the path (a folder, a file, a link);
// other failures throw std::system_error with the Windows error code.
bool create_private_folder(const std::wstring& folder);

// Creates folder new with descriptor (SDDL: its owner and its access list) from its first
// moment, and answers it held open without delete sharing: nobody can rename or replace it
// while the handle lives. Null when anything already stands at the path; other failures, a
// file system that keeps no owner or list among them, throw std::system_error.
unique_file hold_new_folder(const std::wstring& folder, const wchar_t* descriptor);

// create_private_folder, answering the folder made held open without delete sharing: nobody
// can rename or replace it while the handle lives, and there is no moment between its making
// and its holding. Null when anything already stands at the path.
unique_file hold_new_private_folder(const std::wstring& folder);

// A new private folder under parent, named prefix + a random GUID in braces, held open so
// that nobody (its owner included) can rename, replace or remove it by name while the object
// lives. Throws std::system_error (Windows error code) when it cannot be made. The folder goes when the last handle on it closes, if it is empty by then: the
// owner removes what it put there first.
class private_folder {
public:
    private_folder(const std::wstring& parent, const std::wstring& prefix);

    // The folder, without a trailing backslash.
    const std::wstring& path() const noexcept { return path_; }
    // The holding handle (delete on close, no delete sharing); a process that inherits it
    // keeps the folder held after this one ended.
    HANDLE handle() const noexcept { return handle_.get(); }

private:
    std::wstring path_;
    unique_file handle_;
};

}  // namespace cv
