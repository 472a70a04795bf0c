// Whether a file or folder can be changed by nobody but the system and its administrators.
#pragma once

#include <windows.h>

namespace cv {

// Judged from a security descriptor: its owner is the system, the Administrators or the Windows
// module installer (an owner may always rewrite the access list), its access list is present,
// and every entry that allows a right to change the object itself (writing, appending, adding
// a file or folder, deleting, changing attributes, rights or owner) names one of those three.
// Entries that are only handed down to new children count for nothing, an allowing entry of
// another kind (object, callback) may grant none of those rights, and an unreadable or missing
// part answers false.
bool admits_only_administrators(PSECURITY_DESCRIPTOR descriptor) noexcept;

// Whether an open file or folder (opened with READ_CONTROL) admits only them, by its security
// descriptor. Throws std::system_error when its security cannot be read.
bool only_administrators_write(HANDLE object);

}  // namespace cv
