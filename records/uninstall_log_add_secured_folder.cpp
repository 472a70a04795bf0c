// Recording a folder that the installation makes with a security of its own.
#include "records/uninstall_log.h"

#include <shlobj.h>
#include <shlwapi.h>

#include "support/private_folder.h"
#include "support/step_hook.h"

cv::unique_file CUninstallLog::AddSecuredFolder(const std::wstring& folderPath, const wchar_t* descriptor) {
    // The zeroed buffer keeps its terminator only for paths below MAX_PATH.
    if (folderPath.size() >= MAX_PATH) return {};
    wchar_t parent[MAX_PATH] = {};
    folderPath.copy(parent, folderPath.size());
    if (!::PathRemoveFileSpecW(parent) || folderPath == parent) return {};
    AddFolders(parent);
    if (!::PathIsDirectoryW(parent)) return {};
    UninstallLogEntry& entry = Append(EntryKind::Folder);
    entry.path = folderPath;
    entry.flag = true;
    // The folder is recorded before it is made. DropLast takes the entry back when nothing was
    // made.
    RecordLast();
    cv::unique_file held = cv::hold_new_folder(folderPath, descriptor);
    if (!held) {
        DropLast();
        return {};
    }
    cv::step_done(cv::step_kind::changed);
    ::SHChangeNotify(SHCNE_MKDIR, SHCNF_PATHW, folderPath.c_str(), nullptr);
    return held;
}
