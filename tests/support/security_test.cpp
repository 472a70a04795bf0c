// Access rights: SIDs, single-entry lists, the administrator test, privileges, Users grants.
#include <gtest/gtest.h>

#include <windows.h>
#include <sddl.h>

#include <string>
#include <system_error>
#include <vector>

#include "support/handles.h"
#include "support/security.h"
#include "tests/common/scratch_folder.h"

namespace {

// Gives the SID's "S-1-..." text, or "?" when the conversion fails, so that a comparison fails
// visibly instead of throwing. The std::wstring is built from the buffer before owner is destroyed
// at scope exit, so the returned text stays valid after the system buffer is released.
std::wstring SidText(PSID sid) {
    LPWSTR text = nullptr;
    if (!::ConvertSidToStringSidW(sid, &text)) return L"?";
    const cv::unique_local owner(text);
    return text;
}

// hresult_from_win32 must follow the HRESULT_FROM_WIN32 rule. Zero stays zero. A positive code
// keeps only its low 16 bits, placed under facility 7 with the failure bit set: 0x12345 gives
// 0x2345, hence 0x80072345. A value that is already a failure HRESULT, such as E_FAIL, passes
// through unchanged.
TEST(Security, Win32ErrorsAsHresults) {
    EXPECT_EQ(cv::hresult_from_win32(0), 0);
    EXPECT_EQ(cv::hresult_from_win32(ERROR_ACCESS_DENIED), static_cast<long>(0x80070005));
    EXPECT_EQ(cv::hresult_from_win32(0x12345), static_cast<long>(0x80072345));
    EXPECT_EQ(cv::hresult_from_win32(static_cast<DWORD>(E_FAIL)), E_FAIL);
}

// advapi_function must give the same address that GetProcAddress gives for advapi32. For a name
// that the DLL does not export, it must throw system_error carrying E_NOTIMPL.
TEST(Security, LateBoundFunctions) {
    EXPECT_EQ(reinterpret_cast<void*>(cv::advapi_function("GetLengthSid")),
              reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"advapi32.dll"), "GetLengthSid")));
    try {
        cv::advapi_function("CvNoSuchFunction");
        FAIL() << "no exception";
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code().value(), E_NOTIMPL);
    }
}

// Each well-known SID is checked by its standard string form. Moving a sid leaves the source
// holding a null pointer and the target holding the SID.
TEST(Security, WellKnownSids) {
    EXPECT_EQ(SidText(cv::sid(cv::well_known_sid::everyone).get()), L"S-1-1-0");
    EXPECT_EQ(SidText(cv::sid(cv::well_known_sid::administrators).get()), L"S-1-5-32-544");
    EXPECT_EQ(SidText(cv::sid(cv::well_known_sid::users).get()), L"S-1-5-32-545");
    EXPECT_EQ(SidText(cv::sid(cv::well_known_sid::authenticated_users).get()), L"S-1-5-11");
    cv::sid moved(cv::well_known_sid::users);
    cv::sid target(std::move(moved));
    EXPECT_EQ(moved.get(), nullptr);
    EXPECT_EQ(SidText(target.get()), L"S-1-5-32-545");
}

TEST(Security, SingleEntryListForEveryone) {
    // The list must be a valid revision-2 ACL with exactly one access-allowed entry carrying the
    // mask and the SID of Everyone.
    cv::single_ace_acl list(cv::well_known_sid::everyone, MUTEX_ALL_ACCESS);
    ASSERT_TRUE(::IsValidAcl(list.get()));
    EXPECT_EQ(list.get()->AceCount, 1);
    EXPECT_EQ(list.get()->AclRevision, ACL_REVISION);
    void* entry = nullptr;
    ASSERT_TRUE(::GetAce(list.get(), 0, &entry));
    const auto* ace = static_cast<ACCESS_ALLOWED_ACE*>(entry);
    EXPECT_EQ(ace->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
    EXPECT_EQ(ace->Mask, DWORD(MUTEX_ALL_ACCESS));
    // SidStart is the first DWORD of the SID, which is stored inline in the entry, so its address
    // is the SID itself. The const_cast is there only because SidText takes a non-const PSID.
    EXPECT_EQ(SidText(const_cast<DWORD*>(&ace->SidStart)), L"S-1-1-0");

    // Attaching the list as the DACL and creating a mutex with it shows that the system accepts
    // the list in a real descriptor.
    cv::security_descriptor descriptor;
    ASSERT_TRUE(::SetSecurityDescriptorDacl(descriptor.get(), TRUE, list.get(), FALSE));
    EXPECT_TRUE(::IsValidSecurityDescriptor(descriptor.get()));
    SECURITY_ATTRIBUTES attributes = {sizeof(attributes), descriptor.get(), FALSE};
    const cv::unique_handle mutex(::CreateMutexW(&attributes, FALSE, nullptr));
    EXPECT_TRUE(mutex);
}

// A null token makes CheckTokenMembership use the calling thread's effective token, so
// is_user_admin must agree with it. The second check also requires the test account to be an
// administrator.
TEST(Security, AdministratorTestFollowsTokenMembership) {
    cv::sid administrators(cv::well_known_sid::administrators);
    BOOL member = FALSE;
    ASSERT_TRUE(::CheckTokenMembership(nullptr, administrators.get(), &member));
    EXPECT_EQ(cv::is_user_admin(), member != FALSE);
    // Wine's user is an administrator.
    EXPECT_TRUE(cv::is_user_admin());
}

// Administrators is marked deny-only in a restricted copy of the process token, and that copy is
// then impersonated on this thread. is_user_admin must answer false while the copy is in effect
// and true after reverting, so it has to consult the thread's token rather than the process token.
TEST(Security, AdministratorTestAsksTheEffectiveToken) {
    cv::unique_handle process;
    ASSERT_TRUE(::OpenProcessToken(::GetCurrentProcess(), TOKEN_ALL_ACCESS, process.put()));
    cv::sid administrators(cv::well_known_sid::administrators);
    SID_AND_ATTRIBUTES disabled = {administrators.get(), 0};
    cv::unique_handle restricted;
    if (!::CreateRestrictedToken(process.get(), 0, 1, &disabled, 0, nullptr, 0, nullptr, restricted.put())) {
        GTEST_SKIP() << "no restricted token";
    }
    cv::unique_handle impersonation;
    // SetThreadToken needs an impersonation token, and CreateRestrictedToken makes a primary one,
    // so a duplicate is made.
    ASSERT_TRUE(::DuplicateToken(restricted.get(), SecurityImpersonation, impersonation.put()));
    ASSERT_TRUE(::SetThreadToken(nullptr, impersonation.get()));
    // The answer is read while impersonating, and the thread reverts before any check, so it is
    // back on its own token whatever the expectations report.
    const bool restrictedAnswer = cv::is_user_admin();
    ::RevertToSelf();
    EXPECT_FALSE(restrictedAnswer);
    EXPECT_TRUE(cv::is_user_admin());
}

// Looks up the named privilege's attribute bits in the process token. MAXDWORD means "not held":
// it is returned when the token cannot be opened, the name is unknown, the query fails or the
// privilege is absent. The first GetTokenInformation call, with no buffer, only learns the
// required size, so its failure is expected and ignored.
DWORD PrivilegeAttributes(const wchar_t* name) {
    cv::unique_handle token;
    LUID luid = {};
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, token.put()) ||
        !::LookupPrivilegeValueW(nullptr, name, &luid)) {
        return MAXDWORD;
    }
    DWORD size = 0;
    ::GetTokenInformation(token.get(), TokenPrivileges, nullptr, 0, &size);
    std::vector<BYTE> buffer(size);
    if (!::GetTokenInformation(token.get(), TokenPrivileges, buffer.data(), size, &size)) return MAXDWORD;
    const auto* privileges = reinterpret_cast<const TOKEN_PRIVILEGES*>(buffer.data());
    for (DWORD i = 0; i < privileges->PrivilegeCount; ++i) {
        const LUID& held = privileges->Privileges[i].Luid;
        // LUID has no equality operator, so the two halves are compared one by one.
        if (held.LowPart == luid.LowPart && held.HighPart == luid.HighPart) return privileges->Privileges[i].Attributes;
    }
    return MAXDWORD;
}

// The token must already hold SeBackupPrivilege. set_privilege then switches its
// SE_PRIVILEGE_ENABLED bit on and off, and each step is confirmed by reading the token again.
TEST(Security, PrivilegeSwitchedOnAndOff) {
    ASSERT_NE(PrivilegeAttributes(SE_BACKUP_NAME), MAXDWORD) << "the token does not hold the privilege";
    EXPECT_TRUE(cv::set_privilege(SE_BACKUP_NAME, true));
    EXPECT_TRUE(PrivilegeAttributes(SE_BACKUP_NAME) & SE_PRIVILEGE_ENABLED);
    EXPECT_TRUE(cv::set_privilege(SE_BACKUP_NAME, false));
    EXPECT_FALSE(PrivilegeAttributes(SE_BACKUP_NAME) & SE_PRIVILEGE_ENABLED);
}

// A privilege that the process token does not hold: one it lacks, else one removed from it.
const wchar_t* PrivilegeNotHeld() {
    // The candidates are tried in order, and the first one the token lacks is returned.
    static const wchar_t* const names[] = {SE_CREATE_TOKEN_NAME, SE_ASSIGNPRIMARYTOKEN_NAME, SE_LOCK_MEMORY_NAME,
                                           SE_MACHINE_ACCOUNT_NAME, SE_TCB_NAME, SE_AUDIT_NAME,
                                           SE_SYNC_AGENT_NAME, SE_ENABLE_DELEGATION_NAME, SE_RELABEL_NAME,
                                           SE_TRUSTED_CREDMAN_ACCESS_NAME, SE_CREATE_SYMBOLIC_LINK_NAME};
    for (const wchar_t* name : names) {
        if (PrivilegeAttributes(name) == MAXDWORD) return name;
    }
    cv::unique_handle token;
    // One entry marked SE_PRIVILEGE_REMOVED; its LUID is filled in by the lookup below.
    TOKEN_PRIVILEGES removal = {1, {{{0, 0}, SE_PRIVILEGE_REMOVED}}};
    // Fallback: SeTcbPrivilege is removed from the process token. It is returned only if a fresh
    // query confirms it is gone; otherwise the result is nullptr and the test skips.
    if (::OpenProcessToken(::GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, token.put()) &&
        ::LookupPrivilegeValueW(nullptr, SE_TCB_NAME, &removal.Privileges[0].Luid) &&
        ::AdjustTokenPrivileges(token.get(), FALSE, &removal, 0, nullptr, nullptr) &&
        PrivilegeAttributes(SE_TCB_NAME) == MAXDWORD) {
        return SE_TCB_NAME;
    }
    return nullptr;
}

// set_privilege must fail both for a name the system does not know and for a privilege the token
// lacks. Trying to enable such a privilege must not add it to the token.
TEST(Security, PrivilegeNotHeldOrUnknownFails) {
    EXPECT_FALSE(cv::set_privilege(L"CvNoSuchPrivilege", true));
    const wchar_t* name = PrivilegeNotHeld();
    if (!name) GTEST_SKIP() << "Wine's token holds every privilege and cannot have one removed";
    EXPECT_FALSE(cv::set_privilege(name, true));
    EXPECT_EQ(PrivilegeAttributes(name), MAXDWORD);
}

// An entry of an access list as the tests describe it.
struct Entry {
    std::wstring sid;
    DWORD mask;
    BYTE flags;
    // The defaulted comparison checks the SID, mask and flags together, so order and flags matter
    // in every list comparison.
    bool operator==(const Entry&) const = default;
};

// Lets gtest print entries as sid/hex mask/flags in failure messages. Copying wchar_t to char one
// by one keeps the text intact because SID strings are plain ASCII.
void PrintTo(const Entry& e, std::ostream* out) {
    *out << std::string(e.sid.begin(), e.sid.end()) << "/" << std::hex << e.mask << "/" << int(e.flags);
}

constexpr const wchar_t* Users = L"S-1-5-32-545";
constexpr const wchar_t* Admins = L"S-1-5-32-544";
constexpr const wchar_t* Everyone = L"S-1-1-0";
constexpr BYTE Inherit = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;
// Inherited adds INHERITED_ACE, which marks an entry as one that came from a parent, to the two
// propagation flags.
constexpr BYTE Inherited = INHERITED_ACE | Inherit;

// An absolute descriptor holding exactly the given entries and control bits.
class Descriptor {
public:
    // Builds the ACL inside list_ and appends the entries in the given order. nullList sets a DACL
    // that is present but null. The control bits are set with the same value as both mask and
    // value, so only those bits are turned on. descriptor_ points into list_, so the object must
    // outlive every use of get().
    Descriptor(const std::vector<Entry>& entries, SECURITY_DESCRIPTOR_CONTROL bits, bool nullList = false) {
        const auto acl = reinterpret_cast<PACL>(list_.data());
        ::InitializeAcl(acl, static_cast<DWORD>(list_.size()), ACL_REVISION);
        for (const Entry& e : entries) {
            PSID sid = nullptr;
            ::ConvertStringSidToSidW(e.sid.c_str(), &sid);
            // The converted SID is released once AddAccessAllowedAceEx has written it into the
            // list.
            const cv::unique_local owner(sid);
            ::AddAccessAllowedAceEx(acl, ACL_REVISION, e.flags, e.mask, sid);
        }
        ::InitializeSecurityDescriptor(&descriptor_, SECURITY_DESCRIPTOR_REVISION);
        ::SetSecurityDescriptorDacl(&descriptor_, TRUE, nullList ? nullptr : acl, FALSE);
        if (bits) ::SetSecurityDescriptorControl(&descriptor_, bits, bits);
    }
    PSECURITY_DESCRIPTOR get() { return &descriptor_; }

private:
    // 1024 bytes is the whole size given to InitializeAcl, which is room for the short lists the
    // tests build.
    std::vector<BYTE> list_ = std::vector<BYTE>(1024);
    SECURITY_DESCRIPTOR descriptor_ = {};
};

// Reads the DACL's entries in order. A DACL that is absent or null gives an empty vector. Every
// entry is read with the access-allowed layout, which is the only kind the tests create.
std::vector<Entry> EntriesOf(PSECURITY_DESCRIPTOR descriptor) {
    BOOL present = FALSE, defaulted = FALSE;
    PACL acl = nullptr;
    std::vector<Entry> entries;
    ::GetSecurityDescriptorDacl(descriptor, &present, &acl, &defaulted);
    for (DWORD i = 0; present && acl && i < acl->AceCount; ++i) {
        void* raw = nullptr;
        ::GetAce(acl, i, &raw);
        const auto* ace = static_cast<ACCESS_ALLOWED_ACE*>(raw);
        entries.push_back({SidText(const_cast<DWORD*>(&ace->SidStart)), ace->Mask, ace->Header.AceFlags});
    }
    return entries;
}

// Keeps only the three DACL inheritance bits, so bits such as SE_DACL_PRESENT or SE_SELF_RELATIVE
// do not affect comparisons.
SECURITY_DESCRIPTOR_CONTROL ControlOf(PSECURITY_DESCRIPTOR descriptor) {
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    ::GetSecurityDescriptorControl(descriptor, &control, &revision);
    return control & (SE_DACL_AUTO_INHERIT_REQ | SE_DACL_AUTO_INHERITED | SE_DACL_PROTECTED);
}

// One composition case: the list and bits before, the mask and flags granted to Users, and the
// list and bits expected after.
struct GrantCase {
    const char* name;
    std::vector<Entry> before;
    SECURITY_DESCRIPTOR_CONTROL beforeBits;
    DWORD mask;
    BYTE flags;
    std::vector<Entry> after;
    SECURITY_DESCRIPTOR_CONTROL afterBits;
};

void PrintTo(const GrantCase& c, std::ostream* out) { *out << c.name; }

// Expected rules: one explicit Users entry is left, holding the new mask and flags. It comes after
// the other explicit entries and before the inherited ones, and any inherited Users entry is
// dropped. An auto-inherited list also gains SE_DACL_AUTO_INHERIT_REQ and loses SE_DACL_PROTECTED,
// while a list that is only protected stays protected.
const GrantCase grantCases[] = {
    {"EmptyList", {}, 0, FILE_ALL_ACCESS, Inherit, {{Users, FILE_ALL_ACCESS, Inherit}}, 0},
    {"UsersEntryReplaced",
     {{Everyone, GENERIC_READ, 0}, {Users, FILE_ALL_ACCESS, Inherit}},
     0,
     0x0013019F,
     0,
     {{Everyone, GENERIC_READ, 0}, {Users, 0x0013019F, 0}},
     0},
    {"NewEntryBeforeTheInheritedOnes",
     {{Everyone, FILE_GENERIC_READ, 0},
      {Users, FILE_GENERIC_READ, 0},
      {Admins, FILE_ALL_ACCESS, Inherited},
      {Users, FILE_GENERIC_READ, Inherited},
      {Everyone, FILE_GENERIC_EXECUTE, Inherited}},
     SE_DACL_AUTO_INHERITED,
     FILE_ALL_ACCESS,
     Inherit,
     {{Everyone, FILE_GENERIC_READ, 0},
      {Users, FILE_ALL_ACCESS, Inherit},
      {Admins, FILE_ALL_ACCESS, Inherited},
      {Everyone, FILE_GENERIC_EXECUTE, Inherited}},
     SE_DACL_AUTO_INHERIT_REQ | SE_DACL_AUTO_INHERITED},
    {"ProtectedStaysProtected",
     {{Admins, FILE_ALL_ACCESS, Inherit}},
     SE_DACL_PROTECTED,
     FILE_ALL_ACCESS,
     Inherit,
     {{Admins, FILE_ALL_ACCESS, Inherit}, {Users, FILE_ALL_ACCESS, Inherit}},
     SE_DACL_PROTECTED},
    {"AutoInheritWinsOverProtection",
     {{Admins, FILE_ALL_ACCESS, Inherited}},
     SE_DACL_AUTO_INHERITED | SE_DACL_PROTECTED,
     FILE_ALL_ACCESS,
     0,
     {{Users, FILE_ALL_ACCESS, 0}, {Admins, FILE_ALL_ACCESS, Inherited}},
     SE_DACL_AUTO_INHERIT_REQ | SE_DACL_AUTO_INHERITED},
};

class GrantComposition : public ::testing::TestWithParam<GrantCase> {};

// The old descriptor is composed into a new one, which must be valid and hold exactly the expected
// entries and inheritance bits.
TEST_P(GrantComposition, NewDescriptor) {
    const GrantCase& c = GetParam();
    Descriptor old(c.before, c.beforeBits);
    cv::users_access_descriptor result(old.get(), c.mask, c.flags);
    EXPECT_TRUE(::IsValidSecurityDescriptor(result.get()));
    EXPECT_EQ(EntriesOf(result.get()), c.after);
    EXPECT_EQ(ControlOf(result.get()), c.afterBits);
}

// Each case name becomes the test's suffix, for example NewDescriptor/EmptyList.
INSTANTIATE_TEST_SUITE_P(Security, GrantComposition, ::testing::ValuesIn(grantCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A present but null DACL must yield a list holding the Users entry alone.
TEST(Security, GrantOnANullListGivesTheUsersEntryAlone) {
    Descriptor old({}, 0, true);
    cv::users_access_descriptor result(old.get(), FILE_ALL_ACCESS, Inherit);
    EXPECT_EQ(EntriesOf(result.get()), (std::vector<Entry>{{Users, FILE_ALL_ACCESS, Inherit}}));
}

class GrantOnFile : public ::testing::Test {
protected:
    test::ScratchFolder scratch;
    std::wstring folder = scratch.Folder(L"shared");

    // Reads the folder's DACL as a self-relative descriptor. The first call only sizes the buffer.
    // An empty result means the read failed.
    std::vector<BYTE> Stored() const {
        DWORD needed = 0;
        ::GetFileSecurityW(folder.c_str(), DACL_SECURITY_INFORMATION, nullptr, 0, &needed);
        std::vector<BYTE> buffer(needed);
        if (!::GetFileSecurityW(folder.c_str(), DACL_SECURITY_INFORMATION, buffer.data(), needed, &needed)) {
            buffer.clear();
        }
        return buffer;
    }
    // Whether the folder keeps a list that is written to it.
    bool Keeps(Descriptor& descriptor) {
        if (!::SetFileSecurityW(folder.c_str(), DACL_SECURITY_INFORMATION, descriptor.get())) return false;
        std::vector<BYTE> stored = Stored();
        return !stored.empty() && EntriesOf(stored.data()) == EntriesOf(descriptor.get());
    }
};

// The second grant must replace the first one's Users entry rather than add another. Everyone and
// the inherited Admins entry keep their places around it.
TEST_F(GrantOnFile, TwiceLeavesOneUsersEntryOfTheSecondCall) {
    Descriptor initial({{Everyone, GENERIC_READ, 0}, {Admins, FILE_ALL_ACCESS, Inherited}}, SE_DACL_AUTO_INHERITED);
    if (!Keeps(initial)) {
        GTEST_SKIP() << "Wine keeps no access lists on this file system: it answers every read with a list "
                        "made from the Unix permissions";
    }
    EXPECT_TRUE(cv::grant_users_access(folder.c_str(), FILE_ALL_ACCESS, Inherit));
    EXPECT_TRUE(cv::grant_users_access(folder.c_str(), 0x0013019F, 0));
    std::vector<BYTE> stored = Stored();
    ASSERT_FALSE(stored.empty());
    EXPECT_EQ(EntriesOf(stored.data()), (std::vector<Entry>{{Everyone, GENERIC_READ, 0},
                                                            {Users, 0x0013019F, 0},
                                                            {Admins, FILE_ALL_ACCESS, Inherited}}));
}

// A missing path must raise system_error carrying the HRESULT form of ERROR_FILE_NOT_FOUND.
TEST_F(GrantOnFile, MissingPathRaisesItsError) {
    try {
        cv::grant_users_access((scratch / L"missing").c_str(), FILE_ALL_ACCESS, 0);
        FAIL() << "no exception";
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code().value(), cv::hresult_from_win32(ERROR_FILE_NOT_FOUND));
    }
}

}  // namespace
