// Recording a file about to be placed: its folders made, an existing file staged aside.
#include "records/uninstall_log.h"

#include <shlwapi.h>

#include "records/temp_staging.h"

void CUninstallLog::AddFile(const std::wstring& targetPath, std::int32_t subtype, bool copyBackup) {
    pending = true;
    wchar_t folder[MAX_PATH] = {};
    ::lstrcpynW(folder, targetPath.c_str(), MAX_PATH);
    ::PathRemoveFileSpecW(folder);
    AddFolders(folder);
    UninstallLogEntry& entry = Append(EntryKind::File);
    entry.path = targetPath;
    entry.subtype = subtype;
    if (::PathFileExistsW(targetPath.c_str())) entry.backupPath = StashToTemp(targetPath, copyBackup);
}
