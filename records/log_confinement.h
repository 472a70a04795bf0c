// Where the entries of an uninstall log may lie: the folders an installation makes or writes.
#pragma once

#include <list>
#include <optional>
#include <string>
#include <vector>

#include "records/uninstall_log_entry.h"

// The folders of one installation on this machine.
struct InstallationFolders {
    // The folder of the installed uninstaller and its log.
    std::wstring installFolder;
    // The maker's data folders, of all users and of the user.
    std::vector<std::wstring> dataFolders;
    // The desktops: links lie directly on them, samples in a folder below them.
    std::vector<std::wstring> desktops;
    // The Start menu's Programs folders, of all users and of the user.
    std::vector<std::wstring> programFolders;
};

// The folders for the log at logPath: the log's own folder as the installation folder (its
// header is no authority on that), the rest as this machine names them. A folder the system
// cannot name stays empty and holds nothing.
InstallationFolders InstallationFoldersOf(const std::wstring& logPath);

// The path of the first entry that names something the installation does not make: a File
// outside the installation folder, the data folders and the samples folders; a Folder other
// than one of these (or one the installation folder was created in), a root never; a program
// group's link that is not a .lnk file below a Programs folder; a desktop link that is not a
// .lnk file directly on a desktop. Entries without a path name nothing. None when all fit.
std::optional<std::wstring> EntryOutside(const std::list<UninstallLogEntry>& entries,
                                         const InstallationFolders& folders);

// Whether path lies below folder: both absolute, nothing in path that the system would fold
// or read otherwise (".", "..", forward slashes, doubled separators, a stream name, a name
// ending in a dot or a blank), case compared as the file system does.
bool IsBelowFolder(const std::wstring& path, const std::wstring& folder);
