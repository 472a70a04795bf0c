// Rollback: this installation's changes undone, newest first, through held folders only.
#include "records/uninstall_log.h"

#include "records/file_placement.h"
#include "records/registry_backup.h"
#include "support/held_folder.h"

namespace {

// Whatever else keeps an item from being undone, the next goes on; a link on the way or in its
// place is another's to judge, and the item is named.
bool LeftUnsafe(DWORD error) { return error == cv::link_in_the_way; }

}  // namespace

void CUninstallLog::Rollback() {
    notUndone.clear();
    while (!entries.empty()) {
        UninstallLogEntry& entry = entries.back();
        // One step that throws must not keep the older changes from being undone.
        try {
            UndoEntry(entry);
        } catch (...) {
        }
        entries.pop_back();
    }
}

void CUninstallLog::UndoEntry(UninstallLogEntry& entry) {
    DWORD error = ERROR_SUCCESS;
    switch (entry.kind) {
    case EntryKind::Folder:
        error = DeleteBelowRoots(entry.path, true, undoRoots);
        break;
    case EntryKind::File:
    case EntryKind::MenuShortcut:
    case EntryKind::UninstallShortcut:
    case EntryKind::DesktopShortcut:
        error = UndoPlacedFile(entry, stagingFolder, undoRoots);
        break;
    case EntryKind::UninstallKey:
        RestoreUninstallKey(entry, product.keyName, stagingFolder);
        break;
    default:
        break;
    }
    if (LeftUnsafe(error)) notUndone.push_back(entry.path);
}
