// Reading back files, links and registry values, and the model of the uninstall log.
#include "tests/e2e/installation_checks.h"

#include <shlobj.h>
#include <shlwapi.h>

#include <boost/format.hpp>

#include <algorithm>
#include <cwctype>
#include <stdexcept>

#include "support/com_ptr.h"
#include "support/handles.h"

namespace e2e {

namespace {

// Used as the key of created_, so folder paths differing only in case are recorded once.
std::wstring Lower(std::wstring text) {
    std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
    return text;
}

}  // namespace

std::wstring DefaultInstallFolder() { return ShellFolder(CSIDL_PROGRAM_FILES) + L"\\Corvenna\\Veltrano 7"; }
std::wstring DefaultMenuFolder() { return ShellFolder(CSIDL_COMMON_PROGRAMS) + L"\\Corvenna\\Veltrano 7"; }
std::wstring CommonDesktop() { return ShellFolder(CSIDL_COMMON_DESKTOPDIRECTORY); }

// GetTempPathW's result ends with a backslash, so callers append file names or patterns directly.
std::wstring TempFolder() {
    wchar_t temp[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, temp);
    return temp;
}

// Returns bare names, not paths. The result is empty when FindFirstFileW finds nothing or fails.
std::vector<std::wstring> TempEntries(const std::wstring& pattern) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    const HANDLE find = ::FindFirstFileW(pattern.c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return names;
    do names.push_back(found.cFileName);
    while (::FindNextFileW(find, &found));
    ::FindClose(find);
    return names;
}

// Requires the FF FE mark and an even byte count. A 10-byte file gives 4 characters, copied byte
// for byte into the string.
std::optional<std::wstring> ReadUtf16File(const std::wstring& path) {
    const std::string bytes = ReadBytes(path);
    if (bytes.size() < 2 || bytes[0] != '\xFF' || bytes[1] != '\xFE' || bytes.size() % 2 != 0) return std::nullopt;
    std::wstring text((bytes.size() - 2) / 2, L'\0');
    std::copy(bytes.begin() + 2, bytes.end(), reinterpret_cast<char*>(text.data()));
    return text;
}

// Any failing step throws. The apartment object keeps COM usable for the duration of the call.
void MakeLink(const std::wstring& linkPath, const std::wstring& target) {
    const ComApartment apartment;
    unique_com<IShellLinkW> link;
    unique_com<IPersistFile> file;
    if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                  reinterpret_cast<void**>(link.put()))) ||
        FAILED(link.get()->SetPath(target.c_str())) ||
        FAILED(link.get()->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(file.put()))) ||
        FAILED(file.get()->Save(linkPath.c_str(), TRUE)))
        throw std::runtime_error("a fixture link cannot be made");
}

// Reads twice: first for the size, then for the data. The data is then trimmed to the size the
// second read reports.
std::optional<RegistryValue> ReadValue(HKEY root, const std::wstring& key, const std::wstring& name) {
    cv::unique_hkey handle;
    if (::RegOpenKeyExW(root, key.c_str(), 0, KEY_READ, handle.put()) != ERROR_SUCCESS) return std::nullopt;
    DWORD type = 0;
    DWORD size = 0;
    if (::RegQueryValueExW(handle.get(), name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return std::nullopt;
    RegistryValue value{type, std::string(size, '\0')};
    if (::RegQueryValueExW(handle.get(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(value.data.data()),
                           &size) != ERROR_SUCCESS)
        return std::nullopt;
    value.data.resize(size);
    return value;
}

// Needs REG_SZ and at least two bytes. An odd last byte is dropped, and one trailing null is
// removed: six bytes of "ab\0" give "ab".
std::optional<std::wstring> ReadString(HKEY root, const std::wstring& key, const std::wstring& name) {
    const auto value = ReadValue(root, key, name);
    if (!value || value->type != REG_SZ || value->data.size() < 2) return std::nullopt;
    std::wstring text(value->data.size() / 2, L'\0');
    std::copy(value->data.begin(), value->data.begin() + static_cast<std::ptrdiff_t>(text.size() * 2),
              reinterpret_cast<char*>(text.data()));
    if (!text.empty() && text.back() == L'\0') text.pop_back();
    return text;
}

bool KeyExists(HKEY root, const std::wstring& key) {
    cv::unique_hkey handle;
    return ::RegOpenKeyExW(root, key.c_str(), 0, KEY_READ, handle.put()) == ERROR_SUCCESS;
}

// Counts the terminator: "ab" gives 6 bytes, as in the stored value compared against it.
std::string StringData(const std::wstring& text) {
    const char* bytes = reinterpret_cast<const char*>(text.c_str());
    return std::string(bytes, (text.size() + 1) * sizeof(wchar_t));
}

// The DWORD's four bytes in this machine's byte order, matching how REG_DWORD data is read back.
std::string DwordData(DWORD value) { return std::string(reinterpret_cast<const char*>(&value), sizeof value); }

// The middle field packs kind into the high byte and subtype into the low byte. For example, index
// 2, kind 7, subtype -1 and flag true give "0002:07ff:1 -- path".
std::wstring LogLine(std::size_t index, int kind, int subtype, bool flag, const std::wstring& path) {
    return (boost::wformat(L"%04u:%04x:%d -- %s\r\n") % index % (kind * 256 + (subtype & 0xFF)) % (flag ? 1 : 0) % path)
        .str();
}

ExpectedLog::ExpectedLog(std::wstring installFolder, std::wstring menuFolder, std::wstring earlierProduct)
    : installFolder_(std::move(installFolder)), menuFolder_(std::move(menuFolder)),
      earlierProduct_(std::move(earlierProduct)) {}

// The search starts at index 3 to skip a drive root. For "C:\Tools\A" the candidates are
// "C:\Tools", then the whole path. Each is recorded only if it is not a directory now and was not
// recorded before.
void ExpectedLog::Folders(const std::wstring& folder) {
    for (size_t at = folder.find(L'\\', 3); ; at = folder.find(L'\\', at + 1)) {
        const std::wstring candidate = folder.substr(0, at);
        if (!::PathIsDirectoryW(candidate.c_str()) && created_.insert(Lower(candidate)).second)
            lines_.push_back({0, -1, true, candidate});
        if (at == std::wstring::npos) break;
    }
}

// The parent is the text before the last backslash. Its missing folders are logged ahead of the
// file.
void ExpectedLog::File(const std::wstring& path, std::uint32_t kind, bool flag) {
    Folders(path.substr(0, path.find_last_of(L'\\')));
    lines_.push_back({1, static_cast<int>(kind), flag, path});
}

void ExpectedLog::Entry(int kind, int subtype, bool flag, const std::wstring& path) {
    lines_.push_back({kind, subtype, flag, path});
}

// Earlier entries always precede the new ones in Text, whatever order the calls came in.
void ExpectedLog::Earlier(int kind, int subtype, bool flag, const std::wstring& path) {
    earlier_.push_back({kind, subtype, flag, path});
}

// The dashed line is exactly as long as the "Shortcut Path : " line it underlines.
std::wstring ExpectedLog::Text() const {
    std::wstring text = L"// Uninstall Log File v1\r\n"
                        L"// ############ WARNING: Do not delete or modify this file. ############\r\n"
                        L"// Install Veltrano 7.04d";
    if (!earlierProduct_.empty()) text += L" -- Update (" + earlierProduct_ + L")";
    const std::wstring shortcutLine = L"Shortcut Path : " + menuFolder_;
    text += L"\r\n// Install Path : " + installFolder_ + L"\r\n// " + shortcutLine + L"\r\n// " +
            std::wstring(shortcutLine.size(), L'-') + L"\r\n";
    // The places recorded after the header: the samples folder, this account's folders.
    text += L"// Samples Path : " + CommonDesktop() + L"\\Veltrano Examples\r\n"
            L"// User Data Path : " + ShellFolder(CSIDL_APPDATA) + L"\\Corvenna\r\n"
            L"// User Desktop Path : " + ShellFolder(CSIDL_DESKTOPDIRECTORY) + L"\r\n"
            L"// User Programs Path : " + ShellFolder(CSIDL_PROGRAMS) + L"\r\n";
    // One counter runs through both lists, so the first new entry's index follows the last earlier
    // one.
    std::size_t index = 0;
    for (const auto* list : {&earlier_, &lines_})
        for (const Line& line : *list) text += LogLine(index++, line.kind, line.subtype, line.flag, line.path);
    return text;
}

}  // namespace e2e
