// Recording the product's own registration run, which writes its file types.
#include "records/uninstall_log.h"

#include <algorithm>

void CUninstallLog::AddClassesRoot(const std::wstring& programPath) {
    pending = true;
    UninstallLogEntry& entry = Append(EntryKind::ClassesRoot);
    entry.path = programPath;
    // An earlier installation's registration stood for the same types: undone, its program
    // registers them again once it is back.
    entry.keyExisted = std::any_of(earlierEntries.begin(), earlierEntries.end(),
                                   [](const UninstallLogEntry& e) { return e.kind == EntryKind::ClassesRoot; });
    RecordLast();
}
