// Shared folders during a real extraction: the users' rights granted once per folder, when
// the first file inside it is written. Writes below ProgramData and the common desktop.
#include <windows.h>
#include <aclapi.h>
#include <sddl.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <cctype>
#include <sstream>

#include "engine/extract_payload.h"
#include "support/element_check.h"
#include "support/handles.h"
#include "tests/common/planted_link.h"
#include "tests/common/scratch_folder.h"
#include "tests/engine/archive_builder.h"

namespace {

// The access masks compared with the Users entry read back; ModifyAccess is the one the extraction
// is expected to grant.
constexpr DWORD FullAccess = 0x1F01FF;
constexpr DWORD ModifyAccess = 0x1301BF;
// The flags make an entry apply to the files and subfolders below the folder it is set on.
constexpr BYTE Inherit = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;

std::wstring Shell(int csidl) {
    wchar_t path[MAX_PATH] = {};
    ::SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path);
    return path;
}

// Removes the tree at scope exit, ignoring errors, so folders written below ProgramData or the
// common desktop do not outlast the test.
struct RemovedAtEnd {
    std::wstring path;
    ~RemovedAtEnd() {
        boost::system::error_code ignored;
        boost::filesystem::remove_all(path, ignored);
    }
};

// found stays false where the list cannot be read or holds no matching entry.
struct UsersEntry {
    bool found = false;
    DWORD mask = 0;
    BYTE flags = 0;
};

// The explicit access-allowed entry of the Users group on path.
UsersEntry UsersEntryOf(const std::wstring& path) {
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (::GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl,
                                nullptr, &descriptor) != ERROR_SUCCESS)
        return {};
    // The returned descriptor holds the list that dacl points into, so it must outlive the loop
    // below.
    cv::unique_local owner(descriptor);
    PSID users = nullptr;
    ::ConvertStringSidToSidW(L"S-1-5-32-545", &users);
    cv::unique_local usersOwner(users);
    for (DWORD i = 0; dacl && i < dacl->AceCount; ++i) {
        void* ace = nullptr;
        if (!::GetAce(dacl, i, &ace)) continue;
        auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
        // Inherited entries are skipped, so a folder shows an entry only where it was granted on
        // that folder itself.
        if (allowed->Header.AceType != ACCESS_ALLOWED_ACE_TYPE || (allowed->Header.AceFlags & INHERITED_ACE)) continue;
        if (::EqualSid(&allowed->SidStart, users)) return {true, allowed->Mask, allowed->Header.AceFlags};
    }
    return {};
}

// Gives path a list without any Users entry.
void RemoveUsersEntries(const std::wstring& path) {
    // An initialized list with no entries, not a null list, so the folder keeps no explicit entry
    // at all.
    SECURITY_DESCRIPTOR descriptor;
    ::InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION);
    ACL empty;
    ::InitializeAcl(&empty, sizeof empty, ACL_REVISION);
    ::SetSecurityDescriptorDacl(&descriptor, TRUE, &empty, FALSE);
    ASSERT_TRUE(::SetFileSecurityW(path.c_str(), DACL_SECURITY_INFORMATION, &descriptor));
}

// Whether this file system keeps the access lists written to it (Wine's does only where
// the Unix file system stores extended attributes).
bool KeepsAccessLists() {
    // Strips a scratch folder's list, writes one explicit Users entry and reads it back; the entry
    // is found only where the file system stored it.
    test::ScratchFolder probe;
    const std::wstring folder = probe.Folder(L"probe");
    RemoveUsersEntries(folder);
    PSID users = nullptr;
    ::ConvertStringSidToSidW(L"S-1-5-32-545", &users);
    cv::unique_local usersOwner(users);
    // Room for the list header, one allowed entry and the Users SID it holds.
    std::vector<BYTE> buffer(sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + ::GetLengthSid(users));
    auto* list = reinterpret_cast<PACL>(buffer.data());
    ::InitializeAcl(list, static_cast<DWORD>(buffer.size()), ACL_REVISION);
    ::AddAccessAllowedAceEx(list, ACL_REVISION, Inherit, FullAccess, users);
    SECURITY_DESCRIPTOR descriptor;
    ::InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION);
    ::SetSecurityDescriptorDacl(&descriptor, TRUE, list, FALSE);
    ::SetFileSecurityW(folder.c_str(), DACL_SECURITY_INFORMATION, &descriptor);
    return UsersEntryOf(folder).found;
}

constexpr const char* NoAccessLists =
    "Wine keeps no access lists on this file system (it answers every read with a list made from "
    "the Unix permissions), so the grants cannot be read back; the files were extracted";

// Builds and compresses the archive in memory and extracts it with an empty temporary folder.
bool Extract(const std::vector<test::TestEntry>& entries, const std::wstring& install, const std::wstring& sample,
             test::Recorder& recorder) {
    const std::string compressed = test::Bzip2(test::ArchiveBytes(entries));
    std::istringstream source(compressed);
    return cv::extract_payload(source, install, sample, L"", recorder.Callback());
}

TEST(SharedFolders, CommonDataFoldersAreGrantedOnceWhenTheirFirstFileIsWritten) {
    test::ScratchFolder install;
    const std::wstring corvenna = Shell(CSIDL_COMMON_APPDATA) + L"\\Corvenna";
    const std::wstring product = corvenna + L"\\Veltrano 7";
    const RemovedAtEnd cleanup{corvenna};
    // The rights of the second file's folder are taken away before that file is written:
    // were the folder granted again, the Users entry would come back.
    test::Recorder recorder([&](const test::Event& event) {
        if (event.index == test::EntryBegin && event.path.ends_with(L"second.vlb")) RemoveUsersEntries(product);
        return cv::notification::result::proceed;
    });
    ASSERT_TRUE(Extract({{L"first.vlb", L"<CommonData>\\Corvenna\\Veltrano 7", "one", 3},
                         {L"second.vlb", L"<CommonData>\\Corvenna\\Veltrano 7", "two", 3},
                         {L"program.exe", L"<InstallPath>", "exe", 1}},
                        install.path(), L"", recorder));
    // The file is checked before any skip, so the extraction itself is verified on every file
    // system.
    EXPECT_EQ(test::ReadFile(product + L"\\second.vlb"), "two");
    if (!KeepsAccessLists()) GTEST_SKIP() << NoAccessLists;
    // The outer folder keeps its single grant, with modify rights and inheritance; the product
    // folder stays without an entry, so it was granted only at its first file; the installation
    // folder gets none.
    const UsersEntry parent = UsersEntryOf(corvenna);
    EXPECT_TRUE(parent.found);
    EXPECT_EQ(parent.mask, ModifyAccess);
    EXPECT_EQ(parent.flags, Inherit);
    EXPECT_FALSE(UsersEntryOf(product).found);
    EXPECT_FALSE(UsersEntryOf(install.path()).found);
}

TEST(SharedFolders, SamplesFolderOnTheCommonDesktopIsGranted) {
    test::ScratchFolder install;
    const std::wstring samples = Shell(CSIDL_COMMON_DESKTOPDIRECTORY) + L"\\Veltrano Examples";
    const RemovedAtEnd cleanup{samples};
    test::Recorder recorder;
    ASSERT_TRUE(Extract({{L"House.vtp", L"<SamplePath>", "house", 4}, {L"Deep.vtp", L"<SamplePath>\\More", "deep", 4}},
                        install.path(), L"Veltrano Examples", recorder));
    EXPECT_EQ(test::ReadFile(samples + L"\\More\\Deep.vtp"), "deep");
    if (!KeepsAccessLists()) GTEST_SKIP() << NoAccessLists;
    // Only the samples folder carries the grant; the folder below it has no explicit entry of its
    // own.
    const UsersEntry entry = UsersEntryOf(samples);
    EXPECT_TRUE(entry.found);
    EXPECT_EQ(entry.mask, ModifyAccess);
    EXPECT_FALSE(UsersEntryOf(samples + L"\\More").found);
}

// One planted link: where it sits below ProgramData, the file placed in the folder it points to,
// and the destination that resolves through it.
struct PlantedCase {
    const char* what;
    const wchar_t* link;        // below ProgramData
    const wchar_t* victimFile;  // below the victim's folder
    const wchar_t* destination;
};

class PlantedLink : public ::testing::TestWithParam<PlantedCase> {};

struct LinkRemovedAtEnd {
    std::wstring path;
    ~LinkRemovedAtEnd() { test::RemoveLink(path); }
};

// A link planted below ProgramData before the first installation: nothing is written or
// created through it; the extraction fails with its own code before the entry is announced.
TEST_P(PlantedLink, FailsTheExtractionAndTheVictimStaysAsItWas) {
    const PlantedCase& planted = GetParam();
    test::ScratchFolder install, victim;
    const std::wstring corvenna = Shell(CSIDL_COMMON_APPDATA) + L"\\Corvenna";
    const std::wstring link = Shell(CSIDL_COMMON_APPDATA) + L"\\" + planted.link;
    const std::wstring victimFile = victim.File(planted.victimFile, "the victim's");
    const RemovedAtEnd cleanup{corvenna};
    // When the link is the outer folder itself it must not exist yet; otherwise that folder is
    // made so the link can sit inside it.
    if (link != corvenna) {
        ASSERT_TRUE(::CreateDirectoryW(corvenna.c_str(), nullptr));
    }
    // The link points to the victim folder, so a destination resolved through it would reach the
    // victim's file.
    test::PlantLink(link, victim.path());
    const LinkRemovedAtEnd unlink{link};

    test::Recorder recorder;
    EXPECT_FALSE(Extract({{L"Objects.vlb", planted.destination, "payload", 4}}, install.path(), L"", recorder));
    // The failure carries error_reparse_point_encountered as a system code, and no entry-start
    // event comes before it.
    EXPECT_EQ(recorder.Error().code,
              std::error_code(static_cast<int>(cv::error_reparse_point_encountered), std::system_category()));
    for (const test::Event& event : recorder.events()) EXPECT_NE(event.index, test::EntryBegin);
    EXPECT_EQ(test::ReadFile(victimFile), "the victim's");
    // The victim's tree holds only what was put in it: the file, plus its folder when the path has
    // a backslash, so "Veltrano 7\\Objects.vlb" gives 2.
    std::size_t count = 0;
    for (auto it = boost::filesystem::recursive_directory_iterator(victim.path());
         it != boost::filesystem::recursive_directory_iterator(); ++it)
        ++count;
    EXPECT_EQ(count, std::wstring(planted.victimFile).find(L'\\') == std::wstring::npos ? 1u : 2u);
}

INSTANTIATE_TEST_SUITE_P(
    SharedFolders, PlantedLink,
    ::testing::Values(PlantedCase{"maker's folder", L"Corvenna", L"Veltrano 7\\Objects.vlb",
                                  L"<CommonData>\\Corvenna\\Veltrano 7"},
                      PlantedCase{"product's folder", L"Corvenna\\Veltrano 7", L"Objects.vlb",
                                  L"<CommonData>\\Corvenna\\Veltrano 7"}),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores, so every other character
        // becomes an underscore: "maker's folder" becomes "maker_s_folder".
        std::string name = info.param.what;
        for (char& c : name) {
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        }
        return name;
    });

}  // namespace
