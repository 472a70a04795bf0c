// Recording a link about to be made: its folders made, the earlier link of its kind staged.
#include "records/uninstall_log.h"

#include <shlwapi.h>

#include <algorithm>

#include "records/temp_staging.h"

void CUninstallLog::AddShortcut(EntryKind kind, const std::wstring& folder, const std::wstring& linkPath) {
    pending = true;
    AddFolders(folder);
    UninstallLogEntry& entry = Append(kind);
    entry.path = linkPath;
    // Only the first earlier entry of this kind is used, whatever its path.
    const auto earlier = std::find_if(earlierEntries.begin(), earlierEntries.end(),
                                      [kind](const UninstallLogEntry& e) { return e.kind == kind; });
    if (earlier != earlierEntries.end() && ::PathFileExistsW(earlier->path.c_str())) {
        entry.backupSource = earlier->path;
        // The earlier link is moved aside, not copied. Its staged name becomes durable through
        // RecordLast before the move.
        entry.backupPath = StashToTemp(stagingFolder, earlier->path, false, undoRoots, [this](const std::wstring& staged) {
            entries.back().backupPath = staged;
            RecordLast();
        });
        if (!entry.backupPath.empty()) return;
        // When staging fails, the earlier link stays in place and the entry records no backup.
        entry.backupSource.clear();
    }
    RecordLast();
}
