// The journal's place under the key's key, flushed so that a power cut keeps it.
#include "engine/journal_place.h"

#include <windows.h>

#include "app/product.h"
#include "support/registry.h"
#include "support/step_hook.h"
#include "support/system_error.h"

namespace {

// A key of the installer's own, beside the key's: the product's values and their rights stay
// as the product left them.
constexpr const wchar_t* JournalKey = L"Software\\" CV_MAKER_NAME L" Setup";

std::wstring ValueName(const std::wstring& keyName) { return keyName + L" Journal"; }

void Write(const std::wstring& keyName, const std::wstring& folder) {
    const cv::reg_key key = cv::reg_create_key(HKEY_LOCAL_MACHINE, JournalKey);
    cv::reg_write_string(key.get(), ValueName(keyName).c_str(), folder);
    const LSTATUS status = ::RegFlushKey(key.get());
    if (status != ERROR_SUCCESS) cv::throw_win32(static_cast<DWORD>(status));
    cv::step_done(cv::step_kind::recorded);
}

}  // namespace

std::optional<std::wstring> JournalPlaceOf(const std::wstring& keyName) {
    const cv::reg_key key = cv::reg_open_key(HKEY_LOCAL_MACHINE, JournalKey);
    std::wstring folder;
    if (!key || !cv::reg_read_string(key.get(), ValueName(keyName).c_str(), folder)) return std::nullopt;
    return folder;
}

void ForgetJournalPlace(const std::wstring& keyName) noexcept {
    cv::unique_hkey key;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, JournalKey, 0, KEY_SET_VALUE, key.put()) != ERROR_SUCCESS) return;
    if (::RegDeleteValueW(key.get(), ValueName(keyName).c_str()) != ERROR_SUCCESS) return;
    key.reset();
    cv::reg_delete_key_if_empty(HKEY_LOCAL_MACHINE, JournalKey);
    cv::step_done(cv::step_kind::changed);
}

JournalPlace::JournalPlace(std::wstring keyName, const std::wstring& folder) : keyName_(std::move(keyName)) {
    Write(keyName_, folder);
}

void JournalPlace::Moved(const std::wstring& folder) { Write(keyName_, folder); }
