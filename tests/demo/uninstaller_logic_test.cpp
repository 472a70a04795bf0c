// The uninstaller's decisions on a log: what it refuses, what it removes in which order, what
// it keeps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "demo/uninstaller/log_check.h"
#include "demo/uninstaller/removal.h"
#include "demo/uninstaller/removal_order.h"
#include "records/log_text.h"
#include "tests/records/records_test_util.h"

namespace {

using records_test::Entry;
using records_test::Utf16File;

// Serves both as the header's install folder and as the parent of the logged paths.
const std::wstring Folder = L"C:\\Program Files\\Corvenna\\Veltrano 7";

// A log as the installer writes it, entry lines after the header.
std::wstring LogText(const std::vector<UninstallLogEntry>& entries) {
    // Header lines first, then one entry line per entry, each numbered by its position in the
    // vector.
    std::wstring text;
    for (const std::wstring& line : LogHeaderLines(L"Veltrano 7.04d", L"", Folder, L"C:\\Menu")) text += line;
    for (std::size_t i = 0; i < entries.size(); ++i) text += LogEntryLine(i, entries[i], L"Veltrano 7");
    return text;
}

// Widens each byte to one wide character unchanged, which is enough for the ASCII-only text these
// tests write.
std::wstring DecodeAscii(const std::string& bytes) { return std::wstring(bytes.begin(), bytes.end()); }

const std::vector<UninstallLogEntry> Written{
    Entry(EntryKind::Folder, Folder),
    Entry(EntryKind::File, Folder + L"\\Veltrano.exe", true, 1),
    Entry(EntryKind::UninstallKey, L""),
};

TEST(UninstallerLog, TakesTheWholeLogOfAnInstallation) {
    // The same log, as file bytes, must check with no fault, give the install folder back from the
    // header and keep all three entries with the key last.
    const CheckedLog checked = CheckLogText(Utf16File(LogText(Written)), DecodeAscii);
    ASSERT_EQ(checked.fault, LogFault::none);
    EXPECT_EQ(checked.log.installFolder, Folder);
    ASSERT_EQ(checked.log.entries.size(), 3u);
    EXPECT_EQ(checked.log.entries.back().kind, EntryKind::UninstallKey);
}

TEST(UninstallerLog, TakesAnAnsiLog) {
    const std::wstring text = LogText(Written);
    // Narrowing each character to one byte keeps this text intact, since all of it is ASCII.
    const CheckedLog checked = CheckLogText(std::string(text.begin(), text.end()), DecodeAscii);
    EXPECT_EQ(checked.fault, LogFault::none);
    EXPECT_EQ(checked.log.entries.size(), 3u);
}

TEST(UninstallerLog, RefusesWhatIsNotTheWritersLog) {
    const std::wstring good = LogText(Written);
    const std::size_t thirdLine = good.find(L"\r\n", good.find(L"\r\n", good.find(L"\r\n") + 2) + 2) + 2;
    const std::size_t firstEntry = good.find(L"0000:");
    const struct {
        const char* what;
        std::string bytes;
        std::size_t line;
    } cases[] = {
        {"empty file", "", 1},
        {"header cut after three lines", Utf16File(good.substr(0, thirdLine)), 4},
        {"header cut inside line 4", Utf16File(good.substr(0, thirdLine + 12)), 4},
        {"no entry before the header ends",
         Utf16File(good.substr(0, thirdLine) + good.substr(firstEntry)), 4},
        {"damaged entry line", Utf16File(std::wstring(good).replace(firstEntry + 4, 1, L"#")), 7},
        {"unknown entry kind", Utf16File(std::wstring(good).replace(firstEntry + 5, 2, L"08")), 7},
        {"flag digit 2", Utf16File(std::wstring(good).replace(firstEntry + 10, 1, L"2")), 7},
        {"empty line among the entries", Utf16File(good + L"\r\n" + LogEntryLine(3, Written[0], L"")), 10},
        {"comment among the entries", Utf16File(good + L"// more\r\n"), 10},
        {"odd byte at the end", Utf16File(good) + "x", 10},
        {"line longer than the reader takes", Utf16File(good + std::wstring(600, L'x') + L"\r\n"), 10},
        {"NUL inside a path", Utf16File(std::wstring(good).insert(good.find(L"Veltrano.exe") + 8, 1, L'\0')), 8},
        {"escape inside a path", Utf16File(std::wstring(good).insert(good.find(L"Veltrano.exe"), 1, L'\x1B')), 8},
        {"tab inside the header", Utf16File(std::wstring(good).insert(good.find(L"Install Path"), 1, L'\t')), 4},
    };
    // Every case must be refused as malformed at the expected 1-based line: 1 for an empty file, 4
    // for a broken header, 7 or 8 for a fault in the first or second entry, and 10 for anything
    // added after the three entries.
    for (const auto& c : cases) {
        const CheckedLog checked = CheckLogText(c.bytes, DecodeAscii);
        EXPECT_EQ(checked.fault, LogFault::malformed) << c.what;
        EXPECT_EQ(checked.line, c.line) << c.what;
    }
}

// The places recorded after the header are comments before the first entry: the strict
// reading takes them, and keeps them for the confinement.
TEST(UninstallerLog, TakesThePlacesRecordedAfterTheHeader) {
    // LogPlaceLines writes earlier install folders, sample folders and user desktops between the
    // header and the first entry; each list must come back unchanged, and the entry count must not
    // grow.
    RecordedPlaces places;
    places.earlierInstallFolders = {L"D:\\Apps\\Veltrano 7"};
    places.samplesFolders = {L"C:\\Users\\Public\\Desktop\\Veltrano Examples"};
    places.userDesktops = {L"C:\\Users\\alice\\Desktop"};
    std::wstring text;
    for (const std::wstring& line : LogHeaderLines(L"Veltrano 7.04d", L"", Folder, L"C:\\Menu")) text += line;
    for (const std::wstring& line : LogPlaceLines(places)) text += line;
    for (std::size_t i = 0; i < Written.size(); ++i) text += LogEntryLine(i, Written[i], L"Veltrano 7");
    const CheckedLog checked = CheckLogText(Utf16File(text), DecodeAscii);
    ASSERT_EQ(checked.fault, LogFault::none);
    EXPECT_EQ(checked.log.places.earlierInstallFolders, places.earlierInstallFolders);
    EXPECT_EQ(checked.log.places.samplesFolders, places.samplesFolders);
    EXPECT_EQ(checked.log.places.userDesktops, places.userDesktops);
    EXPECT_EQ(checked.log.entries.size(), Written.size());
}

// What an installation finds the installed product by, its registry data and its program, goes
// after the folders: an installation run over a removal that ended before them still finds the
// product and takes over what is left.
TEST(UninstallerOrder, RegistrationFirstThenNewestFirstThenFoldersDeepestFirstThenWhatFindsTheProduct) {
    const std::list<UninstallLogEntry> entries{
        Entry(EntryKind::Folder, L"C:\\A"),
        Entry(EntryKind::Folder, L"C:\\A\\B"),
        Entry(EntryKind::File, L"C:\\A\\V.exe", true, 1),
        Entry(EntryKind::File, L"C:\\A\\B\\f.dll", true, 0),
        Entry(EntryKind::File, L"C:\\A\\B\\failed.dll", false, 0),
        Entry(EntryKind::Folder, L"C:\\M"),
        Entry(EntryKind::Folder, L"C:\\M\\N\\O"),
        Entry(EntryKind::MenuShortcut, L"C:\\M\\N\\O\\V.lnk"),
        Entry(EntryKind::UninstallShortcut, L"", false),
        Entry(EntryKind::DirectXRuntime, L"Mise \u00e0 jour de DirectX..."),
        Entry(EntryKind::UninstallKey, L""),
        Entry(EntryKind::ClassesRoot, L"", false),
    };
    // ProductProgram answers C:\A\V.exe for C:\A, and an empty string for C:\M, which holds only a
    // shortcut further down.
    EXPECT_EQ(ProductProgram(entries, L"C:\\A"), L"C:\\A\\V.exe");
    EXPECT_EQ(ProductProgram(entries, L"C:\\M"), L"");
    std::vector<std::wstring> order;
    for (const UninstallLogEntry& entry : RemovalOrder(entries, L"C:\\A\\V.exe")) {
        order.push_back(std::to_wstring(static_cast<int>(entry.kind)) + L" " + entry.path);
    }
    // Each item is its kind as a number and its path. Files and shortcuts come in reverse log
    // order (V.lnk, logged after f.dll, goes first), then folders deepest first and later-logged
    // first at equal depth: C:\M\N\O, C:\A\B, C:\M, C:\A. The product program comes last;
    // failed.dll, logged with false, and the DirectX entry do not appear.
    const std::vector<std::wstring> expected{
        L"6 ",          L"2 C:\\M\\N\\O\\V.lnk", L"1 C:\\A\\B\\f.dll", L"0 C:\\M\\N\\O", L"0 C:\\A\\B",
        L"0 C:\\M",     L"0 C:\\A",               L"5 ",                 L"1 C:\\A\\V.exe",
    };
    EXPECT_EQ(order, expected);
}

// The expected values give the rule: subtype 3 is kept whenever it was written, subtype 4 only
// when written after the third argument (201 against 200, but not 200 itself), and subtypes 0 to 2
// never.
TEST(UninstallerOrder, KeepsTheUsersDataAndChangedSamples) {
    const struct {
        std::int32_t subtype;
        std::uint64_t written;
        bool kept;
    } cases[] = {
        {3, 100, true}, {3, 300, true},  {4, 100, false}, {4, 200, false},
        {4, 201, true}, {0, 300, false}, {1, 300, false}, {2, 300, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KeepsFile(Entry(EntryKind::File, L"C:\\f", true, c.subtype), c.written, 200), c.kept)
            << c.subtype << " written at " << c.written;
    }
}

// Links are looked for from the deepest folder of the installation that holds an item; an
// item outside them (a parent of the installation folder) from its own parent.
TEST(UninstallerRemoval, RootOfAnItem) {
    const std::vector<std::wstring> roots{Folder, L"C:\\ProgramData\\Corvenna",
                                          L"C:\\ProgramData\\Corvenna\\Textures"};
    const struct {
        const wchar_t* path;
        std::wstring root;
    } cases[] = {
        {L"C:\\Program Files\\Corvenna\\Veltrano 7\\Lang\\Veltrano.de.dll", Folder},
        {L"c:\\program files\\corvenna\\veltrano 7", Folder},
        {L"C:\\ProgramData\\Corvenna\\Textures\\Veltrano 7\\wood.bmp", L"C:\\ProgramData\\Corvenna\\Textures"},
        {L"C:\\ProgramData\\Corvenna\\Veltrano 7", L"C:\\ProgramData\\Corvenna"},
        {L"C:\\Program Files\\Corvenna", L"C:\\Program Files"},
        {L"C:\\ProgramData\\CorvennaX\\f", L"C:\\ProgramData\\CorvennaX"},
    };
    // Matching ignores case and needs whole path components, so CorvennaX is not under Corvenna.
    // The deepest root holding a path wins (Textures over Corvenna for wood.bmp), a root maps to
    // itself, and a path under no root maps to its own parent folder.
    for (const auto& c : cases) EXPECT_EQ(RootOf(c.path, roots), c.root) << c.path;
}

}  // namespace
