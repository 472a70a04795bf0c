// The earlier installation that the update tests start from: what the installer of 7.03 left.
#pragma once

#include <string>
#include <vector>

namespace e2e {

inline const wchar_t* const UninstallKeyText =
    L"HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Veltrano 7";

// The product's folder of this account's application data.
std::wstring UserDataFolder();

// An entry of the older installation's log; kept: an entry an update keeps in its own log.
struct EarlierEntry {
    int kind;
    int subtype;
    std::wstring path;
    bool kept;
};

// What the installer of 7.03 left: its programs, a settings file the user changed (the user
// library it placed has been deleted since), its links, its keys and its log, whose entries
// are returned.
std::vector<EarlierEntry> PlantOlderInstallation();

}  // namespace e2e
