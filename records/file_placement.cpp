// File placement: undo and discard of what a placed file, link or hive file left behind.
#include "records/file_placement.h"

#include <windows.h>

void DeleteNormalised(const std::wstring& path) {
    ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    ::DeleteFileW(path.c_str());
}

void UndoPlacedFile(UninstallLogEntry& entry) {
    // The user's file was never touched; its copy is no longer needed, and without one the
    // file is all there is.
    if (entry.kept) {
        DiscardBackup(entry);
        return;
    }
    if (!entry.path.empty()) DeleteNormalised(entry.path);
    if (entry.backupPath.empty()) return;
    // An earlier link of another name goes back under its own name, the one its log knows.
    const std::wstring& destination = entry.backupSource.empty() ? entry.path : entry.backupSource;
    if (destination.empty()) return;
    const DWORD attributes = ::GetFileAttributesW(entry.backupPath.c_str());
    ::SetFileAttributesW(entry.backupPath.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (::MoveFileW(entry.backupPath.c_str(), destination.c_str())) {
        entry.backupPath.clear();
        if (attributes != INVALID_FILE_ATTRIBUTES) ::SetFileAttributesW(destination.c_str(), attributes);
    }
}

void DiscardBackup(UninstallLogEntry& entry) {
    if (entry.backupPath.empty()) return;
    DeleteNormalised(entry.backupPath);
    entry.backupPath.clear();
}
