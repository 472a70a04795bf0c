// Where an installation's changes begin.
#include "engine/undo_roots.h"

#include <windows.h>
#include <shlobj.h>

#include <system_error>

#include "engine/destination_tokens.h"
#include "engine/shell_folder.h"
#include "support/held_path.h"

std::wstring DeepestExistingFolder(const std::wstring& path) {
    // The loop climbs one parent at a time until it finds a folder that exists. For C:\A\B\C where
    // only C:\A exists, it tests C:\A\B\C, then C:\A\B, then returns C:\A. It returns empty when
    // no level exists.
    for (std::wstring folder = path; !folder.empty(); folder = cv::parent_folder(folder)) {
        const DWORD attributes = ::GetFileAttributesW(folder.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return folder;
        // Stops at a root whose parent is itself, which would otherwise loop forever.
        if (cv::parent_folder(folder) == folder) break;
    }
    return {};
}

std::vector<std::wstring> UndoRoots(const std::wstring& installFolder, const std::wstring& startMenuFolder,
                                    const std::wstring& tempFolder) {
    // The temporary folder is taken as given, while the install folder is reduced to its deepest
    // existing level.
    std::vector<std::wstring> roots{DeepestExistingFolder(installFolder), tempFolder};
    if (!startMenuFolder.empty()) roots.push_back(DeepestExistingFolder(startMenuFolder));
    for (const int desktop : {CSIDL_COMMON_DESKTOPDIRECTORY, CSIDL_DESKTOPDIRECTORY}) {
        wchar_t path[MAX_PATH] = {};
        // A desktop that this system cannot name is simply left out of the roots.
        if (::SHGetSpecialFolderPathW(nullptr, path, desktop, FALSE)) roots.emplace_back(path);
    }
    for (const cv::destination_token& token : cv::destination_tokens()) {
        if (token.base != cv::token_base::shell_folder) continue;
        // A token whose folder cannot be found on this system is skipped rather than ending the
        // list.
        try {
            roots.push_back(cv::shell_folder(token.csidl, token.fallback, token.has_fallback));
        } catch (const std::system_error&) {
            // A folder this system does not have holds nothing of the installation.
        }
    }
    return roots;
}
