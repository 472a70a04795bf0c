// Completing the entry that the last recording operation announced.
#include "records/uninstall_log.h"

void CUninstallLog::CompleteLast(bool flag, const std::optional<std::wstring>& path) {
    if (!pending || entries.empty()) return;
    pending = false;
    entries.back().flag = flag;
    if (path) entries.back().path = *path;
}
