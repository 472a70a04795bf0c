// Rollback: this installation's changes undone, newest first.
#include "records/uninstall_log.h"

#include "records/file_placement.h"
#include "records/registry_backup.h"

void CUninstallLog::Rollback() {
    while (!entries.empty()) {
        UninstallLogEntry& entry = entries.back();
        switch (entry.kind) {
        case EntryKind::Folder:
            ::RemoveDirectoryW(entry.path.c_str());
            break;
        case EntryKind::File:
        case EntryKind::MenuShortcut:
        case EntryKind::UninstallShortcut:
        case EntryKind::DesktopShortcut:
            UndoPlacedFile(entry);
            break;
        case EntryKind::UninstallKey:
            RestoreUninstallKey(entry, product.keyName);
            break;
        default:
            break;
        }
        entries.pop_back();
    }
}
