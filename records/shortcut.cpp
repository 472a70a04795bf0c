// Shell links: creation through the shell's link object, and a link made as the record says.
#include "records/shortcut.h"

#include <windows.h>
#include <shlobj.h>
#include <shlwapi.h>

#include "support/com_ptr.h"

// Answers an empty path when the name does not fit. For example, a 252-character folder and name
// "Tool" join to 257 characters, and adding ".lnk" makes 261, which is not below MAX_PATH (260).
std::wstring ShortcutPath(const std::wstring& folder, const std::wstring& name) {
    wchar_t linkPath[MAX_PATH] = {};
    ::lstrcpynW(linkPath, folder.c_str(), MAX_PATH);
    if (!::PathAppendW(linkPath, name.c_str())) return {};
    std::wstring link = std::wstring(linkPath) + L".lnk";
    return link.size() < MAX_PATH ? link : std::wstring();
}

bool CreateShortcut(const std::wstring& target, const std::wstring& folder,
                    const std::optional<std::wstring>& name, std::wstring* linkPathOut) {
    wchar_t workingFolder[MAX_PATH] = {};
    ::lstrcpynW(workingFolder, target.c_str(), MAX_PATH);
    // The working folder is the target's folder. A target with no folder part to strip fails here,
    // before any link is made.
    if (!::PathRemoveFileSpecW(workingFolder)) return false;

    wchar_t linkName[MAX_PATH] = {};
    // Without a name, C:\App\tool.exe gives the link tool.lnk.
    if (name) {
        ::lstrcpynW(linkName, name->c_str(), MAX_PATH);
    } else {
        ::lstrcpynW(linkName, ::PathFindFileNameW(target.c_str()), MAX_PATH);
        ::PathRemoveExtensionW(linkName);
    }
    std::wstring link = ShortcutPath(folder, linkName);
    if (link.empty()) return false;

    // The apartment is declared before the link objects, so they are released before it is left.
    const ComApartment apartment;
    if (!apartment.entered()) return false;
    unique_com<IShellLinkW> shellLink;
    HRESULT result = ::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                        IID_IShellLinkW, reinterpret_cast<void**>(shellLink.put()));
    if (SUCCEEDED(result)) {
        shellLink.get()->SetPath(target.c_str());
        shellLink.get()->SetWorkingDirectory(workingFolder);
        unique_com<IPersistFile> file;
        result = shellLink.get()->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(file.put()));
        // TRUE makes the saved file the link object's current file.
        if (SUCCEEDED(result)) result = file.get()->Save(link.c_str(), TRUE);
    }
    if (FAILED(result)) return false;
    // linkPathOut is written only on success.
    if (linkPathOut) *linkPathOut = std::move(link);
    return true;
}

bool MakeRecordedShortcut(CUninstallLog& log, EntryKind kind, const std::wstring& folder,
                          const std::wstring& target, const std::wstring& name) {
    // The entry is recorded before the link exists and completed afterwards. If ShortcutPath is
    // empty, CreateShortcut builds the same empty path and fails, so the entry is completed as
    // failed.
    log.AddShortcut(kind, folder, ShortcutPath(folder, name));
    std::wstring link;
    const bool made = CreateShortcut(target, folder, name, &link);
    if (made) {
        log.CompleteLast(true, link);
    } else {
        log.CompleteLast(false);
    }
    return made;
}
