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
    if (!::PathFileExistsW(targetPath.c_str())) {
        RecordLast();
        return;
    }
    // The backup's name is durable before the file moves: a name recorded but not staged tells
    // the next run that the file there is still the earlier one.
    entry.backupPath = StashToTemp(stagingFolder, targetPath, copyBackup, undoRoots, [this](const std::wstring& staged) {
        entries.back().backupPath = staged;
        RecordLast();
    });
    if (!entry.backupPath.empty()) return;
    // An earlier file that is to be replaced must be safe aside first: written over without
    // its backup, a rollback could give nothing back, and would delete what stands there.
    if (!copyBackup) {
        const DWORD error = ::GetLastError();
        DropLast();
        pending = false;
        throw std::system_error(static_cast<int>(error != ERROR_SUCCESS ? error : ERROR_CAN_NOT_COMPLETE),
                                std::system_category(), "StashToTemp");
    }
    RecordLast();
}
