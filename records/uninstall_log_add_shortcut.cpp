// Recording a shortcut about to be made: its folders made, the earlier link of its kind staged.
#include "records/uninstall_log.h"

#include <shlwapi.h>

#include <algorithm>

#include "records/temp_staging.h"

void CUninstallLog::AddShortcut(EntryKind kind, const std::wstring& folder) {
    pending = true;
    AddFolders(folder);
    UninstallLogEntry& entry = Append(kind);
    const auto earlier = std::find_if(earlierEntries.begin(), earlierEntries.end(),
                                      [kind](const UninstallLogEntry& e) { return e.kind == kind; });
    if (earlier == earlierEntries.end() || !::PathFileExistsW(earlier->path.c_str())) return;
    entry.backupPath = StashToTemp(stagingFolder, earlier->path, false, undoRoots);
    if (!entry.backupPath.empty()) entry.backupSource = earlier->path;
}
