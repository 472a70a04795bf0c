// Undo and discard of what a placed file, link or hive file left behind, through handles only.
#pragma once

#include <string>
#include <vector>

#include "records/uninstall_log_entry.h"
#include "support/held_folder.h"

// Deletes what the entry placed and moves its backup back from staging, with the backup's
// attributes; a kept file stays and only its backup goes. Each is opened inside its folder,
// walked by handle from the deepest of roots that holds it. Answers ERROR_SUCCESS, or why
// something of the entry was left: link_in_the_way, ERROR_BAD_PATHNAME (below no root), or
// the system's reason.
DWORD UndoPlacedFile(UninstallLogEntry& entry, const cv::held_folder& staging, const std::vector<std::wstring>& roots);

// Deletes the entry's backup from staging and forgets it.
void DiscardBackup(UninstallLogEntry& entry, const cv::held_folder& staging);

// Deletes the file or (folder) empty folder at path through a walk from the deepest of roots
// that holds it; what delete_unlinked answers, ERROR_BAD_PATHNAME below no root.
DWORD DeleteBelowRoots(const std::wstring& path, bool folder, const std::vector<std::wstring>& roots);

// Gives the file at path, walked by handle from the deepest of roots that holds it, the access
// list text (SDDL) the entry kept; what DeleteBelowRoots answers for a path it cannot reach.
DWORD RestoreAccessList(const UninstallLogEntry& entry, const std::vector<std::wstring>& roots);
