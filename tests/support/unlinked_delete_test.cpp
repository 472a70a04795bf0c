// Deleting without following a link: deletions of real files, folders and planted links.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "support/final_path.h"
#include "support/handles.h"
#include "support/unlinked_delete.h"
#include "tests/common/planted_link.h"
#include "tests/common/scratch_folder.h"

namespace {

// The steps depend on one another. Until sub is emptied, deleting it as a folder fails with
// ERROR_DIR_NOT_EMPTY. Asking for the file as a folder gives ERROR_DIRECTORY, and asking for the
// folder as a file gives ERROR_ACCESS_DENIED. The read-only file is still deleted, and deleting it
// again, or a path under a missing folder, gives not-found. Once sub is empty, it and then the
// root itself can go. A path outside the root gives ERROR_BAD_PATHNAME.
TEST(UnlinkedDelete, FilesAndFolders) {
    const test::ScratchFolder scratch;
    const std::wstring file = scratch.File(L"data\\sub\\file.txt");
    ASSERT_TRUE(::SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(cv::delete_unlinked(scratch / L"data", scratch / L"data\\sub", true), DWORD(ERROR_DIR_NOT_EMPTY));
    EXPECT_EQ(cv::delete_unlinked(scratch / L"data", file, true), DWORD(ERROR_DIRECTORY));
    EXPECT_EQ(cv::delete_unlinked(scratch / L"data", scratch / L"data\\sub", false), DWORD(ERROR_ACCESS_DENIED));
    EXPECT_EQ(cv::delete_unlinked(scratch / L"data", file, false), DWORD(ERROR_SUCCESS));
    EXPECT_EQ(::GetFileAttributesW(file.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(cv::delete_unlinked(scratch / L"data", file, false), DWORD(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(cv::delete_unlinked(scratch / L"data", scratch / L"data\\gone\\file.txt", false),
              DWORD(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(cv::delete_unlinked(scratch / L"data", scratch / L"data\\sub", true), DWORD(ERROR_SUCCESS));
    EXPECT_EQ(cv::delete_unlinked(scratch / L"data", scratch / L"data", true), DWORD(ERROR_SUCCESS));
    EXPECT_EQ(::GetFileAttributesW((scratch / L"data").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(cv::delete_unlinked(scratch / L"data", scratch / L"other", false), DWORD(ERROR_BAD_PATHNAME));
}

// A path whose existence cannot be told is not taken for gone.
TEST(UnlinkedDelete, UnreadablePathIsNoAbsence) {
    const test::ScratchFolder scratch;
    // A quote character cannot appear in a Windows file name, so the path's existence cannot be
    // established. The result must be neither success nor not-found.
    const DWORD result = cv::delete_unlinked(scratch.path(), scratch / L"bad\"name", false);
    EXPECT_NE(result, DWORD(ERROR_FILE_NOT_FOUND));
    EXPECT_NE(result, DWORD(ERROR_SUCCESS));
}

// The holder shares only reading, so the delete meets a sharing violation. The read-only attribute
// must then be exactly as it was before the attempt.
TEST(UnlinkedDelete, FileInUseKeepsItsAttributes) {
    const test::ScratchFolder scratch;
    const std::wstring file = scratch.File(L"held.txt");
    ASSERT_TRUE(::SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY));
    const DWORD attributes = ::GetFileAttributesW(file.c_str());
    const cv::unique_file holder(
        ::CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(holder);
    EXPECT_EQ(cv::delete_unlinked(scratch.path(), file, false), DWORD(ERROR_SHARING_VIOLATION));
    EXPECT_EQ(::GetFileAttributesW(file.c_str()), attributes);
}

// A link inside the root points at a folder outside it. A deletion through the link, a deletion of
// the link as a folder, or a deletion under a root that is itself the link must all return
// link_in_the_way, and the target file must survive.
TEST(UnlinkedDelete, LinksAreNeverFollowed) {
    const test::ScratchFolder scratch;
    const std::wstring target = scratch.File(L"target\\wood.png", "not the product's");
    scratch.Folder(L"root");
    test::PlantLink(scratch / L"root\\Textures", scratch / L"target");
    EXPECT_EQ(cv::delete_unlinked(scratch / L"root", scratch / L"root\\Textures\\wood.png", false),
              cv::link_in_the_way);
    EXPECT_EQ(cv::delete_unlinked(scratch / L"root", scratch / L"root\\Textures", true), cv::link_in_the_way);
    // A root that is itself a link is no root to trust.
    EXPECT_EQ(cv::delete_unlinked(scratch / L"root\\Textures", scratch / L"root\\Textures\\wood.png", false),
              cv::link_in_the_way);
    EXPECT_NE(::GetFileAttributesW(target.c_str()), INVALID_FILE_ATTRIBUTES);
    test::RemoveLink(scratch / L"root\\Textures");
}

TEST(UnlinkedDelete, FinalPathOfAHandle) {
    const test::ScratchFolder scratch;
    const std::wstring file = scratch.File(L"Some File.txt");
    const cv::unique_file handle(::CreateFileW(file.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                                               OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(handle);
    const std::wstring path = cv::final_path(handle.get());
    EXPECT_TRUE(cv::is_at_or_below(path, L"\\\\?\\" + scratch.path())) << path;
    EXPECT_TRUE(cv::is_at_or_below(L"\\\\?\\C:\\A\\b", L"\\\\?\\c:\\a\\"));
    EXPECT_TRUE(cv::is_at_or_below(L"\\\\?\\C:\\A", L"\\\\?\\c:\\a"));
    EXPECT_FALSE(cv::is_at_or_below(L"\\\\?\\C:\\AB", L"\\\\?\\C:\\A"));
    EXPECT_FALSE(cv::is_at_or_below(L"\\\\?\\C:", L"\\\\?\\C:\\A"));
}

}  // namespace
