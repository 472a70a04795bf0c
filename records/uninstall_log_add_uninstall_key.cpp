// Recording the product's Uninstall key, an existing one saved before it changes.
#include "records/uninstall_log.h"

#include "records/registry_backup.h"

void CUninstallLog::AddUninstallKey(HKEY existingKey) {
    pending = true;
    UninstallLogEntry& entry = Append(EntryKind::UninstallKey);
    if (!existingKey) return;
    entry.keyExisted = true;
    entry.backupPath = SaveKeyToTemp(existingKey, stagingFolder);
}
