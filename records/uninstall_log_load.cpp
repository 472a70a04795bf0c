// Reading an earlier installation's log into the record.
#include "records/uninstall_log.h"

#include <shlwapi.h>

#include <boost/filesystem/path.hpp>

#include "records/log_confinement.h"
#include "records/log_file.h"

namespace {

std::wstring ExistingFolder(const std::optional<std::wstring>& folder) {
    return folder && ::PathIsDirectoryW(folder->c_str()) ? *folder : std::wstring();
}

std::uint64_t LastWriteTime(HANDLE file) {
    BY_HANDLE_FILE_INFORMATION information = {};
    if (!::GetFileInformationByHandle(file, &information)) return 0;
    return (static_cast<std::uint64_t>(information.ftLastWriteTime.dwHighDateTime) << 32) |
           information.ftLastWriteTime.dwLowDateTime;
}

}  // namespace

RecordedFolders CUninstallLog::Load(const EarlierLog& found) {
    const cv::unique_file file = OpenEarlierLog(found);
    if (!file) return {};
    LoadedLog log = ReadLogFile(file.get());
    const std::wstring folder = boost::filesystem::path(found.path).parent_path().wstring();
    const MachineFolders machine = ThisMachine();
    // A log of an older installer names no samples folder: its samples show where they lie.
    if (log.places.samplesFolders.empty()) log.places.samplesFolders = SamplesFoldersOf(log.entries, machine.desktops);
    // One entry that names what the installation never makes shows that this is not the
    // installation's log, and nothing of it is used, neither to move aside, keep nor carry over.
    if (EntryOutside(log.entries, InstallationFoldersOf(folder, log.places, machine))) return {};
    earlierProduct = log.earlierProduct;
    earlierWritten = LastWriteTime(file.get());
    earlierEntries.splice(earlierEntries.end(), log.entries);
    // The new log records what the earlier log recorded, and where that installation was.
    AddPlaces(places, log.places);
    AddPlace(places.earlierInstallFolders, folder);
    return {ExistingFolder(log.installFolder), ExistingFolder(log.startMenuFolder)};
}
