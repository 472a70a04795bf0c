// What the installation acts on below a root: elements judged by handle and by path, opened
// without following a link, their folders held; the owners it trusts.
#include <gtest/gtest.h>

#include <windows.h>
#include <sddl.h>

#include <functional>
#include <system_error>
#include <vector>

#include "support/element_check.h"
#include "support/held_path.h"
#include "support/open_in_place.h"
#include "support/trusted_owner.h"
#include "tests/common/error_of.h"
#include "tests/common/planted_link.h"
#include "tests/common/scratch_folder.h"

namespace {

// File uses the archive attribute as a plain file, carrying neither the directory nor the reparse
// point bit.
constexpr DWORD Folder = FILE_ATTRIBUTE_DIRECTORY;
constexpr DWORD File = FILE_ATTRIBUTE_ARCHIVE;
constexpr DWORD Link = FILE_ATTRIBUTE_REPARSE_POINT;

struct JudgeCase {
    const char* what;
    cv::element_facts facts;
    cv::element_verdict expected;
};

class Judge : public ::testing::TestWithParam<JudgeCase> {};

TEST_P(Judge, Element) { EXPECT_EQ(cv::judge_element(GetParam().facts), GetParam().expected) << GetParam().what; }

using cv::element_verdict;
// Going by the labels, the facts are attributes by path, attributes by handle, number of names,
// the handle's final path, the parent text and the name. The final path is compared without prefix
// or case, a link bit on either side is a link, and a final path not ending in parent plus name is
// elsewhere. Several names are sound for a folder but hard_linked for a file.
INSTANTIATE_TEST_SUITE_P(
    InPlace, Judge,
    ::testing::Values(
        JudgeCase{"plain folder", {Folder, Folder, 1, L"\\\\?\\C:\\ProgramData\\Corvenna", L"\\\\?\\C:\\ProgramData", L"Corvenna"}, element_verdict::sound},
        JudgeCase{"plain file, other case", {File, File, 1, L"\\\\?\\C:\\Data\\Objects.vlb", L"C:\\data\\", L"objects.VLB"}, element_verdict::sound},
        JudgeCase{"child of a drive root", {Folder, Folder, 1, L"\\\\?\\C:\\victim", L"\\\\?\\C:\\", L"victim"}, element_verdict::sound},
        JudgeCase{"folder of several names (Unix links of a folder)", {Folder, Folder, 3, L"C:\\a\\b", L"C:\\a", L"b"}, element_verdict::sound},
        JudgeCase{"junction seen by its handle", {Folder | Link, Folder | Link, 1, L"C:\\ProgramData\\Corvenna", L"C:\\ProgramData", L"Corvenna"}, element_verdict::link},
        // Wine: the path shows the link, the handle is its target's.
        JudgeCase{"link seen only by its path", {Folder | Link, Folder, 1, L"\\\\?\\C:\\victim", L"\\\\?\\C:\\ProgramData", L"Corvenna"}, element_verdict::link},
        JudgeCase{"link seen only by its handle", {Folder, Folder | Link, 1, L"C:\\x\\y", L"C:\\x", L"y"}, element_verdict::link},
        JudgeCase{"handle of another place", {Folder, Folder, 1, L"\\\\?\\C:\\victim", L"\\\\?\\C:\\ProgramData", L"Corvenna"}, element_verdict::elsewhere},
        JudgeCase{"longer name than its text", {File, File, 1, L"C:\\a\\name.txt.lnk", L"C:\\a", L"name.txt"}, element_verdict::elsewhere},
        JudgeCase{"no name", {Folder, Folder, 1, L"C:\\a", L"C:\\a", L""}, element_verdict::elsewhere},
        JudgeCase{"file of two names", {File, File, 2, L"C:\\a\\f.dat", L"C:\\a", L"f.dat"}, element_verdict::hard_linked}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(InPlace, FinalPathsCompareWithoutPrefixCaseOrTrailingSeparator) {
    EXPECT_TRUE(cv::same_final_path(L"\\\\?\\C:\\Users\\Public\\", L"c:\\users\\public"));
    EXPECT_TRUE(cv::same_final_path(L"\\\\?\\UNC\\server\\share\\a", L"\\\\server\\share\\A"));
    EXPECT_FALSE(cv::same_final_path(L"\\\\?\\C:\\ProgramData\\Corvenna", L"C:\\victim"));
    EXPECT_FALSE(cv::same_final_path(L"C:\\a\\b", L"C:\\a\\bc"));
}

struct BelowCase {
    const wchar_t* root;
    const wchar_t* folder;
    std::vector<std::wstring> expected;
};

class Below : public ::testing::TestWithParam<BelowCase> {};

// Judging by the cases, the result is each folder from just below the root down to the folder,
// with separators turned into backslashes and the folder's own case kept, and empty when the
// folder is the root.
TEST_P(Below, Root) { EXPECT_EQ(cv::folders_below(GetParam().root, GetParam().folder), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(
    InPlace, Below,
    ::testing::Values(
        BelowCase{L"C:\\ProgramData", L"C:\\ProgramData\\Corvenna\\Veltrano 7",
                  {L"C:\\ProgramData\\Corvenna", L"C:\\ProgramData\\Corvenna\\Veltrano 7"}},
        BelowCase{L"C:\\ProgramData\\", L"c:\\programdata\\Corvenna", {L"c:\\programdata\\Corvenna"}},
        BelowCase{L"C:\\Games/Veltrano 7", L"C:/Games/Veltrano 7\\Lang", {L"C:\\Games\\Veltrano 7\\Lang"}},
        BelowCase{L"C:\\", L"C:\\a\\b", {L"C:\\a", L"C:\\a\\b"}},
        BelowCase{L"C:\\ProgramData", L"C:\\ProgramData", {}}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// A sibling whose name starts with the root's, another tree, a .. step and an empty element from a
// doubled separator are all refused with ERROR_INVALID_NAME.
TEST(InPlace, FoldersNotBelowTheRootAreRefused) {
    for (const auto& [root, folder] : std::vector<std::pair<std::wstring, std::wstring>>{
             {L"C:\\ProgramData", L"C:\\ProgramDataX\\Corvenna"},
             {L"C:\\ProgramData", L"C:\\Windows"},
             {L"C:\\ProgramData", L"C:\\ProgramData\\..\\Windows"},
             {L"C:\\ProgramData", L"C:\\ProgramData\\a\\\\b"}}) {
        try {
            cv::folders_below(root, folder);
            // Reached only when no exception was thrown.
            ADD_FAILURE() << testing::PrintToString(folder) << " passed";
        } catch (const std::system_error& error) {
            EXPECT_EQ(error.code().value(), ERROR_INVALID_NAME);
        }
    }
}

struct Sid {
    // If the conversion fails, value stays null, and LocalFree accepts null in the destructor.
    explicit Sid(const wchar_t* text) { ::ConvertStringSidToSidW(text, &value); }
    ~Sid() { ::LocalFree(value); }
    PSID value = nullptr;
};

TEST(InPlace, TrustedOwnersAreTheSystemTheAdministratorsAndTheRootsOwner) {
    const Sid system(L"S-1-5-18"), admins(L"S-1-5-32-544"), users(L"S-1-5-32-545"),
        installer(L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464"),
        someone(L"S-1-5-21-1004336348-1177238915-682003330-1001"), wineUser(L"S-1-5-21-0-0-0-1000");
    // System, the administrators and the installer are trusted whatever owns the root; another
    // user and the users group are not, even under an administrators-owned root, and a null owner
    // never is.
    EXPECT_TRUE(cv::trusted_owner(system.value, system.value));
    EXPECT_TRUE(cv::trusted_owner(admins.value, system.value));
    EXPECT_TRUE(cv::trusted_owner(installer.value, system.value));
    EXPECT_FALSE(cv::trusted_owner(someone.value, system.value));
    EXPECT_FALSE(cv::trusted_owner(users.value, admins.value));
    EXPECT_FALSE(cv::trusted_owner(nullptr, system.value));
    // Where every file is the same user's (Wine), the root's owner owns the folders too.
    EXPECT_TRUE(cv::trusted_owner(wineUser.value, wineUser.value));
    EXPECT_FALSE(cv::trusted_owner(wineUser.value, nullptr));
}

using test::ErrorOf;

TEST(InPlace, PlainFilesAndFoldersOpenAndAFileOfTwoNamesIsRefused) {
    test::ScratchFolder scratch;
    const std::wstring file = scratch.File(L"a\\data.vlb", "data");
    EXPECT_TRUE(cv::open_in_place(file, FILE_READ_ATTRIBUTES));
    EXPECT_TRUE(cv::open_in_place(scratch / L"a", READ_CONTROL));
    // open_in_place takes a disposition as well, so CREATE_NEW on an existing name fails with
    // ERROR_FILE_EXISTS.
    const cv::unique_file created = cv::open_in_place(scratch / L"a\\new.vlb", GENERIC_WRITE, CREATE_NEW);
    EXPECT_TRUE(created);
    EXPECT_EQ(ErrorOf([&] { cv::open_in_place(scratch / L"a\\new.vlb", GENERIC_WRITE, CREATE_NEW); }),
              static_cast<DWORD>(ERROR_FILE_EXISTS));
    EXPECT_EQ(ErrorOf([&] { cv::open_in_place(scratch / L"a\\missing.vlb", FILE_READ_ATTRIBUTES); }),
              static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

    const std::wstring second = scratch / L"second.vlb";
    ASSERT_TRUE(::CreateHardLinkW(second.c_str(), file.c_str(), nullptr));
    // Once the file has a second name, even opening it for its attributes is refused with
    // error_reparse_point_encountered.
    EXPECT_EQ(ErrorOf([&] { cv::open_in_place(file, FILE_READ_ATTRIBUTES); }), cv::error_reparse_point_encountered);
}

// Whether a folder open without delete sharing refuses to be renamed (Windows does; Wine 8
// renames it all the same).
bool OpenFoldersStayInPlace() {
    test::ScratchFolder probe;
    const std::wstring folder = probe.Folder(L"probe");
    // Opening without FILE_SHARE_DELETE is what makes Windows refuse to rename the folder.
    const cv::unique_file open(::CreateFileW(folder.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                             nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    // True only if the folder opened and the rename then failed.
    return open && !::MoveFileW(folder.c_str(), (probe / L"moved").c_str());
}

TEST(InPlace, AMissingFolderEndsTheWalkAndHeldFoldersCannotBeRenamed) {
    test::ScratchFolder scratch;
    scratch.Folder(L"Corvenna\\Veltrano 7");
    // complete holds when every folder from the root down to the target exists, including when the
    // target is the root itself.
    EXPECT_TRUE(cv::held_path(scratch.path(), scratch / L"Corvenna\\Veltrano 7", true).complete());
    EXPECT_TRUE(cv::held_path(scratch.path(), scratch.path(), true).complete());
    // More is missing, so the walk ends there and reports incomplete without throwing.
    const cv::held_path held(scratch.path(), scratch / L"Corvenna\\Veltrano 7\\More", true);
    EXPECT_FALSE(held.complete());
    if (!OpenFoldersStayInPlace()) {
        GTEST_SKIP() << "Wine renames a folder that is open without delete sharing, so holding cannot be shown";
    }
    // While held holds Veltrano 7 and Corvenna open, neither of them can be renamed.
    EXPECT_FALSE(::MoveFileW((scratch / L"Corvenna\\Veltrano 7").c_str(), (scratch / L"moved").c_str()));
    EXPECT_FALSE(::MoveFileW((scratch / L"Corvenna").c_str(), (scratch / L"moved").c_str()));
}

// Wine 8 shows a Unix link to a folder as a reparse point, not one to a file; a file's link is
// judged by its final path (the Judge table).
TEST(InPlace, FolderLinksAreRefusedWhereverTheyStand) {
    test::ScratchFolder scratch, victim;
    victim.File(L"victim.txt", "victim");
    scratch.Folder(L"Corvenna");
    test::PlantLink(scratch / L"Corvenna\\Veltrano 7", victim.path());
    const auto refused = [](const std::function<void()>& action) {
        return ErrorOf(action) == cv::error_reparse_point_encountered;
    };
    // The link is refused even when the target lies beyond it, and when the link itself is opened
    // directly.
    EXPECT_TRUE(refused([&] { cv::held_path(scratch.path(), scratch / L"Corvenna\\Veltrano 7\\More", false); }));
    EXPECT_TRUE(refused([&] { cv::open_in_place(scratch / L"Corvenna\\Veltrano 7", READ_CONTROL); }));
    // A path that stops before the link is still walked to completion.
    EXPECT_TRUE(cv::held_path(scratch.path(), scratch / L"Corvenna", false).complete());
    test::RemoveLink(scratch / L"Corvenna\\Veltrano 7");
}

}  // namespace
