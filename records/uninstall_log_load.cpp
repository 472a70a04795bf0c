// Reading an earlier installation's log into the record.
#include "records/uninstall_log.h"

#include <shlwapi.h>

#include "records/log_confinement.h"
#include "records/log_file.h"
#include "support/paths.h"

namespace {

std::wstring ExistingFolder(const std::optional<std::wstring>& folder) {
    return folder && ::PathIsDirectoryW(folder->c_str()) ? *folder : std::wstring();
}

}  // namespace

RecordedFolders CUninstallLog::Load(const std::optional<std::wstring>& logPath) {
    if (!logPath) return {};
    std::optional<LoadedLog> log = ReadLogFile(*logPath);
    if (!log) return {};
    // The log may lie where any user can write (beside the installer): one entry that names
    // what the installation never makes shows it is not the installation's log, and nothing
    // of it is used, neither to move aside, keep nor carry over.
    if (EntryOutside(log->entries, InstallationFoldersOf(*logPath))) return {};
    earlierProduct = log->earlierProduct;
    earlierWritten = cv::last_write_time(*logPath);
    earlierEntries.splice(earlierEntries.end(), log->entries);
    return {ExistingFolder(log->installFolder), ExistingFolder(log->startMenuFolder)};
}
