// Walks drive C: and the registry into comparable maps.
#include "tests/e2e/machine_state.h"

#include <windows.h>

#include <boost/format.hpp>

#include "engine/crc32.h"
#include "support/handles.h"

namespace e2e {

namespace {

// Used as the cleanup for the handle that FindFirstFileW returns, which FindClose must release.
void close_find(HANDLE find) noexcept { ::FindClose(find); }
struct find_traits {
    using type = HANDLE;
    // FindFirstFileW reports failure with INVALID_HANDLE_VALUE rather than null, so that is the
    // empty value the wrapper checks for.
    static type invalid() noexcept { return INVALID_HANDLE_VALUE; }
    static void close(type value) noexcept { close_find(value); }
};
using unique_find = cv::unique_any<find_traits>;

// What Wine itself rewrites while programs run, nothing an installer touches.
bool WineVolatileFile(const std::wstring& path) {
    // Each prefix ends in a backslash, so the folder C:\windows\Temp is still recorded as a
    // folder; only what lies inside it, such as C:\windows\Temp\x.tmp, is skipped.
    static const wchar_t* const skipped[] = {
        L"C:\\windows\\Temp\\",
    };
    // The comparison ignores case and only checks the start of the path.
    for (const wchar_t* prefix : skipped)
        if (::_wcsnicmp(path.c_str(), prefix, ::wcslen(prefix)) == 0) return true;
    return false;
}

// Wine's own system folders: half a gigabyte that no installation writes without changing a
// file's size or time, so their files are known by those instead of by their contents.
bool WineSystemFile(const std::wstring& path) {
    static const wchar_t prefix[] = L"C:\\windows\\";
    return ::_wcsnicmp(path.c_str(), prefix, ::wcslen(prefix)) == 0;
}

std::wstring FileCrc(const std::wstring& path) {
    const cv::unique_file file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                             nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file) return L"<unreadable>";
    cv::crc32 crc;
    static char block[1 << 16];
    DWORD read = 0;
    while (::ReadFile(file.get(), block, sizeof block, &read, nullptr) && read != 0) crc.update(block, read);
    // Eight lowercase hex digits, zero-padded, so a CRC of 0x1f reads "0000001f" and equal
    // contents always give equal text.
    return (boost::wformat(L"%08x") % crc.value()).str();
}

void WalkFiles(const std::wstring& folder, std::map<std::wstring, std::wstring>& files) {
    WIN32_FIND_DATAW found;
    // The folder has no trailing backslash. The root is passed as "C:", so children come out as
    // "C:\name".
    const unique_find find(::FindFirstFileW((folder + L"\\*").c_str(), &found));
    // A folder that cannot be listed adds nothing more, but its own entry was already recorded by
    // the caller.
    if (!find) return;
    do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        const std::wstring path = folder + L"\\" + name;
        // Excluded paths are skipped before recursion, so a whole excluded subtree is never
        // walked.
        if (WineVolatileFile(path)) continue;
        // Four hex digits of the attributes. A plain folder (0x10) becomes "0010 <folder>".
        const std::wstring attributes = (boost::wformat(L"%04x") % found.dwFileAttributes).str();
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            files[path] = attributes + L" <folder>";
            // Reparse points are recorded but not followed, so a link never leads the walk into
            // another tree or into a loop.
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) WalkFiles(path, files);
        } else {
            // High and low halves are joined: high 1 and low 5 give 4294967301 bytes.
            const std::uint64_t size = (std::uint64_t(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
            const std::uint64_t written =
                (std::uint64_t(found.ftLastWriteTime.dwHighDateTime) << 32) | found.ftLastWriteTime.dwLowDateTime;
            files[path] = attributes + L" " + std::to_wstring(size) + L" " +
                          (WineSystemFile(path) ? L"written " + std::to_wstring(written) : FileCrc(path));
        }
    } while (::FindNextFileW(find.get(), &found));
}

// Wine's own record of the hardware, the display and its settings, which it writes when a
// program first opens a window or whenever it likes; no setup writes there.
bool WineOwnKey(const std::wstring& name) {
    // The names must match exactly, ignoring case. Because WalkKey stops at a matched key,
    // everything below it is skipped too.
    for (const wchar_t* key : {L"HKLM\\Hardware", L"HKLM\\System", L"HKCU\\Software\\Wine"}) {
        if (::lstrcmpiW(name.c_str(), key) == 0) return true;
    }
    return false;
}

// A default that Wine writes into the registry the first time a program asks for a known
// folder (the folder of the users' profiles); Windows keeps it elsewhere and writes nothing.
bool WineDefaultValue(const std::wstring& name) {
    // Value entries use a double backslash between the key and the value name, so this matches the
    // value "Users" itself and not a subkey.
    return ::lstrcmpiW(name.c_str(), L"HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\\\Users") == 0;
}

std::wstring Hex(const BYTE* data, DWORD size) {
    static const wchar_t digits[] = L"0123456789abcdef";
    std::wstring text;
    text.reserve(size * 2);
    for (DWORD i = 0; i < size; ++i) {
        // High nibble first: the byte 0xA7 becomes "a7".
        text += digits[data[i] >> 4];
        text += digits[data[i] & 15];
    }
    return text;
}

// path is relative to root and empty for the root itself; name is the same key with "HKLM" or
// "HKCU" in front and is the map key.
void WalkKey(HKEY root, const std::wstring& path, const std::wstring& name, std::map<std::wstring, std::wstring>& registry) {
    if (WineOwnKey(name)) return;
    cv::unique_hkey key;
    // A null subkey opens root itself. A key that cannot be opened is left out along with its
    // subtree.
    if (::RegOpenKeyExW(root, path.empty() ? nullptr : path.c_str(), 0, KEY_READ, key.put()) != ERROR_SUCCESS) return;
    registry[name] = L"<key>";
    std::vector<wchar_t> valueName(16384);
    std::vector<BYTE> data(1 << 16);
    for (DWORD index = 0;; ++index) {
        DWORD nameLength = static_cast<DWORD>(valueName.size());
        DWORD size = static_cast<DWORD>(data.size());
        DWORD type = 0;
        const LSTATUS status = ::RegEnumValueW(key.get(), index, valueName.data(), &nameLength, nullptr, &type,
                                               data.data(), &size);
        // On ERROR_MORE_DATA, size holds the length needed. The buffer grows, and the same index
        // is tried again. At index 0 the decrement wraps and the loop's increment brings it back
        // to 0.
        if (status == ERROR_MORE_DATA) {
            data.resize(size + 1);
            --index;
            continue;
        }
        // ERROR_NO_MORE_ITEMS ends the enumeration.
        if (status != ERROR_SUCCESS) break;
        const std::wstring value = name + L"\\\\" + std::wstring(valueName.data(), nameLength);
        if (!WineDefaultValue(value)) registry[value] = std::to_wstring(type) + L":" + Hex(data.data(), size);
    }
    std::vector<std::wstring> subkeys;
    for (DWORD index = 0;; ++index) {
        wchar_t subkey[256];
        // The buffer allows 255 characters plus the terminator; on return, length excludes the
        // terminator.
        DWORD length = 256;
        if (::RegEnumKeyExW(key.get(), index, subkey, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        subkeys.emplace_back(subkey, length);
    }
    // Names are gathered before any recursion. Each subkey is then opened afresh from root by its
    // full relative path.
    for (const std::wstring& subkey : subkeys)
        WalkKey(root, path.empty() ? subkey : path + L"\\" + subkey, name + L"\\" + subkey, registry);
}

}  // namespace

MachineState TakeSnapshot(const std::vector<std::wstring>& otherDrives) {
    MachineState state;
    WalkFiles(L"C:", state.files);
    for (const std::wstring& drive : otherDrives) WalkFiles(drive, state.files);
    // Both roots go into one map, set apart by the "HKLM" and "HKCU" prefixes.
    WalkKey(HKEY_LOCAL_MACHINE, L"", L"HKLM", state.registry);
    WalkKey(HKEY_CURRENT_USER, L"", L"HKCU", state.registry);
    return state;
}

std::vector<std::wstring> Differences(const MachineState& before, const MachineState& after) {
    std::vector<std::wstring> lines;
    const auto compare = [&lines](const std::map<std::wstring, std::wstring>& a, const std::map<std::wstring, std::wstring>& b) {
        // The maps are ordered, so removed and changed lines come in path order, followed by the
        // added lines, with files before registry entries.
        for (const auto& [path, value] : a) {
            const auto other = b.find(path);
            if (other == b.end()) lines.push_back(L"removed: " + path + L" (" + value + L")");
            else if (other->second != value) lines.push_back(L"changed: " + path + L" (" + value + L" -> " + other->second + L")");
        }
        for (const auto& [path, value] : b)
            if (a.find(path) == a.end()) lines.push_back(L"added: " + path + L" (" + value + L")");
    };
    compare(before.files, after.files);
    compare(before.registry, after.registry);
    return lines;
}

}  // namespace e2e
