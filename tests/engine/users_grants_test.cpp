// The entries that the grants write for Users on shared folders and data files: modify rights,
// never the right to change the owner or the access list. Judged on the descriptor that the
// grant writes, since Wine keeps no access lists to read back.
#include <gtest/gtest.h>

#include <windows.h>
#include <sddl.h>

#include <string>
#include <vector>

#include "engine/users_grants.h"
#include "support/handles.h"
#include "support/security.h"

namespace {

struct UsersEntry {
    int count = 0;
    DWORD mask = 0;
    BYTE flags = 0;
};

// The explicit Users entries of a descriptor: how many, and the last one's mask and flags.
UsersEntry UsersEntries(PSECURITY_DESCRIPTOR descriptor) {
    UsersEntry found;
    BOOL present = FALSE, defaulted = FALSE;
    PACL list = nullptr;
    PSID users = nullptr;
    if (!::GetSecurityDescriptorDacl(descriptor, &present, &list, &defaulted) || !list ||
        !::ConvertStringSidToSidW(L"S-1-5-32-545", &users))
        return found;
    const cv::unique_local heldUsers(users);
    for (DWORD index = 0; index < list->AceCount; ++index) {
        void* entry = nullptr;
        ::GetAce(list, index, &entry);
        const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(entry);
        if (allowed->Header.AceType != ACCESS_ALLOWED_ACE_TYPE || (allowed->Header.AceFlags & INHERITED_ACE) ||
            !::EqualSid(const_cast<DWORD*>(&allowed->SidStart), users))
            continue;
        ++found.count;
        found.mask = allowed->Mask;
        found.flags = allowed->Header.AceFlags;
    }
    return found;
}

constexpr DWORD Modify = 0x1301BF;  // what Windows calls Modify: read, write, execute, delete
constexpr DWORD TakeOver = WRITE_DAC | WRITE_OWNER | GENERIC_ALL | MAXIMUM_ALLOWED;

TEST(UsersGrants, ModifyWithoutTheOwnerOrTheList) {
    const struct {
        const char* use;
        cv::users_grant grant;
        DWORD mask;
        BYTE flags;
    } grants[] = {
        {"shared folder", cv::shared_folder_grant, Modify, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE},
        {"user data", cv::user_data_grant, Modify & ~static_cast<DWORD>(FILE_EXECUTE), 0},
    };
    // What the folders and files had before: nothing, ProgramData's inherited list, an earlier
    // grant of full control to Users.
    const wchar_t* befores[] = {
        L"D:",
        L"D:AI(A;OICIID;FA;;;SY)(A;OICIID;FA;;;BA)(A;OICIIOID;GA;;;S-1-3-0)(A;OICIID;0x1200a9;;;BU)"
        L"(A;CIID;DCLCRPCR;;;BU)",
        L"D:(A;OICI;FA;;;BU)(A;OICI;FA;;;BA)",
    };
    for (const auto& g : grants) {
        for (const wchar_t* before : befores) {
            SCOPED_TRACE(testing::Message() << g.use << " over " << testing::PrintToString(std::wstring(before)));
            PSECURITY_DESCRIPTOR old = nullptr;
            ASSERT_TRUE(::ConvertStringSecurityDescriptorToSecurityDescriptorW(before, SDDL_REVISION_1, &old, nullptr));
            const cv::unique_local heldOld(old);
            cv::users_access_descriptor written(old, g.grant.mask, g.grant.inheritance);
            const UsersEntry entry = UsersEntries(written.get());
            EXPECT_EQ(entry.count, 1);
            EXPECT_EQ(entry.mask & TakeOver, 0u) << std::hex << entry.mask;
            EXPECT_EQ(entry.mask, g.mask) << std::hex << entry.mask;
            EXPECT_EQ(entry.flags, g.flags);
        }
    }
}

}  // namespace
