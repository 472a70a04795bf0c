// Recording a file about to be placed: its folders made, an existing file staged aside.
#include "records/uninstall_log.h"

#include <shlwapi.h>

#include <system_error>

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
    if (!::PathFileExistsW(targetPath.c_str())) return;
    entry.backupPath = StashToTemp(stagingFolder, targetPath, copyBackup, undoRoots);
    // An earlier file that is to be replaced must be safe aside first: written over without
    // its backup, a rollback could give nothing back, and would delete what stands there.
    if (entry.backupPath.empty() && !copyBackup) {
        const DWORD error = ::GetLastError();
        entries.pop_back();
        pending = false;
        throw std::system_error(static_cast<int>(error != ERROR_SUCCESS ? error : ERROR_CAN_NOT_COMPLETE),
                                std::system_category(), "StashToTemp");
    }
}
