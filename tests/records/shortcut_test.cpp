// Shortcuts: real links in the program group and on the desktop, their records and their undo.
// Changes the Start menu and the desktop: runs in a prefix of its own.
#include <gtest/gtest.h>

#include <shlobj.h>

#include <boost/filesystem/operations.hpp>

#include "records/shortcut.h"
#include "records/uninstall_log.h"
#include "tests/common/scratch_folder.h"
#include "tests/common/shell_folder.h"
#include "tests/common/shell_link.h"
#include "tests/common/veltrano_record.h"
#include "tests/records/records_test_util.h"

namespace {

using namespace records_test;
using test::LinkContent;
using test::ReadLink;
using test::ShellFolder;

// SetUp fixes the paths: the group under the all-users Programs folder, the all-users desktop, and
// three targets in the scratch folder. TearDown removes the maker's group folder and the desktop
// link, so each test starts without them.
class Shortcuts : public ::testing::Test {
protected:
    void SetUp() override {
        // The group lies two folders deep. Both folders are created for it, so both are recorded
        // as Folder entries, the parent first.
        makerGroup = ShellFolder(CSIDL_COMMON_PROGRAMS) + L"\\Corvenna";
        group = makerGroup + L"\\Veltrano 7";
        desktop = ShellFolder(CSIDL_COMMON_DESKTOPDIRECTORY);
        program = scratch.File(L"Program\\Veltrano.exe");
        uninstaller = scratch.File(L"Program\\Uninstall.exe");
        oldProgram = scratch.File(L"Old\\Veltrano.exe");
    }
    // Runs even after a failed assertion, so links from an aborted test do not leak into the next
    // one.
    void TearDown() override {
        boost::system::error_code error;
        // The error_code overload keeps a missing or locked folder from throwing out of TearDown.
        boost::filesystem::remove_all(makerGroup, error);
        ::DeleteFileW((desktop + L"\\Veltrano 7.04d.lnk").c_str());
    }

    // The shortcut step's three links, each made and recorded as the step makes it.
    void MakeAll(CUninstallLog& log, const std::wstring& groupFolder) {
        // The order here is the order of the log entries that the tests check, and the desktop
        // link comes last.
        MakeRecordedShortcut(log, EntryKind::MenuShortcut, groupFolder, program, L"Veltrano 7.04d");
        MakeRecordedShortcut(log, EntryKind::UninstallShortcut, groupFolder, uninstaller, L"Uninstall Veltrano");
        MakeRecordedShortcut(log, EntryKind::DesktopShortcut, desktop, program, L"Veltrano 7.04d");
    }
    // An earlier installation's program-group link, as its log recorded it.
    std::wstring EarlierMenuLink(CUninstallLog& log) {
        ::SHCreateDirectoryExW(nullptr, group.c_str(), nullptr);
        std::wstring link;
        // CreateShortcut hands back the full path of the link it made through its last argument.
        EXPECT_TRUE(CreateShortcut(oldProgram, group, std::wstring(L"Veltrano 7.04c"), &link));
        // The link is put into the earlier entries, not into this run's entries, so the new link
        // of the same kind and name is treated as replacing it.
        log.earlierEntries.push_back(Entry(EntryKind::MenuShortcut, link));
        return link;
    }

    test::ScratchFolder scratch;
    // Declared after scratch, so scratch already exists when this initializer runs.
    const std::wstring staging = scratch.Folder(L"Staging");
    std::wstring makerGroup, group, desktop, program, uninstaller, oldProgram;
};

TEST_F(Shortcuts, ThreeLinksAreMadeAndRecorded) {
    ASSERT_FALSE(Exists(makerGroup));
    CUninstallLog log(test::VeltranoRecord());
    log.stagingFolder = cv::held_folder(staging);
    log.undoRoots = {scratch.path(), ShellFolder(CSIDL_COMMON_PROGRAMS), desktop};
    MakeAll(log, group);

    std::vector<std::pair<EntryKind, std::wstring>> recorded;
    // Kind and path are copied into pairs so that a mismatch prints the whole list at once.
    for (const UninstallLogEntry& entry : log.entries) recorded.emplace_back(entry.kind, entry.path);
    const std::vector<std::pair<EntryKind, std::wstring>> expected{
        {EntryKind::Folder, makerGroup},
        {EntryKind::Folder, group},
        {EntryKind::MenuShortcut, group + L"\\Veltrano 7.04d.lnk"},
        {EntryKind::UninstallShortcut, group + L"\\Uninstall Veltrano.lnk"},
        {EntryKind::DesktopShortcut, desktop + L"\\Veltrano 7.04d.lnk"},
    };
    EXPECT_EQ(recorded, expected);
    for (const UninstallLogEntry& entry : log.entries) {
        // Every entry, folders included, is recorded as succeeded with subtype -1.
        EXPECT_TRUE(entry.flag);
        EXPECT_EQ(entry.subtype, -1);
    }
    const struct {
        std::wstring link, target;
    } links[] = {{expected[2].second, program}, {expected[3].second, uninstaller}, {expected[4].second, program}};
    for (const auto& link : links) {
        const std::optional<LinkContent> content = ReadLink(link.link);
        ASSERT_TRUE(content) << "not a readable link: " << testing::PrintToString(link.link);
        EXPECT_TRUE(boost::filesystem::equivalent(content->target, link.target));
        // Both targets lie in Program, and each link's working folder is its target's folder.
        EXPECT_TRUE(boost::filesystem::equivalent(content->workingFolder, scratch / L"Program"));
    }

    log.Rollback();
    for (const auto& link : links) EXPECT_FALSE(Exists(link.link));
    // The created folders are undone along with the links, from the innermost group up to the
    // maker's folder.
    EXPECT_FALSE(Exists(makerGroup)) << "the created group folders go with their links";
}

TEST_F(Shortcuts, UnwritableGroupFolderFailsOnlyTheGroupLinks) {
    // A file at the group path makes creating the group folder fail, while the desktop keeps
    // working.
    const std::wstring blocked = scratch.File(L"Group");  // a file where the folder should be
    CUninstallLog log(test::VeltranoRecord());
    log.stagingFolder = cv::held_folder(staging);
    log.undoRoots = {scratch.path(), ShellFolder(CSIDL_COMMON_PROGRAMS), desktop};
    MakeAll(log, blocked);
    // Three entries and no Folder entry: no folder could be made, yet each failed link keeps its
    // place.
    ASSERT_EQ(log.entries.size(), 3u);
    auto entry = log.entries.begin();
    for (const EntryKind kind : {EntryKind::MenuShortcut, EntryKind::UninstallShortcut}) {
        EXPECT_EQ(entry->kind, kind);
        EXPECT_FALSE(entry->flag);
        // A failed link is recorded with a false flag and an empty path.
        EXPECT_EQ(entry->path, L"");
        ++entry;
    }
    EXPECT_TRUE(entry->flag);
    EXPECT_TRUE(ReadLink(entry->path));

    ASSERT_TRUE(log.Commit(scratch / L"Uninstall.ulog", scratch / L"Program", blocked));
    const std::vector<std::wstring> lines = LogLines(scratch / L"Uninstall.ulog");
    // The six header lines, then one line per entry. The first field counts the entries from 0,
    // the third is the flag, and the failed links end with an empty path.
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[6], L"0000:02ff:0 -- ");
    EXPECT_EQ(lines[7], L"0001:03ff:0 -- ");
    EXPECT_EQ(lines[8], L"0002:04ff:1 -- " + desktop + L"\\Veltrano 7.04d.lnk");
}

TEST_F(Shortcuts, UpdateReplacesTheEarlierLink) {
    CUninstallLog log(test::VeltranoRecord());
    log.stagingFolder = cv::held_folder(staging);
    log.undoRoots = {scratch.path(), ShellFolder(CSIDL_COMMON_PROGRAMS), desktop};
    const std::wstring earlier = EarlierMenuLink(log);
    MakeRecordedShortcut(log, EntryKind::MenuShortcut, group, program, L"Veltrano 7.04d");
    // The new entry's backupPath names where the earlier link was staged.
    const std::wstring staged = log.entries.back().backupPath;
    ASSERT_FALSE(staged.empty());
    EXPECT_FALSE(Exists(earlier)) << "moved aside when the new link was announced";
    ASSERT_TRUE(log.Commit(scratch / L"Uninstall.ulog", scratch / L"Program", group));
    // Commit deletes the staged copy, and the earlier link is not written to the new log: 6 header
    // lines plus 1 entry make 7.
    EXPECT_FALSE(Exists(staged));
    EXPECT_FALSE(Exists(earlier));
    EXPECT_TRUE(Exists(group + L"\\Veltrano 7.04d.lnk"));
    const std::vector<std::wstring> lines = LogLines(scratch / L"Uninstall.ulog");
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[6], L"0000:02ff:1 -- " + group + L"\\Veltrano 7.04d.lnk");
}

// The earlier installation's log names its link: under any other name the earlier
// uninstaller would never find it.
TEST_F(Shortcuts, RolledBackUpdatePutsTheEarlierLinkBackUnderItsOwnName) {
    CUninstallLog log(test::VeltranoRecord());
    log.stagingFolder = cv::held_folder(staging);
    log.undoRoots = {scratch.path(), ShellFolder(CSIDL_COMMON_PROGRAMS), desktop};
    const std::wstring earlier = EarlierMenuLink(log);
    MakeRecordedShortcut(log, EntryKind::MenuShortcut, group, program, L"Veltrano 7.04d");
    // Rollback deletes the new link and moves the staged link back to the path its own log names.
    log.Rollback();
    const std::optional<LinkContent> content = ReadLink(earlier);
    ASSERT_TRUE(content);
    EXPECT_TRUE(boost::filesystem::equivalent(content->target, oldProgram));
    EXPECT_FALSE(Exists(group + L"\\Veltrano 7.04d.lnk"));
}

// Without a new link the staged earlier one would have nowhere to go: it goes back to its own path.
TEST_F(Shortcuts, EarlierLinkReturnsWhenItsReplacementFailed) {
    CUninstallLog log(test::VeltranoRecord());
    log.stagingFolder = cv::held_folder(staging);
    log.undoRoots = {scratch.path(), ShellFolder(CSIDL_COMMON_PROGRAMS), desktop};
    const std::wstring earlier = EarlierMenuLink(log);
    // A folder in the way of the new link makes its creation fail.
    ASSERT_TRUE(::CreateDirectoryW((group + L"\\Veltrano 7.04d.lnk").c_str(), nullptr));
    MakeRecordedShortcut(log, EntryKind::MenuShortcut, group, program, L"Veltrano 7.04d");
    // The failed entry still holds the staged earlier link, which is why it is already gone from
    // its path here.
    ASSERT_FALSE(log.entries.back().flag);
    ASSERT_FALSE(Exists(earlier));
    log.Rollback();
    const std::optional<LinkContent> content = ReadLink(earlier);
    ASSERT_TRUE(content) << "the earlier link is back at its own path";
    EXPECT_TRUE(boost::filesystem::equivalent(content->target, oldProgram));
}

TEST_F(Shortcuts, LinkNameDefaultsToTheTargetsBaseName) {
    const std::wstring folder = scratch.Folder(L"Links");
    // With no name, the link takes the target's base name, Veltrano.lnk. A null out pointer is
    // allowed.
    EXPECT_TRUE(CreateShortcut(program, folder, std::nullopt, nullptr));
    EXPECT_TRUE(ReadLink(folder + L"\\Veltrano.lnk"));
    std::wstring out = L"untouched";
    // A folder that does not exist fails, and the out string keeps its old value.
    EXPECT_FALSE(CreateShortcut(program, folder + L"\\Missing", std::nullopt, &out));
    EXPECT_EQ(out, L"untouched");
    // A 300-character name makes the link path longer than MAX_PATH, so it is refused.
    EXPECT_FALSE(CreateShortcut(program, folder, std::wstring(300, L'n'), &out)) << "beyond MAX_PATH";
}

}  // namespace
