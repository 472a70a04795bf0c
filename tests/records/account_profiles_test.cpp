// The profiles of the machine's accounts as the system lists them. Changes HKLM: runs in a
// prefix of its own.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "records/account_profiles.h"
#include "support/registry.h"

namespace {

// Plants a ProfileList under HKLM with a profiles directory and five account keys, then checks
// which folders AccountProfileFolders returns and how IsProfileFolder judges paths against them.
// Values are written as REG_EXPAND_SZ, so the code under test has to expand them itself. The tree
// is deleted at the end, which also checks that a missing list yields no accounts.
const std::wstring ProfileList = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList";

// Creates or opens the key and writes an expandable string whose byte count includes the
// terminating null: a text of 2 characters is written as 3 wide characters, 6 bytes. ASSERT_EQ
// here ends only this helper, not the calling test.
void SetExpandString(const std::wstring& key, const wchar_t* name, const std::wstring& text) {
    const cv::reg_key opened = cv::reg_create_key(HKEY_LOCAL_MACHINE, key.c_str());
    ASSERT_EQ(::RegSetValueExW(opened.get(), name, 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                               static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
}

std::wstring SystemDrive() {
    // Gives the drive exactly as the environment names it, so the expected path can be compared
    // with the expanded registry value character for character.
    wchar_t drive[8] = {};
    ::GetEnvironmentVariableW(L"SystemDrive", drive, 8);
    return drive;
}

// Accounts whose profiles lie below the profiles directory count, expanded as the system
// expands them; the system's own and one outside that directory do not.
TEST(AccountProfiles, ThoseBelowTheProfilesDirectory) {
    SetExpandString(ProfileList, L"ProfilesDirectory", L"%SystemDrive%\\Users");
    SetExpandString(ProfileList + L"\\S-1-5-18", L"ProfileImagePath", L"%systemroot%\\system32\\config\\systemprofile");
    SetExpandString(ProfileList + L"\\S-1-5-21-1-2-3-1001", L"ProfileImagePath", L"%SystemDrive%\\Users\\alice");
    SetExpandString(ProfileList + L"\\S-1-5-21-1-2-3-1002", L"ProfileImagePath", L"C:\\Elsewhere\\eve");
    // This path reads as if it lies below the profiles directory until the .. is resolved, and the
    // test expects it to be left out just like the literal path outside.
    SetExpandString(ProfileList + L"\\S-1-5-21-1-2-3-1003", L"ProfileImagePath", L"%SystemDrive%\\Users\\..\\eve");
    // An account key with no ProfileImagePath value at all must not stop the listing: the expected
    // account still has to appear.
    cv::reg_create_key(HKEY_LOCAL_MACHINE, (ProfileList + L"\\S-1-5-21-1-2-3-1004").c_str());

    const std::vector<std::wstring> profiles = AccountProfileFolders();
    const std::wstring alice = SystemDrive() + L"\\Users\\alice";
    // An exact comparison, so expansion must give the same drive text and separators as
    // SystemDrive plus the literal tail.
    EXPECT_NE(std::find(profiles.begin(), profiles.end(), alice), profiles.end()) << testing::PrintToString(profiles);
    for (const std::wstring& profile : profiles) {
        EXPECT_EQ(profile.find(L"eve"), std::wstring::npos) << testing::PrintToString(profile);
        EXPECT_EQ(profile.find(L"systemprofile"), std::wstring::npos) << testing::PrintToString(profile);
    }
    EXPECT_TRUE(IsProfileFolder(alice + L"\\AppData\\Roaming\\Corvenna", ProfileDataFolder, profiles));
    EXPECT_FALSE(IsProfileFolder(L"C:\\Elsewhere\\eve\\Desktop", ProfileDesktop, profiles));

    ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, ProfileList.c_str());
    EXPECT_TRUE(AccountProfileFolders().empty()) << "no list, no accounts";
}

}  // namespace
