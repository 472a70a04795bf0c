// Recording the folders an installation creates, each as it is made.
#include "records/uninstall_log.h"

#include <shlobj.h>
#include <shlwapi.h>

void CUninstallLog::AddFolders(const std::wstring& folderPath) {
    wchar_t buffer[MAX_PATH] = {};
    ::lstrcpynW(buffer, folderPath.c_str(), MAX_PATH);
    // The first component is the drive root (for a UNC path the server and its share, which
    // cannot be created); each later one ends a candidate folder.
    const wchar_t* component =
        ::PathIsUNCW(buffer) ? ::PathSkipRootW(buffer) : ::PathFindNextComponentW(buffer);
    while (component && *component) {
        const wchar_t* next = ::PathFindNextComponentW(component);
        if (!next) break;
        const wchar_t* end = *next ? next - 1 : next;
        const std::wstring candidate(static_cast<const wchar_t*>(buffer), end);
        if (!::PathIsDirectoryW(candidate.c_str())) {
            if (!::CreateDirectoryW(candidate.c_str(), nullptr)) return;
            ::SHChangeNotify(SHCNE_MKDIR, SHCNF_PATHW, candidate.c_str(), nullptr);
            UninstallLogEntry& entry = Append(EntryKind::Folder);
            entry.path = candidate;
            entry.flag = true;
        }
        component = next;
    }
}
