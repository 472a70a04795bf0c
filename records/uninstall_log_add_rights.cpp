// Recording the access list of an existing file before every user is granted its use.
#include "records/uninstall_log.h"

#include "support/access_list_text.h"
#include "support/open_in_place.h"

void CUninstallLog::AddRights(const std::wstring& path) {
    const cv::unique_file file = cv::open_in_place(path, READ_CONTROL);
    UninstallLogEntry& entry = Append(EntryKind::Rights);
    entry.path = path;
    entry.undoData = cv::access_list_text(file.get());
    RecordLast();
}
