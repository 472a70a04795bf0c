// File placement: undo and discard of what a placed file, link or hive file left behind.
#include "records/file_placement.h"

#include <windows.h>

void DeleteNormalised(const std::wstring& path) {
    ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    ::DeleteFileW(path.c_str());
}

void UndoPlacedFile(UninstallLogEntry& entry) {
    if (!entry.path.empty()) DeleteNormalised(entry.path);
    if (entry.backupPath.empty()) return;
    const std::wstring& destination = entry.path.empty() ? entry.backupSource : entry.path;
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
