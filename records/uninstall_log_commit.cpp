// Commit: the earlier entries merged, the log written, the backups discarded.
#include "records/uninstall_log.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <system_error>

#include "engine/archive_format.h"
#include "records/file_placement.h"
#include "records/log_file.h"
#include "records/sample_owner.h"
#include "support/held_path.h"
#include "support/paths.h"
#include "support/step_hook.h"

namespace {

bool Supersedes(const UninstallLogEntry& current, const UninstallLogEntry& earlier) {
    return current.kind == earlier.kind &&
           (earlier.kind >= EntryKind::MenuShortcut || cv::same_path(earlier.path, current.path));
}

// A sample that the user changed after the earlier installation is theirs now, and this
// installation left it alone. The uninstaller tells that by the log's time, which this commit
// renews: such a file leaves the record.
bool ChangedByUser(const UninstallLogEntry& earlier, std::uint64_t earlierWritten) {
    return earlier.kind == EntryKind::File && earlier.subtype == cv::sample &&
           IsUsersSample(true, cv::last_write_time(earlier.path), earlierWritten);
}

// The log goes into its folder walked by handle from the deepest root that holds it; the
// folder of the installed uninstaller is the root when none does.
bool WriteLogIn(const std::wstring& logPath, const std::vector<std::wstring>& roots,
                const std::vector<std::wstring>& lines, const std::function<void(const std::wstring&)>& ready) {
    const std::wstring folder = cv::parent_folder(logPath);
    const std::wstring root = cv::deepest_root(folder, roots);
    try {
        const cv::held_path walk(root.empty() ? folder : root, folder, false);
        return walk.complete() && WriteLogFile(walk.last(), cv::element_name(logPath), lines, ready);
    } catch (const std::system_error&) {
        return false;
    }
}

}  // namespace

bool CUninstallLog::Commit(const std::wstring& logPath, const std::wstring& installFolder,
                           const std::wstring& shortcutFolder) {
    while (!earlierEntries.empty()) {
        const auto earlier = std::prev(earlierEntries.end());
        const bool dropped = ChangedByUser(*earlier, earlierWritten) ||
                             std::any_of(entries.begin(), entries.end(), [&](const UninstallLogEntry& current) {
                                 return Supersedes(current, *earlier);
                             });
        if (dropped) {
            earlierEntries.erase(earlier);
        } else {
            entries.splice(entries.begin(), earlierEntries, earlier);
        }
    }

    std::vector<std::wstring> lines = LogHeaderLines(product.title, earlierProduct, installFolder, shortcutFolder);
    // An update in place leaves no other installation folder.
    RecordedPlaces recorded = places;
    std::erase_if(recorded.earlierInstallFolders,
                  [&installFolder](const std::wstring& folder) { return cv::same_path(folder, installFolder); });
    const std::vector<std::wstring> placeLines = LogPlaceLines(recorded);
    lines.insert(lines.end(), placeLines.begin(), placeLines.end());
    std::size_t index = 0;
    for (const UninstallLogEntry& entry : entries) {
        if (static_cast<std::int32_t>(entry.kind) < EntryKindCount)
            lines.push_back(LogEntryLine(index++, entry, product.keyName));
    }

    // Until the commit is recorded, the new log under its pending name is this run's to delete;
    // once it is, the next run puts it in place rather than undo an installation that stands.
    UninstallLogEntry pendingLog;
    pendingLog.path = PendingLogPath(logPath);
    try {
        journal.Record(entries.size(), pendingLog);
    } catch (const std::system_error&) {
        // The journal can no longer be written: the installation stands as it would without one.
    }
    bool committed = false;
    const bool written = WriteLogIn(logPath, undoRoots, lines, [&](const std::wstring& writtenName) {
        journal.Commit(logPath, writtenName);
        committed = true;
    });
    cv::step_done(cv::step_kind::changed);
    // An installation stands without its log, too.
    if (!committed) {
        try {
            journal.Commit(logPath, std::wstring());
        } catch (const std::system_error&) {
        }
    }

    for (UninstallLogEntry& entry : entries) DiscardBackup(entry, stagingFolder);
    journal.Discard();
    return written;
}
