// Whether the earlier installation's log recorded a file as placed.
#include "records/uninstall_log.h"

#include <algorithm>

bool CUninstallLog::IsEarlierFile(const std::wstring& path) const {
    return std::any_of(earlierEntries.begin(), earlierEntries.end(), [&](const UninstallLogEntry& e) {
        return e.kind == EntryKind::File && e.flag && e.path == path;
    });
}
