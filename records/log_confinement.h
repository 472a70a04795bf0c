// Where the entries of an uninstall log may lie: the folders an installation makes or writes.
#pragma once

#include <list>
#include <optional>
#include <string>
#include <vector>

#include "records/log_text.h"
#include "records/uninstall_log_entry.h"

// The folders of one installation on this machine.
struct InstallationFolders {
    // The folder of the installed uninstaller and its log first, then those of the earlier
    // installations that the log merged.
    std::vector<std::wstring> installFolders;
    // The maker's data folders, of all users and of the accounts that installed.
    std::vector<std::wstring> dataFolders;
    // The desktops: links lie directly on them, the samples folders too.
    std::vector<std::wstring> desktops;
    // The Start menu's Programs folders, of all users and of the accounts that installed.
    std::vector<std::wstring> programFolders;
    // The samples folders the installations made, each directly on one of the desktops.
    std::vector<std::wstring> samplesFolders;
};

// What this machine names, against which the places a log records are checked.
struct MachineFolders {
    // The maker's data folders, desktops and Programs folders of all users and of this account.
    std::vector<std::wstring> dataFolders;
    std::vector<std::wstring> desktops;
    std::vector<std::wstring> programFolders;
    // The profile folders of the machine's accounts (AccountProfileFolders).
    std::vector<std::wstring> profiles;
    // The system's own folders: an installation folder is none of them and holds none of them.
    std::vector<std::wstring> systemFolders;
    // Nor does an installation folder lie below the Windows folder.
    std::wstring windowsFolder;
};

// The folders as this machine names them; a folder the system cannot name stays out.
MachineFolders ThisMachine();

// Whether folder is somewhere an installation can be: a plain absolute path that is none of the
// system's folders, holds none and lies outside the Windows folder.
bool IsInstallationPlace(const std::wstring& folder, const MachineFolders& machine);

// The folders of the installation whose log lies in installFolder (the log's own folder: its
// header is no authority on that) and recorded places: of the places, only what the machine
// confirms counts. An earlier installation folder: a plain absolute path that is none of the
// system's folders, holds none and lies outside the Windows folder. A per-user folder: the
// folder of its kind inside the profile of one of the machine's accounts. A samples folder:
// one directly on a desktop.
InstallationFolders InstallationFoldersOf(const std::wstring& installFolder, const RecordedPlaces& places,
                                          const MachineFolders& machine);

// The same for the log at logPath on this machine.
InstallationFolders InstallationFoldersOf(const std::wstring& logPath, const RecordedPlaces& places);

// The per-user folders of the account this program runs as: its maker's data folder, desktop
// and Programs folder, added to places.
void AddThisAccount(RecordedPlaces& places);

// The samples folders that the sample files of entries lie in, as a log that recorded none
// shows them: for each sample below a folder on one of desktops, that folder.
std::vector<std::wstring> SamplesFoldersOf(const std::list<UninstallLogEntry>& entries,
                                           const std::vector<std::wstring>& desktops);

// The path of the first entry that names something the installation does not make: a File
// outside the installation folders and the data folders (a sample also inside a samples
// folder); a Folder other than one of these (or one an installation folder was created in),
// a root never; a program group's link that is not a .lnk file below a Programs folder; a
// desktop link that is not a .lnk file directly on a desktop. Entries without a path name
// nothing. None when all fit.
std::optional<std::wstring> EntryOutside(const std::list<UninstallLogEntry>& entries,
                                         const InstallationFolders& folders);

// Whether folder may be the product's program group: below one of programFolders, and
// neither one of systemFolders (StartUp, Administrative Tools) nor below one.
bool IsProgramGroup(const std::wstring& folder, const std::vector<std::wstring>& programFolders,
                    const std::vector<std::wstring>& systemFolders);

// The same with the Programs and system folders of the Start menu as this machine names them.
bool IsProgramGroup(const std::wstring& folder);

// Whether path lies below folder: both absolute, nothing in path that the system would fold
// or read otherwise (".", "..", forward slashes, doubled separators, a stream name, a name
// ending in a dot or a blank), case compared as the file system does.
bool IsBelowFolder(const std::wstring& path, const std::wstring& folder);

// Whether path names folder itself: path plain as above, a trailing separator of folder
// ignored.
bool IsSameFolder(const std::wstring& path, const std::wstring& folder);

// Whether path lies directly inside folder.
bool IsDirectlyIn(const std::wstring& path, const std::wstring& folder);
