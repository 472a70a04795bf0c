// The product's own file type, registered under HKEY_CLASSES_ROOT by the registration run and
// removed by the unregistration run of the uninstaller.
#pragma once

#include <string>

// Associates ".vtp" projects with the program at programPath and keeps the command line of
// the registration run beside them (value "RegistrationCommand" of the file type's key);
// false when a key cannot be written.
bool RegisterProjectFileType(const std::wstring& programPath, const std::wstring& commandLine);

// Removes the project file type's keys; ".vtp" only while it still names our type, since
// another program may have taken the extension over. False when a key stays.
bool UnregisterProjectFileType();
