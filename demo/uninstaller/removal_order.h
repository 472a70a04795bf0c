// Which recorded changes the uninstaller undoes, in which order, and which files it keeps.
#pragma once

#include <cstdint>
#include <list>
#include <vector>

#include "records/uninstall_log_entry.h"

// The entries to act on: the product's registration first, while its program is still
// there; then newest first; then the folders deepest first, so that a folder comes after
// everything that was put into it. Left out: what was never done (flag 0, a
// shortcut without a path) and the DirectX runtime, which other programs share.
std::vector<UninstallLogEntry> RemovalOrder(const std::list<UninstallLogEntry>& entries);

// Whether a recorded file stays: the user's data always (an update keeps it too), a sample
// when it is the user's by the rule an installation follows too. Times are the files'
// last-write times.
bool KeepsFile(const UninstallLogEntry& entry, std::uint64_t fileWritten, std::uint64_t logWritten);
