// The uninstall log's text: lines as written, lines as read, entry lines and their stops.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "records/log_text.h"
#include "tests/common/grouping_locale.h"
#include "tests/records/records_test_util.h"

namespace {

using records_test::Entry;

// In both header tests the rule line's dash count equals the length of the Shortcut Path line
// after "// ". Here that is 88: 16 for "Shortcut Path : " plus 72 for the path. The update test
// below gets 16 for an empty path.
TEST(LogText, HeaderOfAFirstInstallation) {
    const std::vector<std::wstring> lines =
        LogHeaderLines(L"Veltrano 7.04d", L"", L"C:\\Program Files\\Corvenna\\Veltrano 7",
                       L"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Corvenna\\Veltrano 7");
    // The header is always six lines: version, warning, Install line, Install Path, Shortcut Path
    // and the rule, each ending in CR LF.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], L"// Uninstall Log File v1\r\n");
    EXPECT_EQ(lines[1], L"// ############ WARNING: Do not delete or modify this file. ############\r\n");
    EXPECT_EQ(lines[2], L"// Install Veltrano 7.04d\r\n");
    EXPECT_EQ(lines[3], L"// Install Path : C:\\Program Files\\Corvenna\\Veltrano 7\r\n");
    EXPECT_EQ(lines[4],
              L"// Shortcut Path : C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Corvenna\\Veltrano 7\r\n");
    EXPECT_EQ(lines[5], L"// " + std::wstring(88, L'-') + L"\r\n");
}

TEST(LogText, HeaderOfAnUpdateAndAnEmptyShortcutFolder) {
    const std::vector<std::wstring> lines = LogHeaderLines(L"Veltrano 7.04d", L"Veltrano 7.04c", L"D:\\V", L"");
    // A non-empty second argument names the earlier product and adds the " -- Update (...)" suffix
    // to the Install line.
    EXPECT_EQ(lines[2], L"// Install Veltrano 7.04d -- Update (Veltrano 7.04c)\r\n");
    EXPECT_EQ(lines[4], L"// Shortcut Path : \r\n");
    // The dash count is 16, the length of "Shortcut Path : " alone. It is not the longest header
    // line, because the Install line here is longer.
    EXPECT_EQ(lines[5], L"// ----------------\r\n");
}

// The places an installation records follow the six header lines, one comment line each,
// and come back as they were written; an older reader passes over comments there.
TEST(LogText, PlacesAfterTheHeaderAreWrittenAndReadBack) {
    RecordedPlaces places;
    places.earlierInstallFolders = {L"D:\\Old\\Veltrano 7"};
    places.samplesFolders = {L"C:\\Users\\Public\\Desktop\\Veltrano Examples"};
    places.userDataFolders = {L"C:\\Users\\alice\\AppData\\Roaming\\Corvenna"};
    places.userDesktops = {L"C:\\Users\\alice\\Desktop", L"C:\\Users\\bob\\Desktop"};
    places.userProgramFolders = {L"C:\\Users\\alice\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs"};
    const std::vector<std::wstring> lines = LogPlaceLines(places);
    EXPECT_EQ(lines, (std::vector<std::wstring>{
                         L"// Earlier Install Path : D:\\Old\\Veltrano 7\r\n",
                         L"// Samples Path : C:\\Users\\Public\\Desktop\\Veltrano Examples\r\n",
                         L"// User Data Path : C:\\Users\\alice\\AppData\\Roaming\\Corvenna\r\n",
                         L"// User Desktop Path : C:\\Users\\alice\\Desktop\r\n",
                         L"// User Desktop Path : C:\\Users\\bob\\Desktop\r\n",
                         L"// User Programs Path : C:\\Users\\alice\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\r\n",
                     }));
    // An empty RecordedPlaces gives no lines at all, not an empty comment.
    EXPECT_TRUE(LogPlaceLines(RecordedPlaces{}).empty()) << "nothing recorded, nothing written";

    // The parser takes the header, then the place comments, then an entry line. Each of these
    // lines must be accepted in order for the places to be kept.
    LogParser parser;
    for (const std::wstring& line : LogHeaderLines(L"Veltrano 7.04d", L"", L"C:\\V", L"C:\\M")) {
        ASSERT_TRUE(parser.Take(line));
    }
    for (const std::wstring& line : lines) ASSERT_TRUE(parser.Take(line));
    ASSERT_TRUE(parser.Take(L"0000:00ff:1 -- C:\\V\r\n"));
    // Pointers to the five list members let one loop compare each recorded list with what was
    // written, in order.
    for (const auto list : {&RecordedPlaces::earlierInstallFolders, &RecordedPlaces::samplesFolders,
                            &RecordedPlaces::userDataFolders, &RecordedPlaces::userDesktops,
                            &RecordedPlaces::userProgramFolders}) {
        EXPECT_EQ(parser.log.places.*list, places.*list);
    }
    // The install folder comes from the header's Install Path line, not from the entry that
    // follows.
    EXPECT_EQ(parser.log.installFolder, L"C:\\V");
    EXPECT_EQ(parser.log.entries.size(), 1u);
}

// Only a comment after the header with a place's own marker records a place; a folder appears
// once whatever its letter case.
TEST(LogText, WhatRecordsAPlace) {
    std::vector<std::wstring> lines = LogHeaderLines(L"Veltrano 7.04d", L"", L"C:\\V", L"C:\\M");
    // The warning line is replaced with a samples marker, but inside the header it must not count
    // as a place.
    lines[1] = L"// Samples Path : C:\\In the header\r\n";
    // In order, the expected outcome is as follows. The misspelt marker is ignored, and so is a
    // marker that does not start the comment. Extra slashes and spaces are accepted and trimmed.
    // The lower-case duplicate is dropped. The empty value is dropped.
    lines.insert(lines.end(), {
                                  L"// Sample Path : C:\\Misspelt\r\n",
                                  L"// A note : Samples Path : C:\\Inside a note\r\n",
                                  L"///   Samples Path :   C:\\Users\\Public\\Desktop\\Veltrano Examples  \r\n",
                                  L"// Samples Path : c:\\users\\public\\desktop\\veltrano examples\r\n",
                                  L"// Samples Path : \r\n",
                              });
    LogParser parser;
    for (const std::wstring& line : lines) ASSERT_TRUE(parser.Take(line)) << testing::PrintToString(line);
    // Only the first spelling of the folder is kept, trimmed of the surrounding spaces.
    EXPECT_EQ(parser.log.places.samplesFolders,
              std::vector<std::wstring>{L"C:\\Users\\Public\\Desktop\\Veltrano Examples"});
    // None of these lines carries the Earlier Install Path marker, so that list stays empty.
    EXPECT_TRUE(parser.log.places.earlierInstallFolders.empty());
}

TEST(LogText, EntryLines) {
    struct Case {
        std::size_t index;
        UninstallLogEntry entry;
        const wchar_t* line;
    };
    // Each line is the index as at least four decimal digits, then the kind as a hex high byte and
    // the subtype as a low byte, then the flag digit. With subtype -1 the low byte is ff, so
    // Folder gives 00ff and File with subtype 3 gives 0103. Index 10000 widens to five digits.
    const Case cases[] = {
        {13, Entry(EntryKind::Folder, L"C:\\V\\Lang", true), L"0013:00ff:1 -- C:\\V\\Lang\r\n"},
        {14, Entry(EntryKind::File, L"C:\\V\\Lang\\Veltrano.cs.dll", true, 0),
         L"0014:0100:1 -- C:\\V\\Lang\\Veltrano.cs.dll\r\n"},
        {2, Entry(EntryKind::File, L"C:\\V\\d.dat", false, 3), L"0002:0103:0 -- C:\\V\\d.dat\r\n"},
        {10000, Entry(EntryKind::Folder, L"C:\\A", true), L"10000:00ff:1 -- C:\\A\r\n"},
        {42, Entry(EntryKind::DesktopShortcut, L"", false), L"0042:04ff:0 -- \r\n"},
        {43, Entry(EntryKind::DirectXRuntime, L"Mise \u00e0 jour de DirectX...", true),
         L"0043:07ff:1 -- Mise \u00e0 jour de DirectX...\r\n"},
        {44, Entry(EntryKind::UninstallKey, L"", true),
         L"0044:05ff:1 -- HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Veltrano 7\r\n"},
        {45, Entry(EntryKind::ClassesRoot, L"", true), L"0045:06ff:1 -- HKEY_CLASSES_ROOT\\...\r\n"},
        // Only the low byte of the subtype reaches the log.
        {1, Entry(EntryKind::File, L"x", true, 0x1AB), L"0001:01ab:1 -- x\r\n"},
    };
    // The third argument is the product name. The UninstallKey case shows it in the key text
    // written for an empty path, while ClassesRoot gets its own fixed text.
    for (const Case& c : cases) EXPECT_EQ(LogEntryLine(c.index, c.entry, L"Veltrano 7"), c.line);
}

TEST(LogText, NumbersIgnoreTheProcessLocale) {
    // While this object lives, 1234 must still be written and read as four plain digits, and the
    // version digit must still parse.
    const test::GroupingLocale grouping;
    EXPECT_EQ(LogEntryLine(1234, Entry(EntryKind::File, L"C:\\V\\d.dat", true, 3), L"Veltrano 7"),
              L"1234:0103:1 -- C:\\V\\d.dat\r\n");
    const auto entry = ParseEntryLine(L"1234:0103:1 -- C:\\V\\d.dat");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->kind, EntryKind::File);
    EXPECT_EQ(entry->subtype, 3);
    LogParser parser;
    EXPECT_TRUE(parser.Take(L"// Uninstall Log File v1"));
    EXPECT_EQ(parser.log.version, 1);
}

TEST(LogText, ParseEntryLine) {
    const auto folder = ParseEntryLine(L"0013:00ff:1 -- C:\\V\\Lang");
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->kind, EntryKind::Folder);
    EXPECT_EQ(folder->subtype, -1);
    EXPECT_TRUE(folder->flag);
    EXPECT_EQ(folder->path, L"C:\\V\\Lang");

    // Spaces around the fields and after "--" are skipped. The middle field "103" is still read as
    // hex, high byte 1 (File) and low byte 03 (subtype 3).
    const auto file = ParseEntryLine(L"  7 : 103 : 0 --    C:\\My Data\\a b.dat");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->kind, EntryKind::File);
    EXPECT_EQ(file->subtype, 3);
    EXPECT_FALSE(file->flag);
    EXPECT_EQ(file->path, L"C:\\My Data\\a b.dat");

    const auto key = ParseEntryLine(L"0044:05ff:1 -- HKEY_LOCAL_MACHINE\\Software\\Other");
    ASSERT_TRUE(key);
    EXPECT_EQ(key->kind, EntryKind::UninstallKey);
    // Registry entries drop whatever text follows "--", so a key named for another product is not
    // kept.
    EXPECT_EQ(key->path, L"") << "the key's text is written anew from the current product";
    EXPECT_EQ(ParseEntryLine(L"0045:06ff:1 -- HKEY_CLASSES_ROOT\\...")->path, L"");

    // A line that ends right after "--" gives an empty path.
    const auto empty = ParseEntryLine(L"0042:04ff:0 --");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->path, L"");

    // The rejected lines are: kind 8, flag 2, a negative index, a negative middle field, a wrong
    // separator, a single dash, no space after "--", no path part, an empty line and plain text.
    for (const wchar_t* bad : {L"0001:0800:1 -- C:\\A", L"0001:00ff:2 -- C:\\A", L"-001:00ff:1 -- C:\\A",
                               L"0001:-1:1 -- C:\\A", L"0001;00ff:1 -- C:\\A", L"0001:00ff:1 - C:\\A",
                               L"0001:00ff:1 --C:\\A", L"0001:00ff:1", L"", L"Veltrano"}) {
        EXPECT_FALSE(ParseEntryLine(bad)) << bad;
    }
}

// A reader over fixed bytes that hands out at most `chunk` bytes per call.
LogLineSplitter::Read Bytes(const std::string& bytes, std::size_t chunk = 4096, bool failAtEnd = false) {
    // The lambda is copied into the reader type, so the position is held through a shared pointer.
    // That way the reads continue from where the last one stopped.
    auto position = std::make_shared<std::size_t>(0);
    return [bytes, chunk, failAtEnd, position](char* buffer, std::size_t size) -> std::ptrdiff_t {
        // n is the smallest of the caller's room, the chunk size and the bytes left. At the end n
        // is 0, and the reader reports either end of data (0) or a read error (-1).
        const std::size_t n = std::min({size, chunk, bytes.size() - *position});
        if (n == 0) return failAtEnd ? -1 : 0;
        bytes.copy(buffer, n, *position);
        *position += n;
        return static_cast<std::ptrdiff_t>(n);
    };
}

std::wstring Latin1(const std::string& bytes) {
    std::wstring text;
    // The cast to unsigned char first maps bytes 0x80 to 0xFF to U+0080 to U+00FF instead of
    // negative values.
    for (const char c : bytes) text.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
    return text;
}

std::vector<std::wstring> Lines(LogLineSplitter::Read read) {
    // Latin1 is the converter for files without the FF FE mark, so the expected ANSI lines can be
    // written as their code points.
    LogLineSplitter splitter(std::move(read), Latin1);
    std::vector<std::wstring> lines;
    std::wstring line;
    while (splitter.Next(line)) lines.push_back(line);
    return lines;
}

TEST(LogText, SplitsUtf16AndAnsiLines) {
    // After FF FE the bytes are read as UTF-16LE. Line endings stay on each line, and a last line
    // with no newline is still returned.
    const std::wstring text = L"// a\r\n0001:00ff:1 -- C:\\\u0100\r\nlast";
    const std::string utf16 = std::string("\xFF\xFE", 2) + Utf16LeBytes(text);
    const std::vector<std::wstring> expected{L"// a\r\n", L"0001:00ff:1 -- C:\\\u0100\r\n", L"last"};
    EXPECT_EQ(Lines(Bytes(utf16)), expected);
    // With one byte per read, every UTF-16 unit arrives split over two calls and must be joined.
    EXPECT_EQ(Lines(Bytes(utf16, 1)), expected) << "reads of single bytes";
    // U+0A0D holds the byte 0x0A, which ends no UTF-16 line.
    EXPECT_EQ(Lines(Bytes(std::string("\xFF\xFE", 2) + Utf16LeBytes(L"\u0a0dx\n"))),
              std::vector<std::wstring>{L"\u0a0dx\n"});

    // Without the mark, 0xE9 becomes é through Latin1. The lone "\n" is returned as a line of its
    // own rather than skipped.
    EXPECT_EQ(Lines(Bytes("// a\r\n\xE9\n\nz")),
              (std::vector<std::wstring>{L"// a\r\n", L"\u00e9\n", L"\n", L"z"}));
    // FF counts as a byte order mark only when FE follows it.
    EXPECT_EQ(Lines(Bytes("\xFF\n")), std::vector<std::wstring>{L"\u00ff\n"}) << "FF without FE is text";
    EXPECT_EQ(Lines(Bytes("")), std::vector<std::wstring>{});
    // The reader's -1 at the end still lets the pending "b" out as a last line.
    EXPECT_EQ(Lines(Bytes("a\nb", 4096, true)), (std::vector<std::wstring>{L"a\n", L"b"}))
        << "a read error ends the last line";
}

TEST(LogText, OverlongLineEndsTheReading) {
    const std::string longLine(LogLineSplitter::MaxLineBytes + 1, 'x');
    // The overlong line ends the reading, so "b" after it is never returned even though it is
    // well-formed.
    EXPECT_EQ(Lines(Bytes("a\n" + longLine + "\nb\n")), std::vector<std::wstring>{L"a\n"});
    // MaxLineBytes - 1 bytes plus the newline gives exactly MaxLineBytes, which must still fit.
    const std::string fits(LogLineSplitter::MaxLineBytes - 1, 'x');
    EXPECT_EQ(Lines(Bytes(fits + "\nb\n")).size(), 2u);
    const std::string endless(100000, 'y');
    // An unterminated UTF-16 run fed in 7-byte reads must give no line at all, not a partial one.
    EXPECT_EQ(Lines(Bytes(std::string("\xFF\xFE", 2) + endless, 7)), std::vector<std::wstring>{});
}

// The header as the parser should meet it, in the update form, ahead of the entries each test
// appends.
const std::vector<std::wstring> WrittenHeader{
    L"// Uninstall Log File v1\r\n",
    L"// ############ WARNING: Do not delete or modify this file. ############\r\n",
    L"// Install Veltrano 7.04c -- Update (Veltrano 7.04b)\r\n",
    L"// Install Path : C:\\V\r\n",
    L"// Shortcut Path : C:\\S\r\n",
    L"// ---------------------\r\n",
};

// Feeding stops at the first line Take refuses. taken then counts the accepted lines, and the log
// keeps what was parsed before the stop.
LoadedLog Parse(const std::vector<std::wstring>& lines, std::size_t* taken = nullptr) {
    LogParser parser;
    std::size_t count = 0;
    for (const std::wstring& line : lines) {
        if (!parser.Take(line)) break;
        ++count;
    }
    if (taken) *taken = count;
    return parser.log;
}

TEST(LogText, ParserReadsHeaderAndEntries) {
    std::vector<std::wstring> lines = WrittenHeader;
    lines.push_back(L"0000:00ff:1 -- C:\\V\r\n");
    // A comment between entries is accepted and adds no entry.
    lines.push_back(L"// a comment between entries\r\n");
    lines.push_back(L"0001:0101:1 -- C:\\V\\Veltrano.exe   \r\n");
    std::size_t taken = 0;
    const LoadedLog log = Parse(lines, &taken);
    EXPECT_EQ(taken, lines.size());
    EXPECT_EQ(log.version, 1);
    EXPECT_EQ(log.earlierProduct, L"Veltrano 7.04c");
    EXPECT_EQ(log.installFolder, L"C:\\V");
    EXPECT_EQ(log.startMenuFolder, L"C:\\S");
    ASSERT_EQ(log.entries.size(), 2u);
    // Trailing spaces before CR LF are trimmed from the path, and the middle field 0101 gives
    // subtype 1.
    EXPECT_EQ(log.entries.back().path, L"C:\\V\\Veltrano.exe");
    EXPECT_EQ(log.entries.back().subtype, 1);
}

TEST(LogText, ParserStopsWhereTheFormatEnds) {
    struct Case {
        const char* what;
        std::size_t line;        // replaced line
        const wchar_t* text;     // its text
        std::size_t entries;     // entries kept
        bool headerFolders;      // installFolder read
    };
    const Case cases[] = {
        {"first line no comment", 0, L"0000:00ff:1 -- C:\\A\r\n", 0, false},
        {"other version", 0, L"// Uninstall Log File v2\r\n", 0, false},
        {"no version number", 0, L"// Uninstall Log File v\r\n", 0, false},
        {"no Install line", 2, L"// Veltrano\r\n", 0, false},
        {"no Install Path", 3, L"// Path : C:\\V\r\n", 0, false},
        {"kind 8", 7, L"0001:0800:1 -- C:\\B\r\n", 1, true},
        {"flag digit 2", 7, L"0001:00ff:2 -- C:\\B\r\n", 1, true},
        {"blank line", 7, L"\r\n", 1, true},
    };
    for (const Case& c : cases) {
        std::vector<std::wstring> lines = WrittenHeader;
        lines.push_back(L"0000:00ff:1 -- C:\\A\r\n");
        lines.push_back(L"0001:00ff:1 -- C:\\B\r\n");
        lines.push_back(L"0002:00ff:1 -- C:\\C\r\n");
        lines[c.line] = c.text;
        const LoadedLog log = Parse(lines);
        EXPECT_EQ(log.entries.size(), c.entries) << c.what;
        EXPECT_EQ(log.installFolder.has_value(), c.headerFolders) << c.what;
    }
}

// A path is cut at a NUL wherever it is used, and the writer puts no control character in a
// line: "doc.txt<NUL>.lnk" would pass for a link and name doc.txt.
TEST(LogText, ControlCharactersMakeALineMalformed) {
    // The list spans the C0 range (NUL to 0x1F, tab and LF included) and DEL.
    for (const wchar_t c : {L'\0', L'\x01', L'\t', L'\n', L'\x1B', L'\x1F', L'\x7F'}) {
        const std::wstring path = std::wstring(L"C:\\S\\doc.txt") + c + L".lnk";
        EXPECT_FALSE(ParseEntryLine(L"0007:02ff:1 -- " + path)) << static_cast<int>(c);

        std::vector<std::wstring> lines = WrittenHeader;
        lines.push_back(L"0000:00ff:1 -- C:\\V\r\n");
        lines.push_back(L"0001:02ff:1 -- " + path + L"\r\n");
        std::size_t taken = 0;
        // The malformed second entry stops the parsing, so only the first entry is kept and one
        // line fewer is taken.
        EXPECT_EQ(Parse(lines, &taken).entries.size(), 1u) << static_cast<int>(c);
        EXPECT_EQ(taken, lines.size() - 1) << static_cast<int>(c);

        lines = WrittenHeader;
        // A control character in the Install Path also leaves installFolder unset.
        lines[3] = std::wstring(L"// Install Path : C:\\") + c + L"V\r\n";
        EXPECT_FALSE(Parse(lines).installFolder) << static_cast<int>(c);
    }
    // é, the no-break space and U+0080 pass, since only C0 controls and DEL are refused.
    EXPECT_TRUE(ParseEntryLine(L"0007:02ff:1 -- C:\\S\\\u00e9\u00a0\u0080.lnk")) << "only C0 controls and DEL";
}

TEST(LogText, ByteOrderMarkThenEveryLineIsOneWriteAndFailuresDoNotStop) {
    std::vector<std::string> writes;
    const std::vector<std::wstring> lines{L"a\r\n", L"b\r\n", L"c\r\n"};
    // The mark is the first write, so the second write, the one that fails, is "a\r\n".
    const auto failSecond = [&](const std::string& bytes) {
        writes.push_back(bytes);
        return writes.size() != 2;
    };
    // The result is false because one write failed. The writing still goes on: four writes are the
    // mark plus three lines.
    EXPECT_FALSE(WriteLogBytes(lines, failSecond));
    ASSERT_EQ(writes.size(), 4u);
    EXPECT_EQ(writes[0], std::string("\xFF\xFE", 2));
    // Each line is written as UTF-16LE, so "c\r\n" takes six bytes.
    EXPECT_EQ(writes[3], std::string("c\0\r\0\n\0", 6));
    writes.clear();
    EXPECT_TRUE(WriteLogBytes(lines, [&](const std::string& bytes) {
        writes.push_back(bytes);
        return true;
    }));
}

}  // namespace
