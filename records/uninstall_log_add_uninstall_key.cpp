// Recording the product's Uninstall key, an existing one saved before it changes.
#include "records/uninstall_log.h"

#include "records/registry_backup.h"

void CUninstallLog::AddUninstallKey(HKEY existingKey) {
    pending = true;
    UninstallLogEntry& entry = Append(EntryKind::UninstallKey);
    entry.keyExisted = existingKey != nullptr;
    if (existingKey) {
        entry.backupPath = SaveKeyToTemp(existingKey, stagingFolder, [this](const std::wstring& staged) {
            entries.back().backupPath = staged;
            RecordLast();
        });
        if (!entry.backupPath.empty()) return;
    }
    // Unsaved, an existing key is left as it is; a new one goes.
    RecordLast();
}
