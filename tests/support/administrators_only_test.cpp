// Whether only the administrators can change a file or folder, judged from its security.
// Wine answers every read with a list made from the Unix permissions, owned by the user: the
// decision is tested on descriptors written out, and on a folder of Wine's as it answers.
#include <gtest/gtest.h>

#include <windows.h>
#include <sddl.h>

#include <algorithm>

#include "support/administrators_only.h"
#include "support/handles.h"
#include "tests/common/scratch_folder.h"

namespace {

bool Judged(const wchar_t* sddl) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    EXPECT_TRUE(::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &descriptor, nullptr))
        << testing::PrintToString(std::wstring(sddl));
    const cv::unique_local held(descriptor);
    return cv::admits_only_administrators(descriptor);
}

TEST(AdministratorsOnly, OwnerAndEveryAllowingEntry) {
    const std::wstring trustedInstaller = L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";
    const struct {
        const char* what;
        std::wstring sddl;
        bool only;
    } cases[] = {
        {"Program Files as Windows sets it",
         L"O:" + trustedInstaller + L"D:P(A;;FA;;;" + trustedInstaller + L")(A;CIIO;GA;;;" + trustedInstaller +
             L")(A;;0x1301bf;;;SY)(A;OICIIO;GA;;;SY)(A;;0x1301bf;;;BA)(A;OICIIO;GA;;;BA)(A;;0x1200a9;;;BU)"
             L"(A;OICIIO;GXGR;;;BU)(A;OICIIO;GA;;;CO)(A;;0x1200a9;;;AC)(A;OICIIO;GXGR;;;AC)",
         true},
        {"a protected installation folder", L"O:BAD:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1200a9;;;BU)", true},
        {"users denied writing", L"O:SYD:(D;;FW;;;BU)(A;;FA;;;BA)(A;;FR;;;BU)", true},
        {"a folder under C:\\ open to authenticated users",
         L"O:BAD:(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1200a9;;;BU)(A;OICI;0x1301bf;;;AU)", false},
        {"owned by a user", L"O:S-1-5-21-1-2-3-1001D:P(A;;FA;;;BA)(A;;FA;;;SY)", false},
        {"owned by Users", L"O:BUD:P(A;;FA;;;BA)", false},
        {"users may add files", L"O:BAD:(A;;FA;;;BA)(A;;0x1200ab;;;BU)", false},
        {"users may add folders", L"O:BAD:(A;;FA;;;BA)(A;;0x1200ad;;;BU)", false},
        {"users may delete", L"O:BAD:(A;;FA;;;BA)(A;;0x1301a9;;;BU)", false},
        {"users may change the rights", L"O:BAD:(A;;FA;;;BA)(A;;0x1600a9;;;BU)", false},
        {"users may delete what it holds", L"O:BAD:(A;;FA;;;BA)(A;;0x1200e9;;;BU)", false},
        {"everyone may write generically", L"O:BAD:(A;;GW;;;WD)", false},
        {"everyone may do all generically", L"O:BAD:(A;;GA;;;WD)", false},
        {"the creator's entry, for new children only", L"O:BAD:(A;;FA;;;BA)(A;OICIIO;GA;;;CO)", true},
        {"the creator's entry on the folder itself", L"O:BAD:(A;;FA;;;BA)(A;;FA;;;CO)", false},
    };
    for (const auto& c : cases) EXPECT_EQ(Judged(c.sddl.c_str()), c.only) << c.what;
}

// A descriptor owned by the Administrators whose access list is absent, null (everyone may do
// everything) or holds, after the Administrators' entry, an object entry for Users (Wine's
// SDDL reader knows none: written out by hand).
TEST(AdministratorsOnly, ListsBuiltByHand) {
    EXPECT_FALSE(cv::admits_only_administrators(nullptr));
    BYTE administrators[SECURITY_MAX_SID_SIZE] = {};
    BYTE users[SECURITY_MAX_SID_SIZE] = {};
    DWORD size = sizeof administrators;
    ASSERT_TRUE(::CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, administrators, &size));
    size = sizeof users;
    ASSERT_TRUE(::CreateWellKnownSid(WinBuiltinUsersSid, nullptr, users, &size));
    const auto judged = [&](bool present, const ACL* list) {
        SECURITY_DESCRIPTOR descriptor = {};
        EXPECT_TRUE(::InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION));
        EXPECT_TRUE(::SetSecurityDescriptorOwner(&descriptor, administrators, FALSE));
        if (present) {
            EXPECT_TRUE(::SetSecurityDescriptorDacl(&descriptor, TRUE, const_cast<ACL*>(list), FALSE));
        }
        return cv::admits_only_administrators(&descriptor);
    };
    EXPECT_FALSE(judged(false, nullptr)) << "no list";
    EXPECT_FALSE(judged(true, nullptr)) << "a null list";

    const auto withObjectEntry = [&](ACCESS_MASK mask) {
        alignas(DWORD) BYTE list[256] = {};
        auto* acl = reinterpret_cast<ACL*>(list);
        EXPECT_TRUE(::InitializeAcl(acl, sizeof list, ACL_REVISION_DS));
        EXPECT_TRUE(::AddAccessAllowedAce(acl, ACL_REVISION_DS, FILE_ALL_ACCESS, administrators));
        // Header, mask, flags (no object types), then the trustee.
        alignas(DWORD) BYTE entry[64] = {};
        const DWORD sidSize = ::GetLengthSid(users);
        auto* header = reinterpret_cast<ACE_HEADER*>(entry);
        header->AceType = ACCESS_ALLOWED_OBJECT_ACE_TYPE;
        header->AceSize = static_cast<WORD>(sizeof(ACE_HEADER) + 2 * sizeof(DWORD) + sidSize);
        *reinterpret_cast<ACCESS_MASK*>(entry + sizeof(ACE_HEADER)) = mask;
        std::copy_n(users, sidSize, entry + sizeof(ACE_HEADER) + 2 * sizeof(DWORD));
        EXPECT_TRUE(::AddAce(acl, ACL_REVISION_DS, MAXDWORD, entry, header->AceSize));
        return judged(true, acl);
    };
    EXPECT_FALSE(withObjectEntry(FILE_GENERIC_WRITE)) << "an object entry that grants writing";
    EXPECT_TRUE(withObjectEntry(FILE_GENERIC_READ)) << "an object entry that grants reading";
}

// Wine reports a folder the test made as owned by the user, with a list from the Unix
// permissions: a user may write it, as far as anyone can tell.
TEST(AdministratorsOnly, AFolderOfTheUsersThroughItsHandle) {
    const test::ScratchFolder scratch;
    const cv::unique_file folder(::CreateFileW(scratch.path().c_str(), READ_CONTROL,
                                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    ASSERT_TRUE(folder) << ::GetLastError();
    EXPECT_FALSE(cv::only_administrators_write(folder.get()));
    const cv::unique_file unreadable(::CreateFileW(scratch.path().c_str(), FILE_READ_ATTRIBUTES,
                                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                   OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    ASSERT_TRUE(unreadable);
    EXPECT_THROW(cv::only_administrators_write(unreadable.get()), std::system_error);
}

}  // namespace
