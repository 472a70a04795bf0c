// The system's folders read from the machine's registry and the system itself.
#include "support/system_folders.h"

#include <windows.h>

#include <algorithm>

#include "support/final_path.h"
#include "support/handles.h"
#include "support/registry.h"
#include "support/system_error.h"

namespace cv {

namespace {

constexpr const wchar_t* CurrentVersion = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
constexpr const wchar_t* ProgramFilesValues[] = {L"ProgramFilesDir", L"ProgramFilesDir (x86)"};

}  // namespace

std::vector<std::wstring> system_folders() {
    std::vector<std::wstring> folders;
    unique_hkey key;
    // The 64-bit view names both folders; a 32-bit Windows has one view and one folder.
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, CurrentVersion, 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY, key.put()) ==
        ERROR_SUCCESS) {
        for (const wchar_t* name : ProgramFilesValues) {
            std::wstring folder;
            if (reg_read_string(key.get(), name, folder) && !folder.empty()) folders.push_back(folder);
        }
    }
    wchar_t windows[MAX_PATH] = {};
    const UINT length = ::GetSystemWindowsDirectoryW(windows, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) throw_win32(length ? ERROR_INSUFFICIENT_BUFFER : ::GetLastError());
    folders.emplace_back(windows, length);
    return folders;
}

bool inside_folders(const std::wstring& folder, const std::vector<std::wstring>& folders) {
    return std::any_of(folders.begin(), folders.end(),
                       [&](const std::wstring& system) { return is_at_or_below(folder, system); });
}

}  // namespace cv
