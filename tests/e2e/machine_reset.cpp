// What a picture of the machine lacks, deleted deepest first.
#include "tests/e2e/machine_reset.h"

#include <windows.h>

#include "support/handles.h"

namespace e2e {

namespace {

bool IsFolder(const std::wstring& value) { return value.size() >= 8 && value.compare(value.size() - 8, 8, L"<folder>") == 0; }

void DeleteFileOrFolder(const std::wstring& path, const std::wstring& value) {
    ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (IsFolder(value)) ::RemoveDirectoryW(path.c_str());
    else ::DeleteFileW(path.c_str());
}

// A snapshot's name of a key ("HKLM\key") or a value ("HKLM\key\\value").
void DeleteKeyOrValue(const std::wstring& name) {
    const size_t rootEnd = name.find(L'\\');
    if (rootEnd == std::wstring::npos) return;
    const HKEY root = name.compare(0, rootEnd, L"HKLM") == 0 ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
    const size_t valueAt = name.find(L"\\\\", rootEnd);
    if (valueAt == std::wstring::npos) {
        ::RegDeleteTreeW(root, name.substr(rootEnd + 1).c_str());
        ::RegDeleteKeyW(root, name.substr(rootEnd + 1).c_str());
        return;
    }
    cv::unique_hkey key;
    if (::RegOpenKeyExW(root, name.substr(rootEnd + 1, valueAt - rootEnd - 1).c_str(), 0, KEY_SET_VALUE, key.put()) ==
        ERROR_SUCCESS)
        ::RegDeleteValueW(key.get(), name.substr(valueAt + 2).c_str());
}

}  // namespace

std::vector<std::wstring> TakeAwayWhatWasAdded(const MachineState& earlier) {
    const MachineState now = TakeSnapshot();
    // In reverse order of the names, whatever lies inside a folder or key comes before it.
    for (auto item = now.files.rbegin(); item != now.files.rend(); ++item)
        if (earlier.files.find(item->first) == earlier.files.end()) DeleteFileOrFolder(item->first, item->second);
    for (auto item = now.registry.rbegin(); item != now.registry.rend(); ++item)
        if (earlier.registry.find(item->first) == earlier.registry.end()) DeleteKeyOrValue(item->first);
    return Differences(earlier, TakeSnapshot());
}

}  // namespace e2e
