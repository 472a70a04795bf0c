// Who may own a folder below a shared root that the installation writes into.
#pragma once

#include <windows.h>

#include <initializer_list>

namespace cv {

// Whether sid is one of the SIDs written as text ("S-1-5-18").
bool sid_among(PSID sid, std::initializer_list<const wchar_t*> texts);

// The system, the Administrators or the Windows module installer: the owners that Windows gives
// its own folders.
bool system_trustee(PSID sid);

// The system, the Administrators, the Windows module installer, or whoever owns the shared
// root itself (and could take over everything below it anyway). Anyone else may have made the
// folder before the first installation, to keep control of what the installation puts there.
bool trusted_owner(PSID owner, PSID rootOwner);

// The same for the owners of two open objects (both opened with READ_CONTROL); throws
// std::system_error.
bool trusted_owner_of(HANDLE object, HANDLE root);

}  // namespace cv
