// Private folders: made new, for Administrators and SYSTEM only, never taken over.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "support/handles.h"
#include "support/private_folder.h"
#include "tests/common/file_security.h"
#include "tests/common/planted_link.h"
#include "tests/common/scratch_folder.h"

namespace {

// The descriptor expected on every private folder: owned by Administrators, protected, and with
// full access for Administrators and SYSTEM that flows to files and folders.
constexpr const wchar_t* AdministratorsAndSystem = L"O:BAD:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)";

// The folder's existence is checked first. The test then skips before the descriptor check on file
// systems that keep no access lists.
TEST(PrivateFolder, AdministratorsAndSystemOnly) {
    const test::ScratchFolder scratch;
    const std::wstring folder = scratch / L"private";
    ASSERT_TRUE(cv::create_private_folder(folder));
    EXPECT_EQ(::GetFileAttributesW(folder.c_str()) & FILE_ATTRIBUTE_DIRECTORY, DWORD(FILE_ATTRIBUTE_DIRECTORY));
    if (!test::KeepsAccessLists()) GTEST_SKIP() << test::NoAccessListsKept;
    EXPECT_EQ(test::SecurityText(folder), AdministratorsAndSystem);
}

// An existing folder, an existing file, and a link to a folder are all refused. None of them is
// changed: the folder's descriptor text and the file's non-folder attributes stay as they were.
TEST(PrivateFolder, NothingThatStandsIsTakenOver) {
    const test::ScratchFolder scratch;
    const std::wstring folder = scratch.Folder(L"planted");
    const std::wstring file = scratch.File(L"file");
    const std::wstring before = test::SecurityText(folder);
    EXPECT_FALSE(cv::create_private_folder(folder));
    EXPECT_FALSE(cv::create_private_folder(file));
    test::PlantLink(scratch / L"link", folder);
    EXPECT_FALSE(cv::create_private_folder(scratch / L"link"));
    test::RemoveLink(scratch / L"link");
    EXPECT_EQ(test::SecurityText(folder), before);
    EXPECT_EQ(::GetFileAttributesW(file.c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
}

// Each private_folder makes a new folder below the parent, named with the prefix followed by a
// braced unique part. A trailing backslash on the parent makes no difference, and two instances
// get different names.
TEST(PrivateFolder, FreshNameHeldWhileItLivesAndGoneWhenEmpty) {
    const test::ScratchFolder scratch;
    std::wstring used;
    std::wstring emptied;
    {
        const cv::private_folder first(scratch.path() + L"\\", L"cvu");
        const cv::private_folder second(scratch.path(), L"cvu");
        used = first.path();
        emptied = second.path();
        EXPECT_EQ(used.rfind(scratch / L"cvu{", 0), 0u) << used;
        EXPECT_EQ(used.back(), L'}');
        EXPECT_NE(emptied, used);
        if (test::KeepsAccessLists()) EXPECT_EQ(test::SecurityText(used), AdministratorsAndSystem);
        // Nobody can move it away and put something else under its name.
        EXPECT_FALSE(::MoveFileW(used.c_str(), (scratch / L"moved").c_str()));
        EXPECT_FALSE(::RemoveDirectoryW(used.c_str()));
        // What is put there can be made and removed while it is held.
        const cv::unique_file file(::CreateFileW((used + L"\\file.txt").c_str(), GENERIC_WRITE, 0, nullptr,
                                                 CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        EXPECT_TRUE(file);
        ASSERT_TRUE(::CreateDirectoryW((emptied + L"\\sub").c_str(), nullptr));
        EXPECT_TRUE(::RemoveDirectoryW((emptied + L"\\sub").c_str()));
    }
    // On leaving scope the emptied folder is gone, while the folder still holding file.txt remains
    // along with the file.
    EXPECT_EQ(::GetFileAttributesW(emptied.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(::GetFileAttributesW((used + L"\\file.txt").c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
