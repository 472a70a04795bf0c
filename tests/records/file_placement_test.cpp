// File placement: the folder walk, staging into the temporary folder, and the undo of files.
#include <gtest/gtest.h>

#include <shlobj.h>
#include <shlwapi.h>

#include <algorithm>
#include <system_error>
#include <vector>

#include "records/temp_staging.h"
#include "support/handles.h"
#include "records/uninstall_log.h"
#include "tests/common/scratch_folder.h"
#include "tests/common/veltrano_record.h"
#include "tests/records/records_test_util.h"

namespace {

using namespace records_test;

// Tests how CUninstallLog places files. AddFolders creates and records missing folders. AddFile
// records a file, first moving an existing one aside into the staging folder, or copying it when
// it is kept. CompleteLast completes the last entry, and then Rollback undoes the entries or
// Commit finalises them and removes what was staged. Most tests give the log a held staging folder
// and the scratch folder as its undo root before adding anything; without a staging folder,
// AddFile of an existing file throws. StashToTemp is tested directly for the names it picks and
// the length limit on the staging folder.
class FilePlacement : public ::testing::Test {
protected:
    test::ScratchFolder scratch;
    // The installation's private temporary folder, where backups are staged.
    const std::wstring staging = scratch.Folder(L"Staging");
};

TEST_F(FilePlacement, MissingFoldersAreCreatedAndRecordedBeforeTheFile) {
    const std::wstring a = scratch.Folder(L"A");
    CUninstallLog log(test::VeltranoRecord());
    // Both fields are set before the first AddFile, as in the other tests that build a log here.
    log.stagingFolder = cv::held_folder(staging);
    log.undoRoots = {scratch.path()};
    // B does not exist yet, so the walk creates it and records a Folder entry ahead of the File
    // entry. Unlike the walk alone in FolderWalkEdges, this leaves pending set.
    log.AddFile(a + L"\\B\\f.dat", 3, false);
    EXPECT_TRUE(log.pending);
    ASSERT_EQ(log.entries.size(), 2u);
    EXPECT_EQ(log.entries.front().kind, EntryKind::Folder);
    EXPECT_EQ(log.entries.front().path, a + L"\\B");
    EXPECT_TRUE(log.entries.front().flag);
    EXPECT_EQ(log.entries.back().kind, EntryKind::File);
    EXPECT_EQ(log.entries.back().path, a + L"\\B\\f.dat");
    // The file entry keeps the subtype passed in, and its backupPath stays empty because there was
    // no earlier file to move aside.
    EXPECT_EQ(log.entries.back().subtype, 3);
    EXPECT_FALSE(log.entries.back().flag);
    EXPECT_EQ(log.entries.back().backupPath, L"");
    EXPECT_TRUE(::PathIsDirectoryW((a + L"\\B").c_str()));

    // A second log over the same tree: B exists now, so nothing is created and only the file is
    // recorded.
    CUninstallLog present(test::VeltranoRecord());

    present.stagingFolder = cv::held_folder(staging);
    present.undoRoots = {scratch.path()};
    present.AddFile(a + L"\\B\\g.dat", 0, false);
    ASSERT_EQ(present.entries.size(), 1u) << "every folder exists: only the file";
}

TEST_F(FilePlacement, FolderWalkEdges) {
    CUninstallLog log(test::VeltranoRecord());
    log.stagingFolder = cv::held_folder(staging);
    log.undoRoots = {scratch.path()};
    log.AddFolders(scratch / L"X\\Y\\");
    ASSERT_EQ(log.entries.size(), 2u);
    EXPECT_EQ(log.entries.front().path, scratch / L"X");
    EXPECT_EQ(log.entries.back().path, scratch / L"X\\Y\\") << "the trailing separator stays";
    EXPECT_FALSE(log.pending);

    CUninstallLog root(test::VeltranoRecord());

    root.stagingFolder = cv::held_folder(staging);
    root.undoRoots = {scratch.path()};
    // A drive root, with or without its separator, has no folder to create, so nothing is
    // recorded.
    root.AddFolders(L"C:\\");
    root.AddFolders(L"C:");
    EXPECT_TRUE(root.entries.empty());
}

TEST_F(FilePlacement, FailingFolderStopsTheWalk) {
    // '|' is refused in a Windows file name, so B|C cannot be created; the assert checks that
    // precondition before the walk relies on it.
    const std::wstring bad = scratch / L"A\\B|C";
    ASSERT_FALSE(::CreateDirectoryW(bad.c_str(), nullptr)) << "the second folder's name must be refused";
    CUninstallLog log(test::VeltranoRecord());
    log.stagingFolder = cv::held_folder(staging);
    log.undoRoots = {scratch.path()};
    // The walk records A, fails on B|C and never reaches D, so one entry remains and D does not
    // exist.
    log.AddFolders(scratch / L"A\\B|C\\D");
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries.front().path, scratch / L"A");
    EXPECT_FALSE(Exists(scratch / L"A\\B|C\\D"));
}

TEST_F(FilePlacement, RollbackRemovesPlacedFilesAndTheirEmptyFolders) {
    CUninstallLog log(test::VeltranoRecord());
    log.stagingFolder = cv::held_folder(staging);
    log.undoRoots = {scratch.path()};
    const std::wstring file = scratch / L"New\\Sub\\f.dat";
    // The five entries are New, New\Sub, f.dat, Shared and g.dat, because both AddFile calls
    // create their missing folders.
    log.AddFile(file, 1, false);
    WriteBytes(file, "new");
    log.CompleteLast(true);
    const std::wstring kept = scratch / L"Shared\\g.dat";
    log.AddFile(kept, 1, false);
    WriteBytes(kept, "new");
    log.CompleteLast(true);
    // foreign.txt is created after Shared was recorded as a created folder, so Shared is not empty
    // at rollback and has to stay, while New and New\Sub go.
    const std::wstring foreign = scratch.File(L"Shared\\foreign.txt");
    ASSERT_EQ(log.entries.size(), 5u);

    log.Rollback();
    EXPECT_TRUE(log.entries.empty());
    EXPECT_FALSE(Exists(file));
    EXPECT_FALSE(Exists(scratch / L"New"));
    EXPECT_FALSE(Exists(kept));
    EXPECT_TRUE(Exists(foreign));
    EXPECT_TRUE(Exists(scratch / L"Shared")) << "a folder holding another file stays";
}

// A step of the rollback that fails (a placed file that another program holds open) keeps
// neither the newer nor the older changes from being undone.
TEST_F(FilePlacement, RollbackGoesOnPastAFileThatCannotBeRemoved) {
    CUninstallLog log(test::VeltranoRecord());
    log.stagingFolder = cv::held_folder(staging);
    log.undoRoots = {scratch.path()};
    std::vector<std::wstring> files;
    for (const wchar_t* name : {L"a.dat", L"b.dat", L"c.dat"}) {
        files.push_back(scratch / (std::wstring(L"New\\") + name));
        log.AddFile(files.back(), 1, false);
        WriteBytes(files.back(), "new");
        log.CompleteLast(true);
    }
    {
        // Opened without FILE_SHARE_DELETE, so deleting b.dat fails while this handle lives.
        // Rollback runs inside the scope, before the handle is closed.
        const cv::unique_file held(::CreateFileW(files[1].c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                                 OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(held);
        log.Rollback();
    }
    // The log is emptied even though one step failed, and the files recorded before and after the
    // held one are both removed.
    EXPECT_TRUE(log.entries.empty());
    EXPECT_FALSE(Exists(files[0]));
    EXPECT_TRUE(Exists(files[1])) << "held open: it cannot go";
    EXPECT_FALSE(Exists(files[2]));
}

TEST_F(FilePlacement, ReadOnlyEarlierFileComesBackReadOnly) {
    // The earlier file is read-only before AddFile, so the move aside has to work despite that
    // attribute.
    const std::wstring file = scratch.File(L"V\\Veltrano.exe", "earlier");
    ::SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY);
    CUninstallLog log(test::VeltranoRecord());
    log.stagingFolder = cv::held_folder(staging);
    log.undoRoots = {scratch.path()};
    log.AddFile(file, 1, false);
    ASSERT_EQ(log.entries.size(), 1u);
    const std::wstring backup = log.entries.back().backupPath;
    ASSERT_FALSE(backup.empty());
    // rfind(prefix, 0) == 0 is a starts-with test: the backup's name begins with the staging
    // folder followed by \cv.
    EXPECT_EQ(backup.rfind(staging + L"\\cv", 0), 0u) << "a cv file in the private temporary folder";
    EXPECT_FALSE(Exists(file)) << "moved, not copied";
    EXPECT_EQ(ReadBytes(backup), "earlier");
    EXPECT_TRUE(Attributes(backup) & FILE_ATTRIBUTE_READONLY);

    WriteBytes(file, "new");
    ::SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY);
    log.CompleteLast(true);
    log.Rollback();
    EXPECT_EQ(ReadBytes(file), "earlier");
    EXPECT_TRUE(Attributes(file) & FILE_ATTRIBUTE_READONLY);
    // The restore moves the backup back into place, so no copy is left in staging.
    EXPECT_FALSE(Exists(backup));
}

TEST_F(FilePlacement, CommitDeletesTheStagedEarlierFile) {
    const std::wstring file = scratch.File(L"V\\Veltrano.exe", "earlier");
    ::SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY);
    CUninstallLog log(test::VeltranoRecord());
    log.stagingFolder = cv::held_folder(staging);
    log.undoRoots = {scratch.path()};
    log.AddFile(file, 1, false);
    const std::wstring backup = log.entries.back().backupPath;
    ASSERT_TRUE(Exists(backup));
    WriteBytes(file, "new");
    log.CompleteLast(true);
    // After a successful Commit the staged backup is deleted and the entry's backupPath is
    // cleared, while the new content stays.
    ASSERT_TRUE(log.Commit(scratch / L"Uninstall.ulog", scratch.path(), L""));
    EXPECT_FALSE(Exists(backup));
    EXPECT_EQ(log.entries.back().backupPath, L"");
    EXPECT_EQ(ReadBytes(file), "new");
}

TEST_F(FilePlacement, KeptDataFileIsCopiedAndRestoredFromItsCopy) {
    const std::wstring data = scratch.File(L"Data\\materials.dat", "user's");
    CUninstallLog log(test::VeltranoRecord());
    log.stagingFolder = cv::held_folder(staging);
    log.undoRoots = {scratch.path()};
    // With true, the data file stays where it is and the entry's backupPath names a copy of it,
    // both present after CompleteLast.
    log.AddFile(data, 3, true);
    log.CompleteLast(true);
    const std::wstring copy = log.entries.back().backupPath;
    ASSERT_FALSE(copy.empty());
    EXPECT_EQ(ReadBytes(data), "user's") << "left in place";
    EXPECT_EQ(ReadBytes(copy), "user's");

    // Changing the file after the copy was taken shows that Rollback restores from the copy
    // instead of leaving the current content.
    WriteBytes(data, "changed after staging");
    log.Rollback();
    EXPECT_EQ(ReadBytes(data), "user's");
    EXPECT_FALSE(Exists(copy));

    // A fresh log over the same file: Commit deletes its copy and leaves the data file as it is.
    CUninstallLog committed(test::VeltranoRecord());

    committed.stagingFolder = cv::held_folder(staging);
    committed.undoRoots = {scratch.path()};
    committed.AddFile(data, 3, true);
    committed.CompleteLast(true);
    const std::wstring second = committed.entries.back().backupPath;
    ASSERT_TRUE(Exists(second));
    ASSERT_TRUE(committed.Commit(scratch / L"Uninstall.ulog", scratch.path(), L""));
    EXPECT_FALSE(Exists(second));
    EXPECT_EQ(ReadBytes(data), "user's");
}

// The user's file was never written by this installation: a rollback leaves it, whether
// its copy could be taken (the copy goes) or not (a full or unusable temporary folder).
TEST_F(FilePlacement, KeptFileSurvivesTheRollbackWithOrWithoutItsCopy) {
    const std::wstring data = scratch.File(L"Data\\materials.dat", "user's");
    {
        CUninstallLog log(test::VeltranoRecord());
        log.stagingFolder = cv::held_folder(staging);
        log.undoRoots = {scratch.path()};
        log.AddKeptFile(data, 3);
        const std::wstring copy = log.entries.back().backupPath;
        ASSERT_FALSE(copy.empty());
        // A kept file's entry carries flag set, as checked here.
        EXPECT_TRUE(log.entries.back().flag);
        log.Rollback();
        EXPECT_EQ(ReadBytes(data), "user's");
        EXPECT_FALSE(Exists(copy));
    }
    CUninstallLog log(test::VeltranoRecord());
    // A staging folder one character over the limit that TemporaryFolderOf246CharactersIsTheLimit
    // pins, so no copy can be named there. AddKeptFile then records the entry with an empty
    // backupPath instead of throwing.
    log.stagingFolder = cv::held_folder(FolderOfLength(scratch, 247, L'k'));
    log.undoRoots = {scratch.path()};
    log.AddKeptFile(data, 3);
    ASSERT_EQ(log.entries.back().backupPath, L"") << "the copy cannot be taken";
    log.Rollback();
    EXPECT_EQ(ReadBytes(data), "user's");
}

// An earlier file that cannot be moved aside is never written over without its backup: it
// fails before anything is recorded for it, and keeps its content and attributes.
TEST_F(FilePlacement, FileInUseFailsUnrecordedAndKeepsItsAttributes) {
    const std::wstring file = scratch.File(L"V\\busy.dll", "in use");
    ::SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY);
    // This handle does not share delete access, so moving the file aside fails with
    // ERROR_SHARING_VIOLATION, the code the catch expects.
    const cv::unique_file open(::CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(open);
    CUninstallLog log(test::VeltranoRecord());
    log.stagingFolder = cv::held_folder(staging);
    log.undoRoots = {scratch.path()};
    // A first file, placed and completed, shows that the failing AddFile leaves the earlier entry
    // alone and adds nothing after it.
    log.AddFile(scratch / L"V\\placed.dll", 0, false);
    log.CompleteLast(true);
    try {
        log.AddFile(file, 1, false);
        ADD_FAILURE() << "an earlier file that cannot be moved aside must fail";
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code(), std::error_code(ERROR_SHARING_VIOLATION, std::system_category()));
    }
    ASSERT_EQ(log.entries.size(), 1u) << "nothing recorded for the failed file";
    EXPECT_FALSE(log.pending);
    EXPECT_EQ(ReadBytes(file), "in use");
    // The read-only attribute set before the attempt must still be there after the failure.
    EXPECT_TRUE(Attributes(file) & FILE_ATTRIBUTE_READONLY) << "its attributes are given back";
    log.Rollback();
    EXPECT_EQ(ReadBytes(file), "in use") << "the rollback leaves it";

    // No stagingFolder is set: AddFile of an existing file throws, while AddKeptFile still records
    // the kept file, without a copy.
    CUninstallLog unstaged(test::VeltranoRecord());
    EXPECT_THROW(unstaged.AddFile(file, 1, false), std::system_error) << "no private folder to stage in";
    unstaged.AddKeptFile(file, 3);
    EXPECT_EQ(unstaged.entries.back().backupPath, L"") << "a kept file goes on without its copy";
}

TEST_F(FilePlacement, StashToTempWithoutSourceGivesAFreeName) {
    // With no source, StashToTemp only picks an unused name of the form cv...tmp in the staging
    // folder and creates nothing. A missing source, or no held folder, gives an empty string.
    const std::wstring name = StashToTemp(cv::held_folder(staging), std::nullopt, false);
    ASSERT_FALSE(name.empty());
    EXPECT_EQ(name.rfind(staging + L"\\cv", 0), 0u);
    EXPECT_EQ(name.substr(name.size() - 4), L".tmp");
    EXPECT_FALSE(Exists(name));
    EXPECT_EQ(StashToTemp(cv::held_folder(staging), scratch / L"missing.dat", false), L"");
    EXPECT_EQ(StashToTemp(cv::held_folder(), std::nullopt, false), L"") << "no private folder";
}

TEST_F(FilePlacement, TemporaryFolderOf246CharactersIsTheLimit) {
    const std::wstring fits = FolderOfLength(scratch, 246, L'a');
    const std::wstring over = FolderOfLength(scratch, 247, L'b');
    // Pins the two folders one character apart, 246 and 247 once one is added to their sizes, so
    // the boundary is shown exactly.
    ASSERT_EQ(fits.size() + 1, 246u);
    ASSERT_EQ(over.size() + 1, 247u);
    ASSERT_TRUE(::PathIsDirectoryW(fits.c_str()));
    ASSERT_TRUE(::PathIsDirectoryW(over.c_str()));
    const std::wstring source = scratch.File(L"s.dat", "s");
    const std::wstring name = StashToTemp(cv::held_folder(fits), std::nullopt, false);
    EXPECT_EQ(name.rfind(fits + L"\\cv", 0), 0u);
    // At the limit a real source is staged as well, and the staged file holds the source's bytes.
    const std::wstring staged = StashToTemp(cv::held_folder(fits), source, true, {scratch.path()});
    EXPECT_EQ(ReadBytes(staged), "s");

    EXPECT_EQ(StashToTemp(cv::held_folder(over), std::nullopt, false), L"");
    // One character more, and both the bare name and staging the source give an empty string,
    // while the source is left where it was.
    EXPECT_EQ(StashToTemp(cv::held_folder(over), source, false, {scratch.path()}), L"");
    EXPECT_EQ(ReadBytes(source), "s") << "nothing staged, nothing moved";

    CUninstallLog log(test::VeltranoRecord());
    log.stagingFolder = cv::held_folder(over);
    log.undoRoots = {scratch.path()};
    // Inside a log the same limit makes AddFile of an existing file throw, before any entry is
    // recorded and without touching the file.
    EXPECT_THROW(log.AddFile(source, 1, false), std::system_error);
    EXPECT_TRUE(log.entries.empty());
    EXPECT_EQ(ReadBytes(source), "s");
}

}  // namespace
