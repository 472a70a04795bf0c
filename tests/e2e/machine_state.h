// A picture of the machine that an installation may change: every file under C:\ with its
// size, attributes and content hash (its last write time in Wine's own system folders), and
// every registry key and value of HKLM and HKCU but Wine's own record of the hardware and the
// display (HKLM\Hardware, HKLM\System, HKCU\Software\Wine) and the default it writes when the
// users' profiles folder is first asked for.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace e2e {

struct MachineState {
    // Path -> "attributes size crc" (or "attributes size written time") for files,
    // "attributes <folder>" for folders.
    std::map<std::wstring, std::wstring> files;
    // "ROOT\key" -> "<key>", "ROOT\key\\value" -> "type:hex data".
    std::map<std::wstring, std::wstring> registry;
};

// Drive C: and the other drives named ("T:"), and the registry.
MachineState TakeSnapshot(const std::vector<std::wstring>& otherDrives = {});

// One readable line per path or value that was added, removed or changed.
std::vector<std::wstring> Differences(const MachineState& before, const MachineState& after);

}  // namespace e2e
