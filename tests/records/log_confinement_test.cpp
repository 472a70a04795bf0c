// Where a log's entries may lie, for the uninstaller and for an update reading an earlier log.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <list>
#include <optional>
#include <string>
#include <vector>

#include "records/account_profiles.h"
#include "records/log_confinement.h"
#include "tests/records/records_test_util.h"

namespace {

using records_test::Entry;

// Tests the checks on where a log's entries may lie. EntryOutside walks a list of entries against
// an InstallationFolders set and returns the first path that falls outside it, or nullopt when all
// fit. InstallationFoldersOf builds that set from the install folder, the places a log recorded
// and a MachineFolders description, and it admits recorded folders only when they pass its rules.
// The smaller path predicates beneath them are tested directly as well. The constants describe one
// fixed machine layout that all these tests share.
const std::wstring Install = L"C:\\Program Files\\Corvenna\\Veltrano 7";
const std::wstring CommonData = L"C:\\ProgramData\\Corvenna";
const std::wstring PublicDesktop = L"C:\\Users\\Public\\Desktop";
const std::wstring UserDesktop = L"C:\\Users\\bob\\Desktop";
const std::wstring CommonPrograms = L"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs";
const std::wstring UserPrograms = L"C:\\Users\\bob\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs";
const std::wstring EarlierInstall = L"D:\\Apps\\Veltrano 7";
// By their contents, the five lists are install folders including an earlier one, data folders,
// desktops, program folders and samples folders.
const InstallationFolders Folders{{Install, EarlierInstall},
                                  {CommonData, L"C:\\Users\\bob\\AppData\\Roaming\\Corvenna"},
                                  {PublicDesktop, UserDesktop},
                                  {CommonPrograms, UserPrograms},
                                  {PublicDesktop + L"\\Veltrano Examples", UserDesktop + L"\\Veltrano Examples"}};

// One verdict: an entry of this kind, subtype and path, and whether it is expected to fit.
struct Case {
    EntryKind kind;
    std::int32_t subtype;
    std::wstring path;
    bool fits;
};

void ExpectVerdicts(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        // A Folder entry for the install folder comes first, and it always fits, so any path
        // reported as outside has to be the case's own path.
        std::list<UninstallLogEntry> entries{Entry(EntryKind::Folder, Install),
                                             Entry(c.kind, c.path, true, c.subtype)};
        const auto outside = EntryOutside(entries, Folders);
        // !outside is true when EntryOutside returns nullopt, that is when both entries fit.
        EXPECT_EQ(!outside, c.fits) << static_cast<int>(c.kind) << " " << testing::PrintToString(c.path);
        if (outside) {
            EXPECT_EQ(*outside, c.path);
        }
    }
}

TEST(LogConfinement, Files) {
    const EntryKind file = EntryKind::File;
    // A file fits only strictly below a folder of its set, with case ignored. Refused: the folder
    // itself, a name that only starts like it (" Old"), and any path with ".", "..", a forward
    // slash, a doubled separator, a trailing dot or space, a stream suffix, a wildcard, an
    // embedded null, no drive, or a UNC share. Subtype 4 files fit only inside a samples folder,
    // and a subtype 1 file there is refused.
    ExpectVerdicts({
        {file, 0, Install + L"\\Lang\\Veltrano.en.dll", true},
        {file, 1, L"c:\\program files\\corvenna\\veltrano 7\\Veltrano.exe", true},
        {file, 3, CommonData + L"\\Veltrano 7\\Objects.vlb", true},
        {file, 4, PublicDesktop + L"\\Veltrano Examples\\House.vtp", true},
        {file, 4, UserDesktop + L"\\Veltrano Examples\\Textures\\Wood.png", true},
        {file, 4, PublicDesktop + L"\\House.vtp", false},
        {file, 1, PublicDesktop + L"\\Veltrano Examples\\Veltrano.exe", false},
        {file, 1, Install, false},
        {file, 3, CommonData, false},
        {file, 1, Install + L" Old\\Veltrano.exe", false},
        {file, 0, Install + L"\\..\\..\\..\\Windows\\system32\\kernel32.dll", false},
        {file, 1, Install + L"\\.\\Veltrano.exe", false},
        {file, 1, Install + L"/Veltrano.exe", false},
        {file, 1, Install + L"\\\\Veltrano.exe", false},
        {file, 1, Install + L"\\Veltrano.exe.", false},
        {file, 1, Install + L"\\Veltrano.exe ", false},
        {file, 1, Install + L"\\Veltrano.exe:Zone.Identifier", false},
        {file, 1, Install + L"\\*.exe", false},
        {file, 1, Install + L"\\Veltrano.exe" + std::wstring(1, L'\0') + L"x", false},
        {file, 0, L"C:\\Windows\\system32\\kernel32.dll", false},
        {file, 1, L"Veltrano.exe", false},
        {file, 1, L"\\\\server\\share\\Veltrano.exe", false},
        // An earlier installation that the log merged.
        {file, 1, EarlierInstall + L"\\Veltrano.exe", true},
        {file, 0, EarlierInstall + L"\\Lang\\Veltrano.de.dll", true},
        {file, 1, L"D:\\Apps\\Veltrano.exe", false},
        // Samples only in the samples folders the installations made.
        {file, 4, PublicDesktop + L"\\Veltrano Examples\\Textures\\Stone.png", true},
        {file, 4, UserDesktop + L"\\Projects\\Report.vtp", false},
        {file, 4, PublicDesktop + L"\\Other Examples\\House.vtp", false},
        {file, 4, PublicDesktop + L"\\Veltrano Examples", false},
    });
}

TEST(LogConfinement, Folders) {
    const EntryKind folder = EntryKind::Folder;
    // A folder fits when it is a folder of the set or lies below one, and so does the direct
    // parent of an install folder. The grandparent, a drive root, a desktop or programs folder
    // itself, a trailing separator, and paths with ".." are refused. A data folder itself fits.
    ExpectVerdicts({
        {folder, -1, Install + L"\\Lang", true},
        {folder, -1, L"C:\\Program Files\\Corvenna", true},
        {folder, -1, CommonData, true},
        {folder, -1, CommonData + L"\\Veltrano 7\\Textures", true},
        {folder, -1, PublicDesktop + L"\\Veltrano Examples", true},
        {folder, -1, CommonPrograms + L"\\Corvenna", true},
        {folder, -1, UserPrograms + L"\\Corvenna\\Veltrano 7", true},
        {folder, -1, L"C:\\", false},
        {folder, -1, L"C:", false},
        {folder, -1, L"C:\\ProgramData", false},
        {folder, -1, L"C:\\Windows", false},
        {folder, -1, L"C:\\Program Files\\Other", false},
        {folder, -1, Install + L" Old", false},
        {folder, -1, PublicDesktop, false},
        {folder, -1, UserDesktop + L"\\", false},
        {folder, -1, CommonPrograms, false},
        {folder, -1, Install + L"\\..\\..\\..\\Windows", false},
        {folder, -1, CommonData + L"\\..", false},
        {folder, -1, EarlierInstall, true},
        {folder, -1, L"D:\\Apps", true},
        {folder, -1, EarlierInstall + L"\\Lang", true},
        {folder, -1, L"D:\\Apps\\Other", false},
        {folder, -1, UserDesktop + L"\\Veltrano Examples\\Textures", true},
        {folder, -1, UserDesktop + L"\\Projects", false},
        {folder, -1, PublicDesktop + L"\\Other Examples\\Textures", false},
    });
}

TEST(LogConfinement, Links) {
    const std::wstring group = CommonPrograms + L"\\Corvenna\\Veltrano 7";
    // Shortcuts must end in .lnk in any case. Menu and uninstall shortcuts go in a programs folder
    // or below it, and desktop shortcuts directly on a desktop. An empty path is accepted for a
    // desktop shortcut. A bare ".lnk", "..", a stream, a trailing dot, an embedded null, or a link
    // in the samples folder are refused.
    ExpectVerdicts({
        {EntryKind::MenuShortcut, -1, group + L"\\Veltrano 7.04d.lnk", true},
        {EntryKind::UninstallShortcut, -1, group + L"\\Uninstall Veltrano.LNK", true},
        {EntryKind::MenuShortcut, -1, UserPrograms + L"\\Veltrano 7.04d.lnk", true},
        {EntryKind::DesktopShortcut, -1, PublicDesktop + L"\\Veltrano 7.04d.lnk", true},
        {EntryKind::DesktopShortcut, -1, UserDesktop + L"\\Veltrano 7.04d.lnk", true},
        {EntryKind::DesktopShortcut, -1, L"", true},
        {EntryKind::MenuShortcut, -1, L"C:\\Windows\\win.ini", false},
        {EntryKind::MenuShortcut, -1, group + L"\\Readme.txt", false},
        {EntryKind::MenuShortcut, -1, group + L"\\doc.txt" + std::wstring(1, L'\0') + L".lnk", false},
        {EntryKind::MenuShortcut, -1, L"C:\\Victim\\Other.lnk", false},
        {EntryKind::MenuShortcut, -1, CommonPrograms + L".lnk", false},
        {EntryKind::MenuShortcut, -1, PublicDesktop + L"\\Veltrano 7.04d.lnk", false},
        {EntryKind::UninstallShortcut, -1, group + L"\\..\\..\\..\\x.lnk", false},
        {EntryKind::UninstallShortcut, -1, group + L"\\.lnk", false},
        {EntryKind::UninstallShortcut, -1, L".lnk", false},
        {EntryKind::UninstallShortcut, -1, group + L"\\x.lnk:stream", false},
        {EntryKind::DesktopShortcut, -1, PublicDesktop + L"\\Veltrano Examples\\x.lnk", false},
        {EntryKind::DesktopShortcut, -1, group + L"\\Veltrano 7.04d.lnk", false},
        {EntryKind::DesktopShortcut, -1, Install + L"\\Veltrano 7.04d.lnk", false},
        {EntryKind::DesktopShortcut, -1, PublicDesktop + L"\\x.lnk.", false},
    });
}

TEST(LogConfinement, EntriesWithoutAPathAndTheFirstOutside) {
    // Entries whose path is a display text or empty are passed over. C:\Windows comes before
    // win.ini in the list, so it is the path reported.
    const std::list<UninstallLogEntry> entries{
        Entry(EntryKind::DirectXRuntime, L"Mise \u00e0 jour de DirectX..."),
        Entry(EntryKind::UninstallKey, L""),
        Entry(EntryKind::ClassesRoot, L""),
        Entry(EntryKind::File, Install + L"\\Veltrano.exe", true, 1),
        Entry(EntryKind::Folder, L"C:\\Windows"),
        Entry(EntryKind::File, L"C:\\Windows\\win.ini", true, 1),
    };
    EXPECT_EQ(EntryOutside(entries, Folders), std::optional<std::wstring>(L"C:\\Windows"));
    // The same list without its last two entries, so only fitting entries remain.
    const std::list<UninstallLogEntry> fitting(entries.begin(), std::prev(entries.end(), 2));
    EXPECT_EQ(EntryOutside(fitting, Folders), std::nullopt);
}

TEST(LogConfinement, BelowAFolder) {
    // Strictly below only, with a trailing separator on the folder allowed and a drive root
    // working as a folder. The folder itself, a ".." path, or a relative folder give false.
    EXPECT_TRUE(IsBelowFolder(Install + L"\\Uninstall.exe", Install));
    EXPECT_TRUE(IsBelowFolder(Install + L"\\Uninstall.exe", Install + L"\\"));
    EXPECT_TRUE(IsBelowFolder(L"D:\\Veltrano 7", L"D:\\"));
    EXPECT_FALSE(IsBelowFolder(Install, Install));
    EXPECT_FALSE(IsBelowFolder(Install + L"\\..\\x", Install));
    EXPECT_FALSE(IsBelowFolder(Install + L"\\x", L"Corvenna"));
}

// A machine with two accounts, alice and bob (who runs the uninstaller), and the system's folders.
MachineFolders TwoAccounts() {
    MachineFolders machine;
    machine.dataFolders = {CommonData, L"C:\\Users\\bob\\AppData\\Roaming\\Corvenna"};
    machine.desktops = {PublicDesktop, UserDesktop};
    machine.programFolders = {CommonPrograms, UserPrograms};
    machine.profiles = {L"C:\\Users\\alice", L"C:\\Users\\bob"};
    // These are folders that the recorded-folder tests expect to be refused; they include the
    // running account's profile and desktop.
    machine.systemFolders = {L"C:\\Windows", L"C:\\Program Files", L"C:\\ProgramData", L"C:\\Users",
                             L"C:\\Users\\bob", L"C:\\Users\\bob\\Desktop", PublicDesktop, CommonPrograms};
    machine.windowsFolder = L"C:\\Windows";
    return machine;
}

bool Has(const std::vector<std::wstring>& folders, const std::wstring& folder) {
    return std::find(folders.begin(), folders.end(), folder) != folders.end();
}

// Another installation's folder recorded by an update counts where an installation can be.
TEST(LogConfinement, RecordedEarlierInstallationFolders) {
    const struct {
        std::wstring folder;
        bool accepted;
    } cases[] = {
        {L"D:\\Apps\\Veltrano 7", true},
        {L"C:\\Program Files\\Corvenna\\Veltrano 7", true},
        {L"C:\\Users\\bob\\Apps\\Veltrano", true},
        {L"C:\\Program Files", false},
        {L"C:\\", false},
        {L"D:\\", false},
        {L"C:\\Users", false},
        {L"C:\\Users\\bob", false},
        {L"C:\\Windows", false},
        {L"C:\\Windows\\System32", false},
        {L"C:\\Windows\\Veltrano 7", false},
        {L"C:\\ProgramData", false},
        {L"Veltrano 7", false},
        {L"D:\\Apps\\..\\..\\Windows", false},
        {L"D:\\Apps\\Veltrano 7.", false},
    };
    // Each case records one earlier install folder. The current install folder always stays first,
    // and the recorded one is added only when it is absolute, not a root, free of ".." and a
    // trailing dot, not one of TwoAccounts' system folders, and not inside the Windows folder.
    for (const auto& c : cases) {
        RecordedPlaces places;
        places.earlierInstallFolders = {c.folder};
        const InstallationFolders folders = InstallationFoldersOf(Install, places, TwoAccounts());
        EXPECT_EQ(folders.installFolders.front(), Install);
        EXPECT_EQ(Has(folders.installFolders, c.folder), c.accepted) << testing::PrintToString(c.folder);
    }
}

// The per-user folders of the account that installed count when they are that account's
// folders of their kind in a profile the system lists; those of other places do not.
TEST(LogConfinement, RecordedPerUserFoldersOfAProfile) {
    const std::wstring alice = L"C:\\Users\\alice";
    const struct {
        const char* what;
        // Member pointers let one table give both the field a folder is recorded in and the field
        // it should then appear in.
        std::vector<std::wstring> RecordedPlaces::*recorded;
        std::vector<std::wstring> InstallationFolders::*accepted;
        std::wstring folder;
        bool counts;
    } cases[] = {
        {"data", &RecordedPlaces::userDataFolders, &InstallationFolders::dataFolders,
         alice + L"\\AppData\\Roaming\\Corvenna", true},
        {"desktop", &RecordedPlaces::userDesktops, &InstallationFolders::desktops, alice + L"\\Desktop", true},
        {"programs", &RecordedPlaces::userProgramFolders, &InstallationFolders::programFolders,
         alice + L"\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs", true},
        {"data, case as typed", &RecordedPlaces::userDataFolders, &InstallationFolders::dataFolders,
         L"c:\\users\\ALICE\\appdata\\roaming\\corvenna", true},
        {"a profile the system does not list", &RecordedPlaces::userDesktops, &InstallationFolders::desktops,
         L"C:\\Users\\mallory\\Desktop", false},
        {"another folder of the profile", &RecordedPlaces::userDesktops, &InstallationFolders::desktops,
         alice + L"\\Documents", false},
        {"the profile itself", &RecordedPlaces::userDataFolders, &InstallationFolders::dataFolders, alice, false},
        {"the whole roaming folder", &RecordedPlaces::userDataFolders, &InstallationFolders::dataFolders,
         alice + L"\\AppData\\Roaming", false},
        {"a step back", &RecordedPlaces::userDesktops, &InstallationFolders::desktops,
         alice + L"\\Desktop\\..\\..\\..\\Windows", false},
        {"the desktop's kind named as data", &RecordedPlaces::userDataFolders, &InstallationFolders::dataFolders,
         alice + L"\\Desktop", false},
        {"another drive", &RecordedPlaces::userDesktops, &InstallationFolders::desktops, L"D:\\Users\\alice\\Desktop",
         false},
    };
    // A recorded folder counts only when it is exactly the folder of its kind inside a listed
    // profile, with case ignored. The profile itself, another folder of the profile, the roaming
    // folder, another drive, a ".." path or a folder of another kind are refused.
    for (const auto& c : cases) {
        RecordedPlaces places;
        (places.*c.recorded).push_back(c.folder);
        const InstallationFolders folders = InstallationFoldersOf(Install, places, TwoAccounts());
        EXPECT_EQ(Has(folders.*c.accepted, c.folder), c.counts) << c.what;
        // The running account's folders count whatever the log records.
        EXPECT_TRUE(Has(folders.desktops, UserDesktop)) << c.what;
    }
    // What one of alice's folders holds now fits, what lies in a folder of mallory's does not.
    RecordedPlaces places;
    // One recorded desktop belongs to a listed profile and one to an unlisted profile. Only the
    // first joins desktops, so a shortcut on the second is reported as outside.
    places.userDesktops = {alice + L"\\Desktop", L"C:\\Users\\mallory\\Desktop"};
    places.userProgramFolders = {alice + L"\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs"};
    const InstallationFolders folders = InstallationFoldersOf(Install, places, TwoAccounts());
    const std::list<UninstallLogEntry> alices{
        Entry(EntryKind::DesktopShortcut, alice + L"\\Desktop\\Veltrano 7.04d.lnk"),
        Entry(EntryKind::MenuShortcut,
              alice + L"\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Veltrano\\Veltrano.lnk")};
    EXPECT_EQ(EntryOutside(alices, folders), std::nullopt);
    const std::wstring mallorys = L"C:\\Users\\mallory\\Desktop\\Veltrano 7.04d.lnk";
    EXPECT_EQ(EntryOutside({Entry(EntryKind::DesktopShortcut, mallorys)}, folders), mallorys);
}

// A samples folder counts directly on a desktop the machine confirms, nowhere else.
TEST(LogConfinement, RecordedSamplesFolders) {
    const std::wstring aliceDesktop = L"C:\\Users\\alice\\Desktop";
    const struct {
        std::wstring folder;
        bool counts;
    } cases[] = {
        {PublicDesktop + L"\\Veltrano Examples", true},
        {UserDesktop + L"\\Exemples Veltrano", true},
        {aliceDesktop + L"\\Veltrano Examples", true},
        {L"C:\\Users\\mallory\\Desktop\\Veltrano Examples", false},
        {PublicDesktop, false},
        {PublicDesktop + L"\\Projects\\Veltrano Examples", false},
        {Install + L"\\Examples", false},
        {PublicDesktop + L"\\..\\Documents", false},
    };
    // The recorded samples folder counts only when it lies directly on a confirmed desktop,
    // whatever its name: the public desktop, the running account's desktop, or a recorded desktop
    // of a listed profile.
    for (const auto& c : cases) {
        RecordedPlaces places;
        places.userDesktops = {aliceDesktop};
        places.samplesFolders = {c.folder};
        const InstallationFolders folders = InstallationFoldersOf(Install, places, TwoAccounts());
        EXPECT_EQ(folders.samplesFolders, c.counts ? std::vector<std::wstring>{c.folder} : std::vector<std::wstring>{})
            << testing::PrintToString(c.folder);
    }
}

// A log of an older installer recorded no samples folder: its samples show the folders.
TEST(LogConfinement, SamplesFoldersOfALogThatRecordedNone) {
    // With no samples folder recorded, each subtype 4 file yields the folder directly on a given
    // desktop that holds it, once each and in first-seen order. A file lying directly on a
    // desktop, one that is on no desktop, and files of other subtypes add nothing.
    const std::list<UninstallLogEntry> entries{
        Entry(EntryKind::Folder, PublicDesktop + L"\\Veltrano 7.03 Examples"),
        Entry(EntryKind::File, PublicDesktop + L"\\Veltrano 7.03 Examples\\House.vtp", true, 4),
        Entry(EntryKind::File, PublicDesktop + L"\\Veltrano 7.03 Examples\\Textures\\Oak.png", true, 4),
        Entry(EntryKind::File, UserDesktop + L"\\Samples\\Chair.vtp", true, 4),
        Entry(EntryKind::File, PublicDesktop + L"\\Loose.vtp", true, 4),
        Entry(EntryKind::File, CommonData + L"\\Textures\\Veltrano 7\\Wood.png", true, 4),
        Entry(EntryKind::File, PublicDesktop + L"\\Other\\Veltrano.exe", true, 1),
    };
    EXPECT_EQ(SamplesFoldersOf(entries, {PublicDesktop, UserDesktop}),
              (std::vector<std::wstring>{PublicDesktop + L"\\Veltrano 7.03 Examples", UserDesktop + L"\\Samples"}));
}

TEST(LogConfinement, ProgramGroups) {
    // Folders of the programs tree that the system owns: a group at or below them is refused.
    const std::vector<std::wstring> system{CommonPrograms + L"\\Startup", UserPrograms + L"\\Startup",
                                           CommonPrograms + L"\\Administrative Tools"};
    const struct {
        std::wstring folder;
        bool group;
    } cases[] = {
        {CommonPrograms + L"\\Corvenna\\Veltrano 7", true},
        {UserPrograms + L"\\Veltrano", true},
        {CommonPrograms, false},
        {UserPrograms + L"\\", false},
        {CommonPrograms + L"\\Startup", false},
        {CommonPrograms + L"\\StartUp\\Corvenna", false},
        {UserPrograms + L"\\Startup", false},
        {CommonPrograms + L"\\Administrative Tools", false},
        {CommonPrograms + L"\\Startup Helpers", true},
        {L"C:\\Veltrano", false},
        {L"", false},
        {CommonPrograms + L"\\Corvenna\\..\\Startup", false},
    };
    // A group lies strictly below one of the two programs folders and not at or below a system
    // folder, compared without case ("StartUp"). A name that only starts like one ("Startup
    // Helpers") still counts, while an empty path and ".." are refused.
    for (const auto& c : cases) {
        EXPECT_EQ(IsProgramGroup(c.folder, {CommonPrograms, UserPrograms}, system), c.group)
            << testing::PrintToString(c.folder);
    }
}

TEST(LogConfinement, FolderItselfAndDirectlyIn) {
    // A trailing separator is accepted on the second argument only, and case is ignored.
    EXPECT_TRUE(IsSameFolder(Install, Install + L"\\"));
    EXPECT_TRUE(IsSameFolder(L"c:\\program files\\corvenna\\veltrano 7", Install));
    EXPECT_FALSE(IsSameFolder(Install + L"\\", Install));
    // Only one level below counts, and the folder itself is not in itself.
    EXPECT_TRUE(IsDirectlyIn(Install + L"\\Veltrano.exe", Install));
    EXPECT_FALSE(IsDirectlyIn(Install + L"\\Lang\\Veltrano.en.dll", Install));
    EXPECT_FALSE(IsDirectlyIn(Install, Install));
    // The folder of the given kind is checked inside each listed profile. A profile listed with a
    // trailing separator does not match, and an empty list matches nothing.
    EXPECT_TRUE(IsProfileFolder(L"C:\\Users\\alice\\Desktop", ProfileDesktop, {L"C:\\Users\\alice"}));
    EXPECT_FALSE(IsProfileFolder(L"C:\\Users\\alice\\Desktop", ProfileDesktop, {L"C:\\Users\\alice\\"}));
    EXPECT_FALSE(IsProfileFolder(L"C:\\Users\\alice\\Desktop", ProfileDesktop, {}));
}

}  // namespace
