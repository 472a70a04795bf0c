// Whether other users can change a folder: the decision on descriptors written as SDDL, and
// on a real folder as Wine shows it.
#include <gtest/gtest.h>

#include <windows.h>
#include <sddl.h>

#include <algorithm>
#include <string>
#include <system_error>
#include <vector>

#include "support/handles.h"
#include "support/open_to_others.h"
#include "tests/common/scratch_folder.h"

namespace {

// The SID that Judged passes to open_to_others as the running account. Owners and entries that
// name it count as the account's own, so TheInstallingAccountsOwnAsWineShowsIt is closed even
// though Account owns it and has full access.
const std::wstring Account = L"S-1-5-21-1-2-3-1000";
// Differs from Account only in its last part, so an owner or entry naming it stands for another
// user. OwnedByAnotherUser and AnotherUserWrites both expect open for that reason.
const std::wstring Other = L"S-1-5-21-1-2-3-1001";
// The same SID that a later test names trustedInstaller. As owner or trustee it is expected
// closed, in the ProgramFiles and OwnedByTrustedInstaller cases.
const std::wstring Installer = L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";

// One parameter of Judged. The name becomes the instance's test name and is all that PrintTo
// shows. The descriptor is SDDL text. The flag is the expected answer of open_to_others.
struct Case {
    const char* name;
    std::wstring descriptor;
    bool open;
};

// googletest finds PrintTo by argument-dependent lookup to print a failing parameter. Printing
// only the name keeps the long SDDL strings out of the failure output.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

// The owner and list of a folder that the installation made, with one more entry for Users.
std::wstring AdminsWithUsers(const std::wstring& rights) {
    // The list is protected (P), so nothing is inherited into it. Administrators and SYSTEM get
    // full access that flows to files and folders. Users get the given rights on the folder alone,
    // with no inheritance flags: AdminsWithUsers(L"GW") ends in (A;;GW;;;BU).
    return L"O:BAD:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;;" + rights + L";;;BU)";
}

// Fixed descriptors come first. Then each entry of changes adds one case that grants that single
// right to Users beside the administrators' entries, always expected open. Only the read, list and
// traverse mask (UsersReadListAndTraverse) leaves the folder closed.
std::vector<Case> Cases() {
    std::vector<Case> cases = {
        {"MadeByTheInstallation", L"O:BAD:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1200a9;;;BU)", false},
        {"ProgramFiles",
         L"O:" + Installer + L"D:PAI(A;;FA;;;" + Installer + L")(A;CIIO;GA;;;" + Installer +
             L")(A;;0x1301bf;;;SY)(A;OICIIO;GA;;;SY)(A;;0x1301bf;;;BA)(A;OICIIO;GA;;;BA)(A;;0x1200a9;;;BU)"
             L"(A;OICIIO;GXGR;;;BU)(A;OICIIO;GA;;;S-1-3-0)(A;;0x1200a9;;;S-1-15-2-1)(A;OICIIO;GXGR;;;S-1-15-2-1)",
         false},
        {"MadeBelowTheDriveRoot",
         L"O:BAD:AI(A;ID;FA;;;BA)(A;OICIIOID;GA;;;BA)(A;ID;FA;;;SY)(A;OICIIOID;GA;;;SY)(A;OICIID;0x1200a9;;;BU)"
         L"(A;ID;0x1301bf;;;AU)(A;OICIIOID;SDGXGWGR;;;AU)",
         true},
        {"OwnedByAnotherUser", L"O:" + Other + L"D:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)", true},
        {"OwnedBySystem", L"O:SYD:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)", false},
        {"OwnedByTrustedInstaller", L"O:" + Installer + L"D:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)", false},
        {"NoOwner", L"D:P(A;OICI;FA;;;BA)", true},
        {"TheInstallingAccountsOwnAsWineShowsIt",
         L"O:" + Account + L"D:(A;OICI;FA;;;SY)(A;OICI;FA;;;" + Account + L")(A;OICI;0x1200a9;;;WD)", false},
        {"EveryoneWritesAsWineShowsIt",
         L"O:" + Account + L"D:(A;OICI;FA;;;SY)(A;OICI;FA;;;" + Account + L")(A;OICI;0x1301ff;;;WD)", true},
        {"AnotherUserWrites", L"O:BAD:P(A;OICI;FA;;;BA)(A;OICI;0x1301bf;;;" + Other + L")", true},
        {"UsersWriteOnlyOnWhatIsMadeInside", L"O:BAD:P(A;OICI;FA;;;BA)(A;OICIIO;GW;;;BU)", true},
        {"CreatorOwnerOnWhatIsMadeInside", L"O:BAD:P(A;OICI;FA;;;BA)(A;OICIIO;GA;;;S-1-3-0)", false},
        {"OwnerRights", L"O:BAD:P(A;OICI;FA;;;BA)(A;;FA;;;S-1-3-4)", false},
        {"DenyEntriesGrantNothing", L"O:BAD:P(D;;FA;;;WD)(A;OICI;FA;;;BA)", false},
        {"NoList", L"O:BA", true},
        {"EmptyListDeniesAll", L"O:BAD:P", false},
        {"UsersReadListAndTraverse", AdminsWithUsers(L"0x1200a9"), false},
    };
    // Each right here, alone, lets Users alter the folder or what it holds. Rights are written
    // either as a hex mask or as SDDL letters, and both are fed to the same builder.
    const struct {
        const char* name;
        const wchar_t* rights;
    } changes[] = {{"UsersAddFiles", L"0x2"},       {"UsersAddFolders", L"0x4"},  {"UsersWriteExtended", L"0x10"},
                   {"UsersDeleteChildren", L"0x40"}, {"UsersWriteAttributes", L"0x100"}, {"UsersDelete", L"SD"},
                   {"UsersChangeTheList", L"WD"},    {"UsersTakeOwnership", L"WO"}, {"UsersGenericWrite", L"GW"},
                   {"UsersGenericAll", L"GA"}};
    // One case per right gives each right its own named test. For example, UsersDelete is judged
    // on a list ending in (A;;SD;;;BU) and must come out open.
    for (const auto& change : changes) cases.push_back({change.name, AdminsWithUsers(change.rights), true});
    return cases;
}

// Holds no state of its own. TestWithParam hands each Case to the test through GetParam.
class Judged : public ::testing::TestWithParam<Case> {};

TEST_P(Judged, ByOwnerAndList) {
    const Case& c = GetParam();
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    // Turns the SDDL text into a binary descriptor. If the text does not parse, the error code is
    // streamed into the failure message.
    ASSERT_TRUE(::ConvertStringSecurityDescriptorToSecurityDescriptorW(c.descriptor.c_str(), SDDL_REVISION_1,
                                                                     &descriptor, nullptr))
        << ::GetLastError();
    // Bound to a holder before the next ASSERT, which can leave the test early. The descriptor
    // must stay alive until open_to_others has read it.
    const cv::unique_local heldDescriptor(descriptor);
    PSID account = nullptr;
    // The running account is given as a binary SID. Descriptors can then name it either as owner
    // or as trustee, and the decision treats it as the running account.
    ASSERT_TRUE(::ConvertStringSidToSidW(Account.c_str(), &account));
    const cv::unique_local heldAccount(account);
    // The whole verdict for a case: the descriptor judged with Account trusted must match c.open.
    EXPECT_EQ(cv::open_to_others(descriptor, account), c.open);
}

// ValuesIn takes the vector from Cases() at registration. The lambda names each instance after
// Case::name, so names must be unique and made only of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(OpenToOthers, Judged, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Read through a handle: a folder of the account that runs the test is its own until Everyone
// may write into it.
TEST(OpenToOthers, AFolderReadThroughItsHandle) {
    const test::ScratchFolder scratch;
    const std::wstring folder = scratch.Folder(L"installation");
    // The folder is reopened on each call with READ_CONTROL alone, which is enough to read its
    // descriptor. FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a directory. This call
    // passes true; the later handle test passes false and expects the opposite verdict on a folder
    // of the running user.
    const auto judged = [&] {
        const cv::unique_file handle(::CreateFileW(folder.c_str(), READ_CONTROL, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                                   nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        // EXPECT instead of ASSERT, because an ASSERT cannot appear in a lambda that returns bool.
        EXPECT_TRUE(handle);
        return cv::open_to_others(handle.get(), true);
    };
    PSECURITY_DESCRIPTOR own = nullptr;
    ASSERT_TRUE(::ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)",
                                                                     SDDL_REVISION_1, &own, nullptr));
    const cv::unique_local heldOwn(own);
    // Only the access list is replaced and the owner stays as created. A protected list for SYSTEM
    // and Administrators is then judged closed.
    ASSERT_TRUE(::SetFileSecurityW(folder.c_str(), DACL_SECURITY_INFORMATION, own));
    EXPECT_FALSE(judged());

    PSECURITY_DESCRIPTOR open = nullptr;
    // A single entry giving Everyone full access. It is not protected, so inherited entries may
    // join it.
    ASSERT_TRUE(::ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:(A;OICI;FA;;;WD)", SDDL_REVISION_1, &open,
                                                                     nullptr));
    const cv::unique_local heldOpen(open);
    ASSERT_TRUE(::SetFileSecurityW(folder.c_str(), DACL_SECURITY_INFORMATION, open));
    // The same folder, now writable by Everyone, is judged open.
    EXPECT_TRUE(judged());
}

// Whether only the system and the administrators may change it: no account trusted besides.
bool OnlyAdministrators(const wchar_t* sddl) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    EXPECT_TRUE(::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &descriptor, nullptr))
        << testing::PrintToString(std::wstring(sddl));
    const cv::unique_local held(descriptor);
    // With no account trusted, an owner that is an ordinary user makes the folder open even when
    // every entry is for administrators. The "owned by a user" case shows this.
    return !cv::open_to_others(descriptor, nullptr);
}

TEST(OpenToOthers, OnlyAdministratorsByOwnerAndEveryAllowingEntry) {
    const std::wstring trustedInstaller = L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";
    // The text in what labels a failing case. A true only means the folder stays closed to
    // everyone but SYSTEM and Administrators.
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
        {"the creator's entry on the folder itself, which names nobody", L"O:BAD:(A;;FA;;;BA)(A;;FA;;;CO)", true},
    };
    // All cases run inside one test, so c.what is what identifies the failing one.
    for (const auto& c : cases) EXPECT_EQ(OnlyAdministrators(c.sddl.c_str()), c.only) << c.what;
}

// A descriptor owned by the Administrators whose access list is absent, null (everyone may do
// everything) or holds, after the Administrators' entry, an object entry for Users (Wine's
// SDDL reader knows none: written out by hand).
TEST(OpenToOthers, ListsBuiltByHand) {
    
    // Sized for the largest SID, so CreateWellKnownSid never needs a bigger buffer.
    BYTE administrators[SECURITY_MAX_SID_SIZE] = {};
    BYTE users[SECURITY_MAX_SID_SIZE] = {};
    // size goes in as the buffer length and comes back as the written length, so it is reset
    // before the second call.
    DWORD size = sizeof administrators;
    ASSERT_TRUE(::CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, administrators, &size));
    size = sizeof users;
    ASSERT_TRUE(::CreateWellKnownSid(WinBuiltinUsersSid, nullptr, users, &size));
    // Builds an absolute descriptor on the stack, owned by Administrators. When present is false
    // it carries no access list at all. When present is true it carries the given list, and a null
    // pointer there means a null list.
    const auto judged = [&](bool present, const ACL* list) {
        SECURITY_DESCRIPTOR descriptor = {};
        EXPECT_TRUE(::InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION));
        EXPECT_TRUE(::SetSecurityDescriptorOwner(&descriptor, administrators, FALSE));
        if (present) {
            EXPECT_TRUE(::SetSecurityDescriptorDacl(&descriptor, TRUE, const_cast<ACL*>(list), FALSE));
        }
        return !cv::open_to_others(&descriptor, nullptr);
    };
    // Both an absent list and a null list must count as open to others. A null list grants
    // everyone everything.
    EXPECT_FALSE(judged(false, nullptr)) << "no list";
    EXPECT_FALSE(judged(true, nullptr)) << "a null list";

    // Builds a list with full access for Administrators, then appends a hand-built allowing object
    // entry for Users carrying the given mask.
    const auto withObjectEntry = [&](ACCESS_MASK mask) {
        // Aligned so the ACL and the entries inside it can be read through their DWORD fields. 256
        // bytes holds both entries with room to spare.
        alignas(DWORD) BYTE list[256] = {};
        auto* acl = reinterpret_cast<ACL*>(list);
        // ACL_REVISION_DS, because AddAce accepts object entries only in lists of that revision.
        EXPECT_TRUE(::InitializeAcl(acl, sizeof list, ACL_REVISION_DS));
        EXPECT_TRUE(::AddAccessAllowedAce(acl, ACL_REVISION_DS, FILE_ALL_ACCESS, administrators));
        // Header, mask, flags (no object types), then the trustee.
        alignas(DWORD) BYTE entry[64] = {};
        // For the Users SID this is 16 bytes.
        const DWORD sidSize = ::GetLengthSid(users);
        auto* header = reinterpret_cast<ACE_HEADER*>(entry);
        header->AceType = ACCESS_ALLOWED_OBJECT_ACE_TYPE;
        // Header, mask and a zero flags DWORD, then the SID. With the 16-byte Users SID that is 4
        // + 4 + 4 + 16 = 28 bytes. Zero flags mean no object-type GUIDs sit between the flags and
        // the SID.
        header->AceSize = static_cast<WORD>(sizeof(ACE_HEADER) + 2 * sizeof(DWORD) + sidSize);
        *reinterpret_cast<ACCESS_MASK*>(entry + sizeof(ACE_HEADER)) = mask;
        std::copy_n(users, sidSize, entry + sizeof(ACE_HEADER) + 2 * sizeof(DWORD));
        // MAXDWORD as the index appends the entry after the administrators' entry.
        EXPECT_TRUE(::AddAce(acl, ACL_REVISION_DS, MAXDWORD, entry, header->AceSize));
        return judged(true, acl);
    };
    EXPECT_FALSE(withObjectEntry(FILE_GENERIC_WRITE)) << "an object entry that grants writing";
    // Even an object entry that grants only reading leaves the folder judged open.
    EXPECT_FALSE(withObjectEntry(FILE_GENERIC_READ)) << "an object entry, of a form files do not use, is distrusted";
}

// Wine reports a folder the test made as owned by the user, with a list from the Unix
// permissions: a user may write it, as far as anyone can tell.
TEST(OpenToOthers, AFolderOfTheUsersThroughItsHandleWithoutTrustingTheAccount) {
    const test::ScratchFolder scratch;
    // The scratch folder itself is opened for its descriptor. Sharing delete too, so the handle
    // does not stand in the way of removing the folder.
    const cv::unique_file folder(::CreateFileW(scratch.path().c_str(), READ_CONTROL,
                                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    ASSERT_TRUE(folder) << ::GetLastError();
    // With the account not trusted, a folder that the running user owns and may write counts as
    // open.
    EXPECT_TRUE(cv::open_to_others(folder.get(), false));
    // FILE_READ_ATTRIBUTES without READ_CONTROL, so the descriptor cannot be read through this
    // handle.
    const cv::unique_file unreadable(::CreateFileW(scratch.path().c_str(), FILE_READ_ATTRIBUTES,
                                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                   OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    ASSERT_TRUE(unreadable);
    // When the descriptor cannot be read, open_to_others throws std::system_error instead of
    // returning an answer.
    EXPECT_THROW(cv::open_to_others(unreadable.get(), false), std::system_error);
}

}  // namespace
