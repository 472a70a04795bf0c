// Completing the entry that the last recording operation announced.
#include "records/uninstall_log.h"

#include "support/step_hook.h"

void CUninstallLog::CompleteLast(bool flag, const std::optional<std::wstring>& path) {
    if (!pending || entries.empty()) return;
    pending = false;
    UninstallLogEntry& entry = entries.back();
    entry.flag = flag;
    if (path) entry.path = *path;
    // A link that was not saved has no path: what stands there is not this installation's.
    if (!flag && entry.kind >= EntryKind::MenuShortcut && entry.kind <= EntryKind::DesktopShortcut) {
        entry.path.clear();
        RecordLast();
    }
    cv::step_done(cv::step_kind::changed);
}
