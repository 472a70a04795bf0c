// The accounts' profiles read from ProfileList, and the per-user folders matched against them.
#include "records/account_profiles.h"

#include <windows.h>

#include <algorithm>
#include <system_error>

#include "records/log_confinement.h"
#include "support/registry.h"

namespace {

constexpr const wchar_t* ProfileListKey = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList";

std::wstring Expanded(const std::wstring& text) {
    // The first call returns the needed length, including the terminator. If the second call
    // reports a different length, the result is treated as a failure and comes back empty. resize
    // then drops the terminator.
    const DWORD size = ::ExpandEnvironmentStringsW(text.c_str(), nullptr, 0);
    if (size == 0) return {};
    std::wstring expanded(size, L'\0');
    if (::ExpandEnvironmentStringsW(text.c_str(), expanded.data(), size) != size) return {};
    expanded.resize(size - 1);
    return expanded;
}

std::wstring ExpandedString(HKEY key, const wchar_t* name) {
    std::wstring text;
    // A missing or unreadable value yields an empty string.
    return cv::reg_read_string(key, name, text) ? Expanded(text) : std::wstring();
}

}  // namespace

std::vector<std::wstring> AccountProfileFolders() {
    const cv::reg_key list = cv::reg_open_key(HKEY_LOCAL_MACHINE, ProfileListKey);
    if (!list) return {};
    const std::wstring profilesDirectory = ExpandedString(list.get(), L"ProfilesDirectory");
    std::vector<std::wstring> profiles;
    // Subkeys are read by index until ERROR_NO_MORE_ITEMS. length is reset on each pass because
    // RegEnumKeyExW overwrites it. A name that does not fit the 256-character buffer returns an
    // error status and throws.
    for (DWORD index = 0;; ++index) {
        wchar_t name[256] = {};
        DWORD length = static_cast<DWORD>(std::size(name));
        const LSTATUS status = ::RegEnumKeyExW(list.get(), index, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (status == ERROR_NO_MORE_ITEMS) break;
        if (status != ERROR_SUCCESS) throw std::system_error(static_cast<int>(status), std::system_category());
        const cv::reg_key account = cv::reg_open_key(list.get(), name);
        // An account key that cannot be opened is skipped, not treated as an error.
        if (!account) continue;
        const std::wstring profile = ExpandedString(account.get(), L"ProfileImagePath");
        if (IsBelowFolder(profile, profilesDirectory)) profiles.push_back(profile);
    }
    return profiles;
}

bool IsProfileFolder(const std::wstring& folder, const std::wstring& subfolder,
                     const std::vector<std::wstring>& profiles) {
    // Each candidate is built as profile + "\" + subfolder, so C:\Users\someone with Desktop
    // becomes C:\Users\someone\Desktop. An empty profiles list always gives false.
    return std::any_of(profiles.begin(), profiles.end(), [&](const std::wstring& profile) {
        return IsSameFolder(folder, profile + L"\\" + subfolder);
    });
}
