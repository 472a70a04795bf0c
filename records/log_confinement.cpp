// Where the entries of an uninstall log may lie: the folders an installation makes or writes.
#include "records/log_confinement.h"

#include <windows.h>
#include <knownfolders.h>

#include <algorithm>
#include <cwctype>
#include <string_view>
#include <system_error>

#include "engine/archive_format.h"
#include "support/paths.h"

namespace {

bool IsAbsolute(const std::wstring& path) {
    return path.size() >= 3 && iswalpha(path[0]) && path[1] == L':' && path[2] == L'\\';
}

// Win32 drops a trailing dot or blank of a name, reads ':' as a stream and the others as
// wildcards or devices: such a name is not the file the text shows.
bool IsPlainName(const std::wstring& name) {
    if (name.empty() || name.back() == L'.' || name.back() == L' ') return false;
    return std::none_of(name.begin(), name.end(), [](wchar_t c) {
        return c < 0x20 || c == 0x7F || std::wstring_view(L"/:*?\"<>|").find(c) != std::wstring_view::npos;
    });
}

// An absolute path of one or more names, each as the file system keeps it.
bool IsPlainPath(const std::wstring& path) {
    if (!IsAbsolute(path) || path.size() == 3) return false;
    for (std::size_t start = 3;;) {
        const std::size_t end = path.find(L'\\', start);
        if (!IsPlainName(path.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start))) {
            return false;
        }
        if (end == std::wstring::npos) return true;
        start = end + 1;
    }
}

bool EqualIgnoringCase(const std::wstring& a, const std::wstring& b) {
    return ::CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()),
                                  TRUE) == CSTR_EQUAL;
}

std::wstring WithoutTrailingSeparator(std::wstring folder) {
    while (folder.size() > 3 && folder.back() == L'\\') folder.pop_back();
    return folder;
}

// Text only: path continues folder with a separator and at least one more character.
bool Continues(const std::wstring& path, const std::wstring& folder) {
    if (!IsAbsolute(folder)) return false;
    std::wstring base = WithoutTrailingSeparator(folder);
    if (base.back() != L'\\') base += L'\\';
    return path.size() > base.size() && EqualIgnoringCase(path.substr(0, base.size()), base);
}

bool IsSameFolder(const std::wstring& path, const std::wstring& folder) {
    return IsPlainPath(path) && IsAbsolute(folder) && EqualIgnoringCase(path, WithoutTrailingSeparator(folder));
}

std::wstring ParentOf(const std::wstring& path) {
    const std::size_t last = path.find_last_of(L'\\');
    return last == std::wstring::npos ? std::wstring() : path.substr(0, last);
}

bool IsLinkFile(const std::wstring& path) {
    const std::wstring extension = L".lnk";
    const std::wstring name = path.substr(path.find_last_of(L'\\') + 1);
    return IsPlainPath(path) && name.size() > extension.size() &&
           EqualIgnoringCase(name.substr(name.size() - extension.size()), extension);
}

template <class Test>
bool AnyOf(const std::vector<std::wstring>& folders, Test test) {
    return std::any_of(folders.begin(), folders.end(), test);
}

bool FileFits(const UninstallLogEntry& entry, const InstallationFolders& folders) {
    const std::wstring& path = entry.path;
    const auto below = [&](const std::wstring& folder) { return IsBelowFolder(path, folder); };
    // Samples go into a folder of their own on a desktop, never onto it.
    const auto inSamples = [&](const std::wstring& desktop) {
        return IsPlainPath(path) && IsBelowFolder(ParentOf(path), desktop);
    };
    return below(folders.installFolder) || AnyOf(folders.dataFolders, below) ||
           (entry.subtype == cv::sample && AnyOf(folders.desktops, inSamples));
}

bool FolderFits(const std::wstring& path, const InstallationFolders& folders) {
    const auto sameOrBelow = [&](const std::wstring& folder) {
        return IsSameFolder(path, folder) || IsBelowFolder(path, folder);
    };
    const auto below = [&](const std::wstring& folder) { return IsBelowFolder(path, folder); };
    // The folders the installation folder was created in are the installation's too.
    const bool holdsInstallFolder = IsPlainPath(path) && Continues(folders.installFolder, path);
    return sameOrBelow(folders.installFolder) || holdsInstallFolder || AnyOf(folders.dataFolders, sameOrBelow) ||
           AnyOf(folders.desktops, below) || AnyOf(folders.programFolders, below);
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
        return IsLinkFile(path) &&
               AnyOf(folders.programFolders, [&](const std::wstring& folder) { return IsBelowFolder(path, folder); });
    case EntryKind::DesktopShortcut:
        return IsLinkFile(path) &&
               AnyOf(folders.desktops, [&](const std::wstring& desktop) { return IsSameFolder(ParentOf(path), desktop); });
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

}  // namespace

InstallationFolders InstallationFoldersOf(const std::wstring& logPath) {
    return {ParentOf(logPath),
            {cv::maker_common_data_folder(), cv::maker_user_data_folder()},
            {KnownFolderOrNone(FOLDERID_PublicDesktop), KnownFolderOrNone(FOLDERID_Desktop)},
            {KnownFolderOrNone(FOLDERID_CommonPrograms), KnownFolderOrNone(FOLDERID_Programs)}};
}

std::optional<std::wstring> EntryOutside(const std::list<UninstallLogEntry>& entries,
                                         const InstallationFolders& folders) {
    for (const UninstallLogEntry& entry : entries) {
        if (!entry.path.empty() && !EntryFits(entry, folders)) return entry.path;
    }
    return std::nullopt;
}

bool IsBelowFolder(const std::wstring& path, const std::wstring& folder) {
    return IsPlainPath(path) && Continues(path, folder);
}
