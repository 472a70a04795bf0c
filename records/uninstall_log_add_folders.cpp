// Recording the folders an installation creates, each before it is made.
#include "records/uninstall_log.h"

#include <shlobj.h>
#include <shlwapi.h>

#include "support/step_hook.h"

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
            UninstallLogEntry& entry = Append(EntryKind::Folder);
            entry.path = candidate;
            entry.flag = true;
            RecordLast();
            if (!::CreateDirectoryW(candidate.c_str(), nullptr)) {
                DropLast();
                return;
            }
            cv::step_done(cv::step_kind::changed);
            ::SHChangeNotify(SHCNE_MKDIR, SHCNF_PATHW, candidate.c_str(), nullptr);
        }
        component = next;
    }
}
