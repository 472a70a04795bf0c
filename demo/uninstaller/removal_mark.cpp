// How far a removal got, as values of the product's Uninstall entry, each flushed when written.
#include "demo/uninstaller/removal_mark.h"

#include "support/handles.h"
#include "support/step_hook.h"
#include "support/system_error.h"

namespace {

// The last-write time of the log whose removal began, and of the log whose removal ran the
// product's unregistration.
constexpr const wchar_t* StartedValue = L"CvRemoving";
constexpr const wchar_t* UnregisteredValue = L"CvUnregistered";
// The folders that go after the program, written when the log goes.
constexpr const wchar_t* LeftValue = L"CvLeftToRemove";

}  // namespace

CRemovalMark::CRemovalMark(std::wstring entryKey, std::uint64_t logWritten)
    : entryKey_(std::move(entryKey)), logWritten_(logWritten) {}

bool CRemovalMark::Started() const { return Holds(StartedValue); }

bool CRemovalMark::Unregistered() const { return Holds(UnregisteredValue); }

// The mark stores the log's last-write time, not a flag. This lets Holds tell a mark of this log
// from one left by a removal of an older log.
void CRemovalMark::Start() { Write(StartedValue, REG_QWORD, &logWritten_, sizeof logWritten_); }

void CRemovalMark::SetUnregistered() { Write(UnregisteredValue, REG_QWORD, &logWritten_, sizeof logWritten_); }

void CRemovalMark::SetLeftToRemove(const std::vector<std::wstring>& folders) {
    std::wstring list;
    // Builds a REG_MULTI_SZ value: each folder ends in a null and one more null closes the list.
    // For example, {"C:\A"} gives 4+1+1 = 6 characters.
    for (const std::wstring& folder : folders) list += folder + L'\0';
    list += L'\0';
    // The size is given in bytes, so the 6 characters above are passed as 12.
    Write(LeftValue, REG_MULTI_SZ, list.data(), static_cast<DWORD>(list.size() * sizeof(wchar_t)));
}

// Returns true only when the value reads as a QWORD equal to logWritten_. A missing key, a missing
// value, another type or another time all give false.
bool CRemovalMark::Holds(const wchar_t* value) const {
    if (entryKey_.empty()) return false;
    std::uint64_t written = 0;
    DWORD size = sizeof written;
    return ::RegGetValueW(HKEY_LOCAL_MACHINE, entryKey_.c_str(), value, RRF_RT_REG_QWORD, nullptr, &written,
                          &size) == ERROR_SUCCESS &&
           written == logWritten_;
}

// Writes nothing when there is no entry key, and silently skips an entry whose key is gone. Any
// other failure to open, set or flush throws.
void CRemovalMark::Write(const wchar_t* value, DWORD type, const void* data, DWORD size) const {
    if (entryKey_.empty()) return;
    cv::unique_hkey key;
    LSTATUS status = ::RegOpenKeyExW(HKEY_LOCAL_MACHINE, entryKey_.c_str(), 0, KEY_SET_VALUE, key.put());
    if (status == ERROR_FILE_NOT_FOUND) return;
    if (status == ERROR_SUCCESS) status = ::RegSetValueExW(key.get(), value, 0, type, static_cast<const BYTE*>(data), size);
    // The flush puts the mark on disk before the next step, so a run that ends right after still
    // leaves the mark behind.
    if (status == ERROR_SUCCESS) status = ::RegFlushKey(key.get());
    if (status != ERROR_SUCCESS) cv::throw_win32(static_cast<unsigned long>(status));
    // The step is reported only after the mark is written and flushed.
    cv::step_done(cv::step_kind::recorded);
}

std::optional<std::vector<std::wstring>> LeftToRemove(const std::wstring& entryKey) {
    DWORD size = 0;
    // The first call passes no buffer and only asks for the value's size in bytes.
    if (::RegGetValueW(HKEY_LOCAL_MACHINE, entryKey.c_str(), LeftValue, RRF_RT_REG_MULTI_SZ, nullptr, nullptr,
                       &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    // One character more than the value holds guarantees a terminating null even when the stored
    // list lacks its final one.
    std::wstring list(size / sizeof(wchar_t) + 1, L'\0');
    size = static_cast<DWORD>(list.size() * sizeof(wchar_t));
    if (::RegGetValueW(HKEY_LOCAL_MACHINE, entryKey.c_str(), LeftValue, RRF_RT_REG_MULTI_SZ, nullptr, list.data(),
                       &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    std::vector<std::wstring> folders;
    // Stops at the first empty string or at the end of the buffer. For example, "A\0B\0\0" gives
    // {A, B}.
    for (std::size_t at = 0; at < list.size() && list[at] != L'\0';) {
        const std::size_t end = list.find(L'\0', at);
        folders.push_back(list.substr(at, end - at));
        at = end + 1;
    }
    return folders;
}
