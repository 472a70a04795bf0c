// The program group's folder relative to the Start menu, and back, through the shell's path rules.
#include "wizard/start_menu_folder.h"

#include <windows.h>
#include <shlobj.h>
#include <shlwapi.h>

std::wstring StartMenuRoot() {
    wchar_t path[MAX_PATH] = {};
    if (::SHGetSpecialFolderPathW(nullptr, path, CSIDL_COMMON_STARTMENU, FALSE) ||
        ::SHGetSpecialFolderPathW(nullptr, path, CSIDL_STARTMENU, FALSE)) {
        return path;
    }
    return {};
}

std::wstring RelativeMenuFolder(const std::wstring& root, const std::wstring& folder) {
    wchar_t relative[MAX_PATH] = {};
    if (!::PathRelativePathToW(relative, root.c_str(), FILE_ATTRIBUTE_DIRECTORY, folder.c_str(),
                               FILE_ATTRIBUTE_DIRECTORY)) {
        return folder;
    }
    wchar_t canonical[MAX_PATH] = {};
    if (!::PathCanonicalizeW(canonical, relative)) return folder;
    std::wstring text = canonical;
    // The same folder canonicalizes to "." or to nothing at all.
    if (text == L"." || text == L".\\") text.clear();
    return text;
}

std::wstring JoinMenuFolder(const std::wstring& root, const std::wstring& relative) {
    wchar_t joined[MAX_PATH] = {};
    if (!::PathCombineW(joined, root.c_str(), relative.empty() ? nullptr : relative.c_str())) return {};
    return joined;
}
