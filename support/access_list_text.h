// A file's or folder's access list as text (SDDL), to be kept and given back exactly.
#pragma once

#include <windows.h>

#include <string>

namespace cv {

// The access list of object (opened with READ_CONTROL), its protection included. Throws
// std::system_error.
std::wstring access_list_text(HANDLE object);

// Gives object (opened with WRITE_DAC) the access list text describes, protected or inheriting
// as it says. Throws std::system_error.
void set_access_list_text(HANDLE object, const std::wstring& text);

}  // namespace cv
