// The uninstall log file: the bytes Commit writes, what Load reads back, the merge, replacing.
#include <gtest/gtest.h>

#include <shlobj.h>
#include <shlwapi.h>

#include <cstdio>

#include "records/log_file.h"
#include "records/uninstall_log.h"
#include "support/paths.h"
#include "support/write_in_place.h"
#include "tests/common/scratch_folder.h"
#include "tests/common/test_environment.h"
#include "tests/common/veltrano_record.h"
#include "tests/records/records_test_util.h"

namespace {

using namespace records_test;

// Fixture for the log tests: each test gets its own scratch folder plus helpers to write a log by
// hand and to check the attributes Commit leaves on the file it writes.
class LogFile : public ::testing::Test {
protected:

    // A log as a UTF-16 file with the given lines, each ended by CR LF.
    std::wstring WriteLog(const std::wstring& name, const std::vector<std::wstring>& lines) {
        // Each line is given its CR LF ending here, so callers pass bare lines; Utf16File then
        // turns the whole text into the bytes of a UTF-16 file.
        std::wstring text;
        for (const std::wstring& line : lines) text += line + L"\r\n";
        const std::wstring path = scratch / name;
        WriteBytes(path, Utf16File(text));
        return path;
    }

    // Six header lines, so entry lines start at index 6, which is where the tests slice written
    // logs. Load reports the product of line three before " -- Update", so a log built from this
    // header reads back as "Veltrano 7.04c".
    std::vector<std::wstring> Header(const std::wstring& installPath, const std::wstring& shortcutPath) {
        return {L"// Uninstall Log File v1",
                L"// ############ WARNING: Do not delete or modify this file. ############",
                L"// Install Veltrano 7.04c -- Update (Veltrano 7.04b)",
                L"// Install Path : " + installPath,
                L"// Shortcut Path : " + shortcutPath,
                L"// -----"};
    }

    // A program group where the installation makes it; nothing is created there.
    static std::wstring ProgramGroup() {
        // Only a path is built; a menu link must lie below this group for Load to accept the log
        // that names it.
        return cv::known_folder(FOLDERID_CommonPrograms) + L"\\Corvenna\\Veltrano 7";
    }

    // Read-only, archive and not content-indexed. Wine keeps the last one only where the
    // file system stores extended attributes; without that it is checked as far as it can be.
    void ExpectLogAttributes(const std::wstring& path) {
        // Attributes are read before the probe is touched. Setting NOT_CONTENT_INDEXED on a
        // scratch probe and reading it back shows whether this file system keeps the bit at all.
        const DWORD attributes = Attributes(path);
        const std::wstring probe = scratch.File(L"probe.txt");
        ::SetFileAttributesW(probe.c_str(), FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
        if (Attributes(probe) & FILE_ATTRIBUTE_NOT_CONTENT_INDEXED) {
            // 0x2021 is FILE_ATTRIBUTE_READONLY (0x1), FILE_ATTRIBUTE_ARCHIVE (0x20) and
            // FILE_ATTRIBUTE_NOT_CONTENT_INDEXED (0x2000) together, and no other bit.
            EXPECT_EQ(attributes, 0x2021u);
        } else {
            std::printf("note: this file system drops FILE_ATTRIBUTE_NOT_CONTENT_INDEXED under Wine; "
                        "only read-only and archive are checked\n");
            // With the bit masked out, a log with or without it passes, but read-only and archive
            // must both be set and nothing else.
            EXPECT_EQ(attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_NOT_CONTENT_INDEXED),
                      static_cast<DWORD>(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE));
        }
    }

    // Created per test, so every file the tests write or commit lands in a fresh folder.
    test::ScratchFolder scratch;
};

// The golden file was written by hand from the format's tables: an update whose earlier log
// recorded some of the same things, with a failed desktop link and a failed registration run.
TEST_F(LogFile, UpdateIsWrittenByteForByte) {
    const std::wstring program = L"C:\\Program Files\\Corvenna\\Veltrano 7";
    const std::wstring group = L"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Corvenna\\Veltrano 7";
    // The earlier log's seven entries overlap the seven new ones in Veltrano.exe, the menu
    // shortcut and the Uninstall key.
    CUninstallLog log(test::VeltranoRecord());
    log.earlierProduct = L"Veltrano 7.04c";
    log.earlierEntries.push_back(Entry(EntryKind::Folder, L"C:\\Program Files\\Corvenna"));
    log.earlierEntries.push_back(Entry(EntryKind::Folder, program));
    log.earlierEntries.push_back(Entry(EntryKind::File, program + L"\\Veltrano.exe", true, 1));
    log.earlierEntries.push_back(Entry(EntryKind::File, program + L"\\Notes.txt", true, 3));
    log.earlierEntries.push_back(Entry(EntryKind::MenuShortcut, group + L"\\Veltrano 7.04c.lnk"));
    // A non-ASCII name checks that the path text is written as UTF-16 and not narrowed.
    log.earlierEntries.push_back(Entry(EntryKind::DirectXRuntime, L"Mise \u00e0 jour de DirectX..."));
    log.earlierEntries.push_back(Entry(EntryKind::UninstallKey, L""));
    log.entries.push_back(Entry(EntryKind::File, program + L"\\Veltrano.exe", true, 1));
    log.entries.push_back(Entry(EntryKind::File, program + L"\\Uninstall.exe", true, 2));
    log.entries.push_back(Entry(EntryKind::MenuShortcut, group + L"\\Veltrano 7.04d.lnk"));
    log.entries.push_back(Entry(EntryKind::UninstallShortcut, group + L"\\Uninstall Veltrano.lnk"));
    // Flag false records a step that failed; here the desktop link and, below, the ClassesRoot
    // registration.
    log.entries.push_back(Entry(EntryKind::DesktopShortcut, L"", false));
    log.entries.push_back(Entry(EntryKind::UninstallKey, L""));
    log.entries.push_back(Entry(EntryKind::ClassesRoot, L"", false));

    const std::wstring path = scratch / L"Uninstall.ulog";
    ASSERT_TRUE(log.Commit(path, program, group));

    // The golden file is kept as UTF-8 with LF endings and is rebuilt here as CR LF UTF-16 text,
    // so only its content, not its storage, is compared.
    std::string golden = ReadBytes(test::ProgramFolder() + L"update.ulog.txt");
    ASSERT_FALSE(golden.empty());
    std::wstring expected;
    for (const wchar_t c : FromUtf8(golden)) expected += c == L'\n' ? std::wstring(L"\r\n") : std::wstring(1, c);
    EXPECT_EQ(ReadBytes(path), Utf16File(expected));
    ExpectLogAttributes(path);
    // Commit moves the surviving earlier entries into the written log and empties the earlier
    // list.
    EXPECT_TRUE(log.earlierEntries.empty());
    // 11 = 7 earlier + 7 new − 3 earlier entries repeating a new file or kind (Veltrano.exe, the
    // menu shortcut, the Uninstall key).
    EXPECT_EQ(log.entries.size(), 11u);
    // A successful commit leaves no pending file next to the log.
    EXPECT_FALSE(Exists(PendingLogPath(path)));
}

TEST_F(LogFile, FirstInstallationIsWrittenByteForByte) {
    CUninstallLog log(test::VeltranoRecord());
    log.entries.push_back(Entry(EntryKind::Folder, L"C:\\V"));
    log.entries.push_back(Entry(EntryKind::File, L"C:\\V\\a.dat", false, 4));
    const std::wstring path = scratch / L"Uninstall.ulog";
    // An empty shortcut path still yields its header line, ending in "Path : " with the trailing
    // space.
    ASSERT_TRUE(log.Commit(path, L"C:\\V", L""));
    // Without earlier entries, line three carries no " -- Update" part. Entries are numbered from
    // 0000 in four hex digits; the File entry with subtype 4 and flag false becomes "0001:0104:0".
    const std::wstring expected =
        L"// Uninstall Log File v1\r\n"
        L"// ############ WARNING: Do not delete or modify this file. ############\r\n"
        L"// Install Veltrano 7.04d\r\n"
        L"// Install Path : C:\\V\r\n"
        L"// Shortcut Path : \r\n"
        L"// ----------------\r\n"
        L"0000:00ff:1 -- C:\\V\r\n"
        L"0001:0104:0 -- C:\\V\\a.dat\r\n";
    EXPECT_EQ(ReadBytes(path), Utf16File(expected));
}

TEST_F(LogFile, LoadThenCommitWritesTheSameEntries) {
    const std::wstring install = scratch.Folder(L"Program");
    const std::wstring group = scratch.Folder(L"Group");
    CUninstallLog first(test::VeltranoRecord());
    // Every path lies where Load accepts it (the scratch install folder, the real program group),
    // so the whole log is read back.
    first.entries.push_back(Entry(EntryKind::Folder, install));
    first.entries.push_back(Entry(EntryKind::File, install + L"\\Veltrano.exe", true, 1));
    first.entries.push_back(Entry(EntryKind::File, install + L"\\My data.dat", false, 3));
    first.entries.push_back(Entry(EntryKind::MenuShortcut, ProgramGroup() + L"\\Veltrano 7.04d.lnk"));
    first.entries.push_back(Entry(EntryKind::DesktopShortcut, L"", false));
    first.entries.push_back(Entry(EntryKind::DirectXRuntime, L"Mise \u00e0 jour de DirectX..."));
    first.entries.push_back(Entry(EntryKind::UninstallKey, L""));
    first.entries.push_back(Entry(EntryKind::ClassesRoot, L""));
    const std::wstring written = install + L"\\first.ulog";
    ASSERT_TRUE(first.Commit(written, install, group));

    CUninstallLog second(test::VeltranoRecord());
    // The second member is true for a log found where the Uninstall key says; a log found
    // elsewhere may be left unread.
    const RecordedFolders folders = second.Load({written, true});
    EXPECT_EQ(folders.installFolder, install);
    EXPECT_EQ(folders.startMenuFolder, group);
    EXPECT_EQ(second.earlierProduct, L"Veltrano 7.04d");
    ASSERT_EQ(second.earlierEntries.size(), 8u);
    EXPECT_EQ(second.earlierEntries.front().path, install);
    // Entry 2 is "My data.dat", whose subtype 3 and false flag must survive the round trip.
    EXPECT_EQ(std::next(second.earlierEntries.begin(), 2)->subtype, 3);
    EXPECT_FALSE(std::next(second.earlierEntries.begin(), 2)->flag);
    // IsEarlierFile matches only completed File entries of the loaded log, with case-sensitive
    // comparison, as the three negative checks below show.
    EXPECT_TRUE(second.IsEarlierFile(install + L"\\Veltrano.exe"));
    EXPECT_FALSE(second.IsEarlierFile(install + L"\\VELTRANO.EXE")) << "exact comparison";
    EXPECT_FALSE(second.IsEarlierFile(install + L"\\My data.dat")) << "not completed";
    EXPECT_FALSE(second.IsEarlierFile(install)) << "a folder";

    const std::wstring again = install + L"\\second.ulog";
    ASSERT_TRUE(second.Commit(again, install, group));
    std::vector<std::wstring> before = LogLines(written);
    std::vector<std::wstring> after = LogLines(again);
    ASSERT_EQ(before.size(), after.size());
    // After loading, the log's own product becomes the earlier one, so line three is the only line
    // that differs; it is removed from both sides before the rest is compared.
    EXPECT_EQ(after[2], L"// Install Veltrano 7.04d -- Update (Veltrano 7.04d)");
    before.erase(before.begin() + 2);
    after.erase(after.begin() + 2);
    EXPECT_EQ(before, after);
}

TEST_F(LogFile, LoadStopsAtTheFirstLineOutsideTheFormat) {
    const std::wstring folder = scratch.Folder(L"Program");
    struct Case {
        const char* what;
        const wchar_t* line;
        std::size_t kept;
    };
    // Entry indexes run 0000, 0001, 0002. A bad kind or flag digit in the middle line ends reading
    // there, keeping only A; a valid line keeps all three.
    const Case cases[] = {
        {"kind 8", L"0001:0800:1 -- ", 1},
        {"flag digit 2", L"0001:00ff:2 -- ", 1},
        {"well formed", L"0001:00ff:0 -- ", 3},
    };
    for (const Case& c : cases) {
        std::vector<std::wstring> lines = Header(folder, folder);
        lines.push_back(L"0000:00ff:1 -- " + folder + L"\\A");
        lines.push_back(c.line + folder + L"\\B");
        lines.push_back(L"0002:00ff:1 -- " + folder + L"\\C");
        CUninstallLog log(test::VeltranoRecord());
        const RecordedFolders folders = log.Load({WriteLog(L"stop.ulog", lines), true});
        // Stopping early discards nothing already read: entries before the bad line, the install
        // folder and the product all remain.
        EXPECT_EQ(log.earlierEntries.size(), c.kept) << c.what;
        EXPECT_EQ(log.earlierEntries.front().path, folder + L"\\A") << c.what;
        EXPECT_EQ(folders.installFolder, folder) << c.what;
        EXPECT_EQ(log.earlierProduct, L"Veltrano 7.04c") << c.what;
    }

    std::vector<std::wstring> notComment = Header(folder, folder);
    // An entry before the header comments makes the file fail as a log from its first line, so
    // nothing at all is taken.
    notComment.insert(notComment.begin(), L"0000:00ff:1 -- " + folder + L"\\A");
    CUninstallLog log(test::VeltranoRecord());
    const RecordedFolders folders = log.Load({WriteLog(L"nocomment.ulog", notComment), true});
    EXPECT_TRUE(log.earlierEntries.empty());
    EXPECT_EQ(folders.installFolder, L"");
    EXPECT_EQ(log.earlierProduct, L"");

    // Load called with no log gives empty folders.
    EXPECT_EQ(log.Load().startMenuFolder, L"");
    // A missing file leaves the earlier entries empty and raises no failure.
    log.Load({scratch / L"missing.ulog", true});
    EXPECT_TRUE(log.earlierEntries.empty());
}

TEST_F(LogFile, LoadTakesNothingOfALogThatNamesWhatTheInstallationNeverMakes) {
    const std::wstring folder = scratch.Folder(L"Program");
    const std::wstring victim = scratch.File(L"Victim\\doc.txt", "the user's");
    // Lines that fit the installation: its folder, a file inside it and a menu link in the program
    // group. Alone they are accepted whole, as checked at the end.
    const std::vector<std::wstring> fitting{
        L"0000:00ff:1 -- " + folder,
        L"0001:0103:1 -- " + folder + L"\\Settings.ini",
        L"0002:02ff:1 -- " + ProgramGroup() + L"\\Veltrano 7.04c.lnk",
    };
    const struct {
        const char* what;
        std::wstring line;
    } cases[] = {
        {"menu link naming a file", L"0003:03ff:1 -- " + victim},
        {"menu link outside the Start menu", L"0003:03ff:1 -- " + scratch / L"Victim\\Other.lnk"},
        {"desktop link below the desktop", L"0003:04ff:1 -- " + cv::known_folder(FOLDERID_PublicDesktop) +
                                               L"\\Veltrano Examples\\Veltrano 7.04c.lnk"},
        {"folder outside", L"0003:00ff:1 -- " + scratch / L"Victim"},
        {"file outside", L"0003:0103:1 -- " + victim},
        {"file through ..", L"0003:0103:1 -- " + folder + L"\\..\\Victim\\doc.txt"},
    };
    for (const auto& c : cases) {
        std::vector<std::wstring> lines = Header(folder, ProgramGroup());
        lines.insert(lines.end(), fitting.begin(), fitting.end());
        lines.push_back(c.line);
        CUninstallLog log(test::VeltranoRecord());
        const RecordedFolders folders = log.Load({WriteLog(L"Program\\Uninstall.ulog", lines), true});
        EXPECT_TRUE(log.earlierEntries.empty()) << c.what;
        EXPECT_EQ(log.earlierProduct, L"") << c.what;
        EXPECT_EQ(folders.installFolder, L"") << c.what;
        EXPECT_FALSE(log.IsEarlierFile(folder + L"\\Settings.ini")) << c.what;
    }
    // The file named by the rejected entries keeps its content.
    EXPECT_EQ(ReadBytes(victim), "the user's");

    std::vector<std::wstring> lines = Header(folder, ProgramGroup());
    lines.insert(lines.end(), fitting.begin(), fitting.end());
    CUninstallLog log(test::VeltranoRecord());
    // The same lines without a bad entry are taken in full.
    EXPECT_EQ(log.Load({WriteLog(L"Program\\Uninstall.ulog", lines), true}).installFolder, folder);
    EXPECT_EQ(log.earlierEntries.size(), fitting.size());
}

TEST_F(LogFile, VanishedFoldersAreNotOffered) {
    const std::wstring group = scratch.Folder(L"Group");
    CUninstallLog log(test::VeltranoRecord());
    // A header-only log whose install path does not exist: that folder is not offered, while the
    // existing group still is.
    const RecordedFolders folders = log.Load({WriteLog(L"gone.ulog", Header(scratch / L"Gone", group)), true});
    EXPECT_EQ(folders.installFolder, L"");
    EXPECT_EQ(folders.startMenuFolder, group);
}

// An update records the earlier installation's folder and what its log recorded; an update
// in place names no other installation folder.
TEST_F(LogFile, UpdateRecordsThePlacesOfEveryInstallation) {
    const std::wstring first = scratch.Folder(L"First");
    const std::wstring second = scratch.Folder(L"Second");
    const std::wstring samples = cv::known_folder(FOLDERID_PublicDesktop) + L"\\Veltrano Examples";
    CUninstallLog earlier(test::VeltranoRecord());
    earlier.entries.push_back(Entry(EntryKind::File, first + L"\\Veltrano.exe", true, 1));
    // Places from logs before this one, which Commit writes as their own header lines.
    AddPlace(earlier.places.earlierInstallFolders, L"D:\\Oldest\\Veltrano 7");
    AddPlace(earlier.places.samplesFolders, samples);
    AddPlace(earlier.places.userDesktops, L"C:\\Users\\alice\\Desktop");
    ASSERT_TRUE(earlier.Commit(first + L"\\Uninstall.ulog", first, ProgramGroup()));

    // The second pass updates in place: the log's own folder, first, must not be listed as an
    // earlier install path.
    for (const std::wstring& folder : {second, first}) {
        CUninstallLog update(test::VeltranoRecord());
        // The earlier log is loaded each time; Commit writes to Update.ulog, so the file read
        // stays as it was.
        update.Load({first + L"\\Uninstall.ulog", true});
        ASSERT_EQ(update.earlierEntries.size(), 1u);
        ASSERT_TRUE(update.Commit(folder + L"\\Update.ulog", folder, ProgramGroup()));
        std::vector<std::wstring> expected{L"// Earlier Install Path : D:\\Oldest\\Veltrano 7"};
        if (folder == second) expected.push_back(L"// Earlier Install Path : " + first);
        // Order after the six header lines: earlier install paths (the oldest first), then
        // samples, then user desktops, then the entries, renumbered from 0000.
        expected.insert(expected.end(), {L"// Samples Path : " + samples,
                                         L"// User Desktop Path : C:\\Users\\alice\\Desktop",
                                         L"0000:0101:1 -- " + first + L"\\Veltrano.exe"});
        const std::vector<std::wstring> lines = LogLines(folder + L"\\Update.ulog");
        ASSERT_GE(lines.size(), 6u);
        EXPECT_EQ(std::vector<std::wstring>(lines.begin() + 6, lines.end()), expected);
    }
}

// A log of an older installer names no samples folder: the folder its samples lie in on a
// desktop becomes the recorded one, and none but that.
TEST_F(LogFile, SamplesFolderOfAnOlderLogIsWhereItsSamplesLie) {
    const std::wstring folder = scratch.Folder(L"Program");
    const std::wstring samples = cv::known_folder(FOLDERID_PublicDesktop) + L"\\Veltrano 7.03 Examples";
    std::vector<std::wstring> lines = Header(folder, ProgramGroup());
    // The samples folder is the one directly below the public desktop; Textures, a level deeper,
    // must not be taken.
    lines.push_back(L"0000:0104:1 -- " + samples + L"\\Textures\\Oak.png");
    CUninstallLog log(test::VeltranoRecord());
    log.Load({WriteLog(L"Program\\Uninstall.ulog", lines), true});
    EXPECT_EQ(log.earlierEntries.size(), 1u);
    EXPECT_EQ(log.places.samplesFolders, std::vector<std::wstring>{samples});
    // The Install Path header of the loaded log becomes an earlier install folder.
    EXPECT_EQ(log.places.earlierInstallFolders, std::vector<std::wstring>{folder});
}

// A log found beside the installer, not where the Uninstall key says: a folder its user can
// write (every folder, as Wine reports them) leaves it unread.
TEST_F(LogFile, LogOutsideTheInstallationFolderInAFolderAUserCanWrite) {
    const std::wstring folder = scratch.Folder(L"Program");
    std::vector<std::wstring> lines = Header(folder, ProgramGroup());
    lines.push_back(L"0000:00ff:1 -- " + folder);
    lines.push_back(L"0001:02ff:1 -- " + ProgramGroup() + L"\\Veltrano 7.04c.lnk");
    const std::wstring path = WriteLog(L"Program\\Uninstall.ulog", lines);
    CUninstallLog log(test::VeltranoRecord());
    // False marks a log not found where the key says; because the folder is writable, nothing is
    // read, including the header folders and places.
    const RecordedFolders folders = log.Load({path, false});
    EXPECT_TRUE(log.earlierEntries.empty());
    EXPECT_EQ(log.earlierProduct, L"");
    EXPECT_EQ(folders.installFolder, L"");
    EXPECT_EQ(folders.startMenuFolder, L"");
    EXPECT_TRUE(log.places.earlierInstallFolders.empty());
    // Only the second argument differs from the call above.
    EXPECT_EQ(log.Load({path, true}).installFolder, folder) << "the same log where the key says is read";
}

TEST_F(LogFile, AnsiLogReadsLikeUtf16) {
    const std::wstring folder = scratch.Folder(L"Program");
    std::vector<std::wstring> lines = Header(folder, folder);
    lines.push_back(L"0000:00ff:1 -- " + folder + L"\\A");
    lines.push_back(L"0001:0103:0 -- " + folder + L"\\A\\b c.dat");
    lines.push_back(L"0002:05ff:1 -- HKEY_LOCAL_MACHINE\\Whatever");
    // A letter outside ASCII where the thread's code page has it.
    const std::wstring accented = L"0003:0100:1 -- " + folder + L"\\Donn\u00e9es\\\u00e9.dll";
    // The accented line is added only if the thread's code page converts it without loss, so the
    // ANSI file never holds replaced characters.
    BOOL lossy = FALSE;
    ::WideCharToMultiByte(CP_THREAD_ACP, 0, accented.c_str(), -1, nullptr, 0, nullptr, &lossy);
    if (!lossy) lines.push_back(accented);
    std::string ansi;
    for (const std::wstring& line : lines) {
        // Buffer sized at four bytes per UTF-16 unit; the resize trims it to the byte count the
        // conversion returns.
        std::string bytes(line.size() * 4, '\0');
        bytes.resize(static_cast<std::size_t>(::WideCharToMultiByte(
            CP_THREAD_ACP, 0, line.c_str(), static_cast<int>(line.size()), bytes.data(),
            static_cast<int>(bytes.size()), nullptr, nullptr)));
        // The ANSI file has no byte order mark, unlike the UTF-16 one, so Load must recognise
        // narrow text by other means.
        ansi += bytes + "\r\n";
    }
    const std::wstring ansiPath = scratch / L"ansi.ulog";
    WriteBytes(ansiPath, ansi);

    CUninstallLog fromUtf16(test::VeltranoRecord());
    fromUtf16.Load({WriteLog(L"utf16.ulog", lines), true});
    CUninstallLog fromAnsi(test::VeltranoRecord());
    EXPECT_EQ(fromAnsi.Load({ansiPath, true}).installFolder, folder);
    EXPECT_EQ(fromAnsi.earlierProduct, fromUtf16.earlierProduct);
    // Both reads must keep every line after the six header lines, including the registry-key entry
    // of kind 5.
    ASSERT_EQ(fromAnsi.earlierEntries.size(), lines.size() - 6);
    ASSERT_EQ(fromUtf16.earlierEntries.size(), lines.size() - 6);
    if (!lossy) {
        EXPECT_EQ(fromAnsi.earlierEntries.back().path, folder + L"\\Donn\u00e9es\\\u00e9.dll");
    }
    auto utf16 = fromUtf16.earlierEntries.begin();
    // The two loads are compared entry by entry in order; the sizes were asserted equal above.
    for (const UninstallLogEntry& entry : fromAnsi.earlierEntries) {
        EXPECT_EQ(entry.kind, utf16->kind);
        EXPECT_EQ(entry.path, utf16->path);
        EXPECT_EQ(entry.flag, utf16->flag);
        EXPECT_EQ(entry.subtype, utf16->subtype);
        ++utf16;
    }
}

TEST_F(LogFile, MergeKeepsOneEntryPerFileAndPerKind) {
    // scratch.File creates the DLL, and shouted differs from its path only in case.
    const std::wstring dll = scratch.File(L"A\\f.dll");
    std::wstring shouted = dll;
    for (wchar_t& c : shouted) c = static_cast<wchar_t>(::towupper(c));
    shouted.replace(shouted.size() - 5, 5, L"F.DLL");

    CUninstallLog log(test::VeltranoRecord());
    // Earlier Folder and desktop-link entries have no new counterpart and are kept. Earlier File
    // entries are replaced by new ones of the same path despite case, and the earlier menu link by
    // the new menu-link entry.
    log.earlierEntries.push_back(Entry(EntryKind::Folder, L"C:\\Earlier"));
    log.earlierEntries.push_back(Entry(EntryKind::File, dll, true, 0));
    log.earlierEntries.push_back(Entry(EntryKind::File, L"C:\\Gone\\f.dll", true, 0));
    log.earlierEntries.push_back(Entry(EntryKind::MenuShortcut, L"C:\\S\\Veltrano 7.04c.lnk"));
    log.earlierEntries.push_back(Entry(EntryKind::DesktopShortcut, L"C:\\D\\Veltrano 7.04c.lnk"));
    log.entries.push_back(Entry(EntryKind::File, shouted, true, 1));
    // The matching of paths ignores case even for a path that does not exist on disk.
    log.entries.push_back(Entry(EntryKind::File, L"c:\\gone\\F.DLL", false, 1));
    log.entries.push_back(Entry(EntryKind::MenuShortcut, L"", false));
    ASSERT_TRUE(log.Commit(scratch / L"Uninstall.ulog", L"C:\\V", L"C:\\S"));

    const std::vector<std::wstring> lines = LogLines(scratch / L"Uninstall.ulog");
    // Surviving earlier entries come first and the new ones follow, all renumbered. Each new entry
    // keeps its own subtype and flag, so the failed menu link is written with an empty path and
    // flag 0.
    const std::vector<std::wstring> expected{
        L"0000:00ff:1 -- C:\\Earlier",
        L"0001:04ff:1 -- C:\\D\\Veltrano 7.04c.lnk",
        L"0002:0101:1 -- " + shouted,
        L"0003:0101:0 -- c:\\gone\\F.DLL",
        L"0004:02ff:0 -- ",
    };
    EXPECT_EQ(std::vector<std::wstring>(lines.begin() + 6, lines.end()), expected);
    EXPECT_TRUE(log.earlierEntries.empty());
}

TEST_F(LogFile, CommitReplacesAReadOnlyLogAndLeavesItReadOnly) {
    const std::wstring path = scratch / L"Uninstall.ulog";
    WriteBytes(path, "earlier");
    ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY);
    CUninstallLog log(test::VeltranoRecord());
    log.entries.push_back(Entry(EntryKind::Folder, L"C:\\V"));
    ASSERT_TRUE(log.Commit(path, L"C:\\V", L""));
    EXPECT_EQ(LogLines(path).back(), L"0000:00ff:1 -- C:\\V");
    ExpectLogAttributes(path);
}

TEST_F(LogFile, FailedWriteKeepsTheEarlierLog) {
    const std::wstring path = scratch / L"Uninstall.ulog";
    WriteBytes(path, "earlier");
    ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE);
    // The pending log at this path is the file write_in_place creates for "Uninstall.new" in the
    // same folder, and it holds stale content first.
    const std::wstring partial = PendingLogPath(path);
    WriteBytes(partial, "half a log");
    // The writer reports failure without writing, as a failed write would.
    const auto failingWrite = [](HANDLE) { return false; };
    EXPECT_FALSE(cv::write_in_place(cv::held_folder(scratch.path()), L"Uninstall.ulog", L"Uninstall.new", failingWrite,
                                    LogFileAttributes));
    // On failure the pending file is removed and the earlier log keeps its bytes and attributes.
    EXPECT_FALSE(Exists(partial));
    EXPECT_EQ(ReadBytes(path), "earlier");
    EXPECT_EQ(Attributes(path), static_cast<DWORD>(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE));

    // A log that cannot be created: still false, the earlier one untouched, backups discarded.
    ASSERT_TRUE(::CreateDirectoryW(partial.c_str(), nullptr));
    const std::wstring backup = scratch.File(L"cv1.tmp", "backup");
    CUninstallLog log(test::VeltranoRecord());
    // The staging folder holds the backup, which Commit deletes even when the write fails,
    // clearing backupPath too.
    log.stagingFolder = cv::held_folder(scratch.path());
    log.entries.push_back(Entry(EntryKind::File, L"C:\\V\\a.dll"));
    log.entries.back().backupPath = backup;
    EXPECT_FALSE(log.Commit(path, L"C:\\V", L""));
    EXPECT_EQ(ReadBytes(path), "earlier");
    EXPECT_FALSE(Exists(backup));
    EXPECT_EQ(log.entries.back().backupPath, L"");
}

// ctest links the pending log's name in full_disk\ to /dev/full, so that every write fails
// as on a full disk while the earlier log lies beside it.
TEST_F(LogFile, FullDiskKeepsTheEarlierLog) {
    const std::wstring folder = test::ProgramFolder() + L"full_disk";
    const std::wstring path = folder + L"\\Uninstall.ulog";
    // Without the prepared folder there is no full disk to simulate, so the test is skipped.
    if (!::PathIsDirectoryW(folder.c_str())) GTEST_SKIP() << "run through ctest, which prepares full_disk";
    WriteBytes(path, "earlier");
    ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY);
    const std::wstring backup = scratch.File(L"cv2.tmp", "backup");
    CUninstallLog log(test::VeltranoRecord());
    log.stagingFolder = cv::held_folder(scratch.path());
    log.entries.push_back(Entry(EntryKind::File, L"C:\\V\\a.dll"));
    log.entries.back().backupPath = backup;
    const bool written = log.Commit(path, L"C:\\V", L"");
    // Attributes are read first, then the log is made writable, read and deleted before any check,
    // so full_disk is left without it whatever the result.
    const DWORD attributes = Attributes(path);
    ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    const std::string after = ReadBytes(path);
    ::DeleteFileW(path.c_str());
    EXPECT_FALSE(written);
    EXPECT_EQ(after, "earlier");
    // The earlier log still carries read-only after the failed replacement.
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_READONLY);
    EXPECT_FALSE(Exists(backup)) << "backups are discarded all the same";
    // The pending name is a device here, which Wine does not delete; the removal of a partial
    // file is checked with a real one in FailedWriteKeepsTheEarlierLog.
}

TEST_F(LogFile, CompleteLastOnlyCompletesWhatWasAnnounced) {
    CUninstallLog log(test::VeltranoRecord());
    // The entry is added unfinished and marked pending until CompleteLast settles it.
    log.AddDirectXRuntime();
    EXPECT_TRUE(log.pending);
    // The path given here becomes the entry's path along with the flag.
    log.CompleteLast(true, std::wstring(L"Mise \u00e0 jour de DirectX..."));
    EXPECT_FALSE(log.pending);
    EXPECT_TRUE(log.entries.back().flag);
    EXPECT_EQ(log.entries.back().kind, EntryKind::DirectXRuntime);
    EXPECT_EQ(log.entries.back().path, L"Mise \u00e0 jour de DirectX...");
    // With nothing pending, CompleteLast leaves the last entry's flag as it was.
    log.CompleteLast(false);
    EXPECT_TRUE(log.entries.back().flag) << "nothing pending";
    log.AddClassesRoot(std::wstring());
    // A failed completion clears the flag; subtype -1 and the empty path given to AddClassesRoot
    // are kept.
    log.CompleteLast(false);
    EXPECT_EQ(log.entries.back().kind, EntryKind::ClassesRoot);
    EXPECT_FALSE(log.entries.back().flag);
    EXPECT_EQ(log.entries.back().subtype, -1);
    EXPECT_EQ(log.entries.back().path, L"");
}

}  // namespace
