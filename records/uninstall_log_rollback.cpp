// Rollback: this installation's changes undone, newest first, through held folders only.
#include "records/uninstall_log.h"

#include "app/product.h"
#include "records/file_placement.h"
#include "records/product_unregistration.h"
#include "records/registry_backup.h"
#include "support/handles.h"
#include "support/held_folder.h"
#include "support/paths.h"
#include "support/registry.h"
#include "support/step_hook.h"

namespace {

// Whatever else keeps an item from being undone, the next goes on; a link on the way or in its
// place is another's to judge, and the item is named.
bool LeftUnsafe(DWORD error) { return error == cv::link_in_the_way; }

// The product's path value as it was: its earlier text, or none, and then the maker's key
// too when nothing else is left in it, as the uninstaller leaves it.
void RestoreProductPath(const UninstallLogEntry& entry, const std::wstring& keyName) {
    cv::unique_hkey maker;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, MakerKey, 0, KEY_ALL_ACCESS, maker.put()) != ERROR_SUCCESS) return;
    const std::wstring name = keyName + L" Path";
    if (entry.keyExisted) {
        cv::reg_write_string(maker.get(), name.c_str(), entry.undoData);
        return;
    }
    ::RegDeleteValueW(maker.get(), name.c_str());
    maker.reset();
    cv::reg_delete_key_if_empty(HKEY_LOCAL_MACHINE, MakerKey);
}

// The file types this run's product registered go with it, while it is still there.
void UndoRegistration(const UninstallLogEntry& entry) {
    if (entry.path.empty() || !cv::path_exists(entry.path)) return;
    DWORD exitCode = 0;
    RunProductUnregistration(entry.path, exitCode);
}

}  // namespace

void CUninstallLog::Rollback() {
    notUndone.clear();
    // An earlier installation's program, once it is back, registers its own file types again.
    std::wstring registersAgain;
    while (!entries.empty()) {
        UninstallLogEntry& entry = entries.back();
        if (entry.kind == EntryKind::ClassesRoot && entry.keyExisted) registersAgain = entry.path;
        // One step that throws must not keep the older changes from being undone.
        try {
            UndoEntry(entry);
        } catch (...) {
        }
        entries.pop_back();
        cv::step_done(cv::step_kind::changed);
    }
    if (!registersAgain.empty() && cv::path_exists(registersAgain)) {
        DWORD exitCode = 0;
        RunProductRegistration(registersAgain, exitCode);
        cv::step_done(cv::step_kind::changed);
    }
    journal.Discard();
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
    case EntryKind::ProductPath:
        RestoreProductPath(entry, product.keyName);
        break;
    case EntryKind::Rights:
        error = RestoreAccessList(entry, undoRoots);
        break;
    case EntryKind::ClassesRoot:
        UndoRegistration(entry);
        break;
    default:
        break;
    }
    if (LeftUnsafe(error)) notUndone.push_back(entry.path);
}
