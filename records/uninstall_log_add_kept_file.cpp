// Recording a file that an installation keeps: the user's own, left where it is.
#include "records/uninstall_log.h"

void CUninstallLog::AddKeptFile(const std::wstring& path, std::int32_t subtype) {
    AddFile(path, subtype, true);
    entries.back().kept = true;
    RecordLast();
    CompleteLast(true);
}
