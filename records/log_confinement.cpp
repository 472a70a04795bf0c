// Where the entries of an uninstall log may lie: the folders an installation makes or writes.
#include "records/log_confinement.h"

#include <windows.h>
#include <knownfolders.h>

#include <algorithm>
#include <cwctype>
#include <initializer_list>
#include <string_view>
#include <system_error>

#include "engine/archive_format.h"
#include "records/account_profiles.h"
#include "support/element_check.h"
#include "support/paths.h"

namespace {

// Only the drive form "X:\" counts as absolute here, so every test built on this one rejects UNC
// paths.
bool IsAbsolute(const std::wstring& path) {
    return path.size() >= 3 && iswalpha(path[0]) && path[1] == L':' && path[2] == L'\\';
}

// An absolute path of one or more names, each as the file system keeps it.
bool IsPlainPath(const std::wstring& path) {
    // A bare drive root such as "C:\" is refused. Each piece between backslashes, including an
    // empty one from a doubled or trailing separator, must satisfy is_plain_name.
    if (!IsAbsolute(path) || path.size() == 3) return false;
    for (std::size_t start = 3;;) {
        const std::size_t end = path.find(L'\\', start);
        if (!cv::is_plain_name(path.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start))) {
            return false;
        }
        if (end == std::wstring::npos) return true;
        start = end + 1;
    }
}

// The comparison is ordinal and case-insensitive, independent of the user's locale.
bool EqualIgnoringCase(const std::wstring& a, const std::wstring& b) {
    return ::CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()),
                                  TRUE) == CSTR_EQUAL;
}

// Trailing separators are removed but never below three characters: "C:\" stays a root, and
// "D:\x\\" becomes "D:\x".
std::wstring WithoutTrailingSeparator(std::wstring folder) {
    while (folder.size() > 3 && folder.back() == L'\\') folder.pop_back();
    return folder;
}

// Text only: path continues folder with a separator and at least one more character.
bool Continues(const std::wstring& path, const std::wstring& folder) {
    // With folder "C:\a", the base is "C:\a\", so "C:\ab" does not continue it. A path equal to
    // the base fails the length test.
    if (!IsAbsolute(folder)) return false;
    std::wstring base = WithoutTrailingSeparator(folder);
    if (base.back() != L'\\') base += L'\\';
    return path.size() > base.size() && EqualIgnoringCase(path.substr(0, base.size()), base);
}

// "C:\a" gives "C:" rather than "C:\", so IsDirectlyIn is false for anything directly in a drive
// root.
std::wstring ParentOf(const std::wstring& path) {
    const std::size_t last = path.find_last_of(L'\\');
    return last == std::wstring::npos ? std::wstring() : path.substr(0, last);
}

bool IsLinkFile(const std::wstring& path) {
    const std::wstring extension = L".lnk";
    // The name must be longer than ".lnk" and end with it in any case, so a file named just ".lnk"
    // is refused.
    const std::wstring name = path.substr(path.find_last_of(L'\\') + 1);
    return IsPlainPath(path) && name.size() > extension.size() &&
           EqualIgnoringCase(name.substr(name.size() - extension.size()), extension);
}

template <class Test>
bool AnyOf(const std::vector<std::wstring>& folders, Test test) {
    return std::any_of(folders.begin(), folders.end(), test);
}

// Files must lie strictly below an installation or data folder. Sample files may also lie below an
// accepted samples folder.
bool FileFits(const UninstallLogEntry& entry, const InstallationFolders& folders) {
    const auto below = [&](const std::wstring& folder) { return IsBelowFolder(entry.path, folder); };
    return AnyOf(folders.installFolders, below) || AnyOf(folders.dataFolders, below) ||
           (entry.subtype == cv::sample && AnyOf(folders.samplesFolders, below));
}

// Program folders accept only what lies strictly below them, so the Programs folder itself never
// fits. Through holds, "C:\Tools" fits when an installation folder is "C:\Tools\App".
bool FolderFits(const std::wstring& path, const InstallationFolders& folders) {
    const auto sameOrBelow = [&](const std::wstring& folder) {
        return IsSameFolder(path, folder) || IsBelowFolder(path, folder);
    };
    const auto below = [&](const std::wstring& folder) { return IsBelowFolder(path, folder); };
    // The folders an installation folder was created in are the installation's too.
    const auto holds = [&](const std::wstring& installFolder) {
        return IsPlainPath(path) && Continues(installFolder, path);
    };
    return AnyOf(folders.installFolders, sameOrBelow) || AnyOf(folders.installFolders, holds) ||
           AnyOf(folders.dataFolders, sameOrBelow) || AnyOf(folders.samplesFolders, sameOrBelow) ||
           AnyOf(folders.programFolders, below);
}

bool EntryFits(const UninstallLogEntry& entry, const InstallationFolders& folders) {
    const std::wstring& path = entry.path;
    switch (entry.kind) {
    case EntryKind::File:
        return FileFits(entry, folders);
    case EntryKind::Folder:
        return FolderFits(path, folders);
    case EntryKind::MenuShortcut:
    case EntryKind::UninstallShortcut:
        // Menu shortcuts may lie at any depth below a program folder, while desktop shortcuts must
        // lie directly on a desktop.
        return IsLinkFile(path) &&
               AnyOf(folders.programFolders, [&](const std::wstring& folder) { return IsBelowFolder(path, folder); });
    case EntryKind::DesktopShortcut:
        return IsLinkFile(path) &&
               AnyOf(folders.desktops, [&](const std::wstring& desktop) { return IsDirectlyIn(path, desktop); });
    default:
        // The Uninstall key, the file types and the DirectX step name no path.
        return true;
    }
}

std::wstring KnownFolderOrNone(REFKNOWNFOLDERID folderId) {
    try {
        return cv::known_folder(folderId);
    } catch (const std::system_error&) {
        return {};
    }
}

// Folders are added in the order of the ids; a lookup that fails gives an empty text.
std::vector<std::wstring> KnownFolders(std::initializer_list<const KNOWNFOLDERID*> folderIds) {
    std::vector<std::wstring> folders;
    for (const KNOWNFOLDERID* folderId : folderIds) AddPlace(folders, KnownFolderOrNone(*folderId));
    return folders;
}

// Startup and administrative tools folders within Programs: IsProgramGroup refuses them and
// everything below them.
std::vector<std::wstring> StartMenuSystemFolders() {
    return KnownFolders({&FOLDERID_CommonStartup, &FOLDERID_Startup, &FOLDERID_CommonAdminTools,
                         &FOLDERID_AdminTools});
}

}  // namespace

// An earlier installation's folder as its record names it: somewhere an installation can be.
bool IsInstallationPlace(const std::wstring& folder, const MachineFolders& machine) {
    // A candidate is refused when it equals a system folder or is an ancestor of one. A folder
    // below Program Files is still allowed.
    const auto isOrHolds = [&](const std::wstring& system) {
        return IsSameFolder(folder, system) || (IsPlainPath(folder) && Continues(system, folder));
    };
    // When the Windows folder lookup failed, windowsFolder is empty and Continues rejects it, so
    // this test then excludes nothing.
    return IsPlainPath(folder) && !AnyOf(machine.systemFolders, isOrHolds) &&
           !IsBelowFolder(folder, machine.windowsFolder);
}

MachineFolders ThisMachine() {
    MachineFolders machine;
    AddPlace(machine.dataFolders, cv::maker_common_data_folder());
    AddPlace(machine.dataFolders, cv::maker_user_data_folder());
    machine.desktops = KnownFolders({&FOLDERID_PublicDesktop, &FOLDERID_Desktop});
    machine.programFolders = KnownFolders({&FOLDERID_CommonPrograms, &FOLDERID_Programs});
    machine.profiles = AccountProfileFolders();
    machine.systemFolders = KnownFolders(
        {&FOLDERID_Windows, &FOLDERID_ProgramFiles, &FOLDERID_ProgramFilesX86,
         &FOLDERID_ProgramFilesCommon, &FOLDERID_ProgramFilesCommonX86, &FOLDERID_ProgramData, &FOLDERID_UserProfiles,
         &FOLDERID_Public, &FOLDERID_Profile, &FOLDERID_RoamingAppData, &FOLDERID_LocalAppData, &FOLDERID_Desktop,
         &FOLDERID_PublicDesktop, &FOLDERID_Programs, &FOLDERID_CommonPrograms, &FOLDERID_Documents,
         &FOLDERID_PublicDocuments});
    machine.windowsFolder = KnownFolderOrNone(FOLDERID_Windows);
    return machine;
}

InstallationFolders InstallationFoldersOf(const std::wstring& installFolder, const RecordedPlaces& places,
                                          const MachineFolders& machine) {
    // The installation folder passed in comes first, followed by this machine's data, desktop and
    // program folders. The samples folders start empty.
    InstallationFolders folders{{installFolder}, machine.dataFolders, machine.desktops, machine.programFolders, {}};
    for (const std::wstring& folder : places.earlierInstallFolders) {
        if (IsInstallationPlace(folder, machine)) AddPlace(folders.installFolders, folder);
    }
    const struct {
        const std::vector<std::wstring>& recorded;
        const wchar_t* subfolder;
        std::vector<std::wstring>& accepted;
    } perUser[] = {
        {places.userDataFolders, ProfileDataFolder, folders.dataFolders},
        {places.userDesktops, ProfileDesktop, folders.desktops},
        {places.userProgramFolders, ProfilePrograms, folders.programFolders},
    };
    // A per-user folder from the record is accepted only when IsProfileFolder finds it to be that
    // subfolder of one of this machine's profiles.
    for (const auto& kind : perUser) {
        for (const std::wstring& folder : kind.recorded) {
            if (IsProfileFolder(folder, kind.subfolder, machine.profiles)) AddPlace(kind.accepted, folder);
        }
    }
    // This runs after the per-user desktops were accepted, so a samples folder on another
    // account's accepted desktop counts too.
    for (const std::wstring& folder : places.samplesFolders) {
        const auto onDesktop = [&](const std::wstring& desktop) { return IsDirectlyIn(folder, desktop); };
        if (AnyOf(folders.desktops, onDesktop)) AddPlace(folders.samplesFolders, folder);
    }
    return folders;
}

InstallationFolders InstallationFoldersOf(const std::wstring& logPath, const RecordedPlaces& places) {
    // The log's own folder stands as the installation folder.
    return InstallationFoldersOf(ParentOf(logPath), places, ThisMachine());
}

void AddThisAccount(RecordedPlaces& places) {
    AddPlace(places.userDataFolders, cv::maker_user_data_folder());
    AddPlace(places.userDesktops, KnownFolderOrNone(FOLDERID_Desktop));
    AddPlace(places.userProgramFolders, KnownFolderOrNone(FOLDERID_Programs));
}

// For a sample file below a desktop, yields the first folder under that desktop:
// "D:\Desk\Samples\x\a.txt" with desktop "D:\Desk" gives "D:\Desk\Samples". A sample lying
// directly on the desktop gives nothing.
std::vector<std::wstring> SamplesFoldersOf(const std::list<UninstallLogEntry>& entries,
                                           const std::vector<std::wstring>& desktops) {
    std::vector<std::wstring> folders;
    for (const UninstallLogEntry& entry : entries) {
        if (entry.kind != EntryKind::File || entry.subtype != cv::sample) continue;
        for (const std::wstring& desktop : desktops) {
            if (!IsBelowFolder(entry.path, desktop)) continue;
            const std::size_t start = WithoutTrailingSeparator(desktop).size() + 1;
            const std::size_t end = entry.path.find(L'\\', start);
            if (end != std::wstring::npos) AddPlace(folders, entry.path.substr(0, end));
        }
    }
    return folders;
}

std::optional<std::wstring> EntryOutside(const std::list<UninstallLogEntry>& entries,
                                         const InstallationFolders& folders) {
    for (const UninstallLogEntry& entry : entries) {
        // Entries without a path, such as the Uninstall key, are skipped. The first path that fits
        // nowhere is returned.
        if (!entry.path.empty() && !EntryFits(entry, folders)) return entry.path;
    }
    return std::nullopt;
}

bool IsProgramGroup(const std::wstring& folder, const std::vector<std::wstring>& programFolders,
                    const std::vector<std::wstring>& systemFolders) {
    const auto below = [&](const std::wstring& programs) { return IsBelowFolder(folder, programs); };
    const auto system = [&](const std::wstring& system) {
        return IsSameFolder(folder, system) || IsBelowFolder(folder, system);
    };
    // The folder must lie strictly below a program folder and must be neither a system folder nor
    // inside one.
    return AnyOf(programFolders, below) && !AnyOf(systemFolders, system);
}

bool IsProgramGroup(const std::wstring& folder) {
    return IsProgramGroup(folder, KnownFolders({&FOLDERID_CommonPrograms, &FOLDERID_Programs}),
                          StartMenuSystemFolders());
}

// Both this test and the two that follow compare text only and never touch the disk. The path must
// be plain; the folder may carry trailing separators.
bool IsBelowFolder(const std::wstring& path, const std::wstring& folder) {
    return IsPlainPath(path) && Continues(path, folder);
}

bool IsSameFolder(const std::wstring& path, const std::wstring& folder) {
    return IsPlainPath(path) && IsAbsolute(folder) && EqualIgnoringCase(path, WithoutTrailingSeparator(folder));
}

bool IsDirectlyIn(const std::wstring& path, const std::wstring& folder) {
    return IsBelowFolder(path, folder) && IsSameFolder(ParentOf(path), folder);
}
