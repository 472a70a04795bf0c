// Whether users other than the system, the administrators and the account that asks could
// change a folder, or what is put into it, judged from its owner and its access list.
#pragma once

#include <windows.h>

namespace cv {

// True when the owner of descriptor is none of the system, the Administrators, TrustedInstaller
// and account (an owner may always rewrite the list), or when its access list lets anyone else
// write, add, delete, or change the owner or the list: on the object itself or, through an
// inherited entry, on what is made inside it. No list at all, or an empty (null) one, lets
// everyone do everything. Deny entries are not weighed: an allow entry is enough to distrust.
bool open_to_others(PSECURITY_DESCRIPTOR descriptor, PSID account);

// The same for what object holds (opened with READ_CONTROL); with thisAccount, the user of the
// process counts as trusted too (for a folder it is to install into: an administrator's own),
// without, only the system and the administrators do (for a file it is to believe). Throws
// std::system_error with the Windows code.
bool open_to_others(HANDLE object, bool thisAccount);

}  // namespace cv
