// The journal as the next run reads it: what it undoes, what a torn end leaves, what it refuses.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <system_error>
#include <vector>

#include "records/file_placement.h"
#include "records/journal.h"
#include "support/handles.h"
#include "tests/common/file_bytes.h"
#include "tests/common/scratch_folder.h"

namespace {

// Tests the journal that CJournal writes into the staging folder under JournalName and that
// ReadJournal parses, through the fixture's Read. Journals are either written through CJournal or
// planted as UTF-8 text built with JournalLine from header and entry fields. The tests check which
// entries come back, that a last line cut in half is dropped, and that malformed content throws a
// system_error carrying ERROR_INVALID_DATA. They also check how UndoPlacedFile treats a backup
// that the journal names but that may never have been staged.
class Journal : public ::testing::Test {
protected:
    test::ScratchFolder scratch;
    const std::wstring staging = scratch.Folder(L"Staging");
    // The header holds an install folder, an empty second field and a list of roots that includes
    // the staging folder; the roots are compared after the read-back.
    const JournalHeader header{L"C:\\Program Files\\Corvenna\\Veltrano 7", L"", {L"C:\\Program Files", staging}};

    std::wstring JournalPath() const { return staging + L"\\" + JournalName; }

    JournalContents Read() const {
        const cv::unique_file file(::CreateFileW(JournalPath().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                                 OPEN_EXISTING, 0, nullptr));
        return ReadJournal(file.get());
    }

    // A journal of the given lines, as a run that ended would leave it.
    void Plant(const std::vector<std::wstring>& lines) const {
        std::wstring text;
        for (const std::wstring& line : lines) text += line;
        // With -1 the size counts the terminating null, so the buffer is one byte shorter than
        // that size and the planted file holds the text without a trailing zero.
        const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
        std::string bytes(static_cast<std::size_t>(size - 1), '\0');
        ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, bytes.data(), size, nullptr, nullptr);
        test::WriteBytes(JournalPath(), bytes);
    }
};

// A File entry with subtype 3 and an optional backup path, the shape used by every test here.
UninstallLogEntry Placed(const std::wstring& path, const std::wstring& backup = {}) {
    UninstallLogEntry entry;
    entry.kind = EntryKind::File;
    entry.path = path;
    entry.subtype = 3;
    entry.backupPath = backup;
    return entry;
}

TEST_F(Journal, ReadsBackTheLastRecordOfEveryEntryAndTheCommit) {
    {
        // The inner scope ends the CJournal before Read opens the same file again.
        CJournal journal(cv::held_folder(staging), header);
        journal.Record(0, Placed(L"C:\\Program Files\\Corvenna\\Veltrano 7\\a.dat"));
        journal.Record(1, Placed(L"C:\\Program Files\\Corvenna\\Veltrano 7\\b.dat", staging + L"\\cv0001.tmp"));
        UninstallLogEntry key;
        key.kind = EntryKind::ProductPath;
        key.keyExisted = true;
        key.undoData = L"C:\\Program Files\\Corvenna\\Veltrano 7\\Veltrano.exe";
        journal.Record(2, key);
        journal.Record(3, Placed(L"C:\\Program Files\\Corvenna\\Veltrano 7\\c.dat"));
        // Entry 3 is recorded and then dropped, so three entries are expected back, and the
        // written name passed to Commit comes back in read.commit.
        journal.Drop(3);
        journal.Commit(L"C:\\Program Files\\Corvenna\\Veltrano 7\\Uninstall.ulog", L"Uninstall.new");
    }
    const JournalContents read = Read();
    EXPECT_EQ(read.header.installFolder, header.installFolder);
    EXPECT_EQ(read.header.roots, header.roots);
    ASSERT_EQ(read.entries.size(), 3u);
    EXPECT_EQ(read.entries.at(1).path, L"C:\\Program Files\\Corvenna\\Veltrano 7\\b.dat");
    // The backup was recorded as a full staging path but is read back as the bare name cv0001.tmp.
    EXPECT_EQ(read.entries.at(1).backupPath, L"cv0001.tmp") << "a backup is named inside its folder only";
    EXPECT_EQ(read.entries.at(2).kind, EntryKind::ProductPath);
    EXPECT_TRUE(read.entries.at(2).keyExisted);
    EXPECT_EQ(read.entries.at(2).undoData, L"C:\\Program Files\\Corvenna\\Veltrano 7\\Veltrano.exe");
    ASSERT_TRUE(read.commit.has_value());
    EXPECT_EQ(read.commit->writtenName, L"Uninstall.new");
}

TEST_F(Journal, ATornLastRecordIsAChangeNeverMade) {
    const std::wstring first = JournalLine(JournalEntryFields(0, Placed(L"C:\\Program Files\\a.dat")));
    const std::wstring second = JournalLine(JournalEntryFields(1, Placed(L"C:\\Program Files\\b.dat")));
    // The third line is cut in half, as a run stopped during a write would leave it. The reader
    // keeps the first entry and treats the half as a change never made.
    Plant({JournalLine(JournalHeaderFields(header)), first, second.substr(0, second.size() / 2)});
    const JournalContents read = Read();
    ASSERT_EQ(read.entries.size(), 1u);
    EXPECT_EQ(read.entries.at(0).path, L"C:\\Program Files\\a.dat");
}

TEST_F(Journal, AJournalThatBreaksItsFormatIsRefused) {
    const std::wstring good = JournalLine(JournalEntryFields(0, Placed(L"C:\\Program Files\\a.dat")));
    std::wstring altered = good;
    // One character of the path is changed in an otherwise well-formed line. Because a complete
    // line follows it, it cannot pass as a torn end, and the test expects the whole journal to be
    // refused.
    altered[altered.find(L"a.dat")] = L'z';
    const struct {
        const char* what;
        std::vector<std::wstring> lines;
    } cases[] = {
        {"an altered record before a whole one", {JournalLine(JournalHeaderFields(header)), altered, good}},
        {"a relative path", {JournalLine(JournalHeaderFields(header)),
                             JournalLine(JournalEntryFields(0, Placed(L"Program Files\\a.dat")))}},
        {"a path that steps back", {JournalLine(JournalHeaderFields(header)),
                                    JournalLine(JournalEntryFields(0, Placed(L"C:\\Program Files\\..\\Windows\\a.dat")))}},
        {"a backup outside its folder", {JournalLine(JournalHeaderFields(header)),
                                         JournalLine({L"entry", L"0", L"1", L"0", L"3", L"C:\\Program Files\\a.dat",
                                                      L"..\\x.tmp", L"", L""})}},
        {"a kind no installation records", {JournalLine(JournalHeaderFields(header)),
                                            JournalLine({L"entry", L"0", L"12", L"0", L"-", L"", L"", L"", L""})}},
        {"a record of no kind", {JournalLine(JournalHeaderFields(header)), JournalLine({L"delete", L"C:\\"})}},
        {"another file's header", {JournalLine({L"cvlog", L"1", L"C:\\Program Files", L""}), good}},
    };
    // Every case is planted over the same journal path, and each one must throw system_error with
    // ERROR_INVALID_DATA instead of being read.
    for (const auto& c : cases) {
        Plant(c.lines);
        try {
            Read();
            ADD_FAILURE() << c.what << " was read";
        } catch (const std::system_error& error) {
            EXPECT_EQ(error.code().value(), ERROR_INVALID_DATA) << c.what;
        }
    }
}

TEST_F(Journal, ABackupRecordedButNeverStagedLeavesTheEarlierFile) {
    const std::wstring earlier = scratch.File(L"Product\\data.dat", "earlier");
    UninstallLogEntry entry = Placed(earlier, staging + L"\\cv0001.tmp");
    // The entry names a backup that was never created: UndoPlacedFile returns ERROR_SUCCESS and
    // leaves the earlier file as it is.
    EXPECT_EQ(UndoPlacedFile(entry, cv::held_folder(staging), {scratch.path()}), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(test::ReadBytes(earlier), "earlier") << "the run ended before the file was moved aside";

    // Now the backup exists and the placed file differs, so undoing puts the backup's content
    // back.
    test::WriteBytes(staging + L"\\cv0002.tmp", "earlier");
    test::WriteBytes(earlier, "placed");
    entry = Placed(earlier, staging + L"\\cv0002.tmp");
    EXPECT_EQ(UndoPlacedFile(entry, cv::held_folder(staging), {scratch.path()}), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(test::ReadBytes(earlier), "earlier") << "staged, the earlier file comes back";
}

}  // namespace
