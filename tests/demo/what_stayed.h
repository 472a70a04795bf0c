// What a whole life cycle, installation and removal, left on the machine, and why each thing
// stayed.
#pragma once

#include <list>
#include <string>
#include <vector>

#include "records/uninstall_log_entry.h"
#include "tests/e2e/machine_state.h"

namespace demo {

enum class Why {
    usersData,       // installed as the user's data, which the uninstaller always keeps
    changedSample,   // a sample the user changed after the installation
    usersOwn,        // a file the user made, which the setup never wrote
    holdsKept,       // a folder that holds something kept
    shared,          // what other programs use too: the DirectX runtime
    unexplained,     // the removal should have taken it, or nothing of the product made it
};

struct Left {
    std::wstring path;  // a file or folder, or a registry key or value
    Why why = Why::unexplained;
    bool changedByUser = false;
};

// The user's doings between the installation and the removal.
struct UsersWork {
    std::vector<std::wstring> changed;
    std::vector<std::wstring> made;
};

// Everything after holds that before did not, or holds otherwise, with its reason; entries is
// the installation's record. Wine's own keys of the display (HKLM\Hardware, HKLM\System,
// HKCU\Software\Wine) are left out.
std::vector<Left> WhatStayed(const e2e::MachineState& before, const e2e::MachineState& after,
                             const std::list<UninstallLogEntry>& entries, const UsersWork& work);

// What the uninstaller keeps on purpose but is gone: the user's data of the record, and the
// files the user changed or made.
std::vector<std::wstring> WhatWasLost(const std::list<UninstallLogEntry>& entries, const UsersWork& work);

// What of the record is gone now: "19 files, 3 links, 6 folders" and the like.
std::wstring WhatWent(const std::list<UninstallLogEntry>& entries);

// Report lines, one per reason and folder, the names of its files after it.
std::vector<std::wstring> Describe(const std::vector<Left>& left);

}  // namespace demo
