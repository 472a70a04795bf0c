// Which recorded changes the uninstaller undoes, in which order, and which files it keeps.
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "records/uninstall_log_entry.h"

// The product program that unregisters itself: the newest program file that the log records
// as written directly in installFolder, where only administrators write. Whatever else the log
// names, only that one runs. Empty when there is none.
std::wstring ProductProgram(const std::list<UninstallLogEntry>& entries, const std::wstring& installFolder);

// The entries to act on: the product's registration first, while its program is still
// there; then newest first; then the folders deepest first, so that a folder comes after
// everything that was put into it; last what an installation finds the installed product by,
// its registry data and then program (as ProductProgram names it), so that an installation
// run after a removal that ended midway still takes over what is left. Left out: what was
// never done (flag 0, a shortcut without a path) and the DirectX runtime, which other
// programs share.
std::vector<UninstallLogEntry> RemovalOrder(const std::list<UninstallLogEntry>& entries, const std::wstring& program);

// Whether a recorded file stays: the user's data always (an update keeps it too), a sample
// when it is the user's by the rule an installation follows too. Times are the files'
// last-write times.
bool KeepsFile(const UninstallLogEntry& entry, std::uint64_t fileWritten, std::uint64_t logWritten);
