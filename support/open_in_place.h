// Opening a file or folder at its place: a link standing there is opened as itself, never
// followed, and refused.
#pragma once

#include <windows.h>

#include <string>

#include "support/handles.h"

namespace cv {

// Opens path (disposition OPEN_EXISTING or CREATE_NEW) with FILE_FLAG_OPEN_REPARSE_POINT and
// checks it with judge_element against its parent folder. Throws std::system_error:
// error_reparse_point_encountered when it is not a sound element, the Windows error when it
// cannot be opened.
unique_file open_in_place(const std::wstring& path, DWORD access, DWORD disposition = OPEN_EXISTING,
                          DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE);

}  // namespace cv
