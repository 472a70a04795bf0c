// Where a log's entries may lie, for the uninstaller and for an update reading an earlier log.
#include <gtest/gtest.h>

#include <iterator>
#include <list>
#include <optional>
#include <string>
#include <vector>

#include "records/log_confinement.h"
#include "tests/records/records_test_util.h"

namespace {

using records_test::Entry;

const std::wstring Install = L"C:\\Program Files\\Corvenna\\Veltrano 7";
const std::wstring CommonData = L"C:\\ProgramData\\Corvenna";
const std::wstring PublicDesktop = L"C:\\Users\\Public\\Desktop";
const std::wstring UserDesktop = L"C:\\Users\\bob\\Desktop";
const std::wstring CommonPrograms = L"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs";
const std::wstring UserPrograms = L"C:\\Users\\bob\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs";
const InstallationFolders Folders{Install,
                                  {CommonData, L"C:\\Users\\bob\\AppData\\Roaming\\Corvenna"},
                                  {PublicDesktop, UserDesktop},
                                  {CommonPrograms, UserPrograms}};

struct Case {
    EntryKind kind;
    std::int32_t subtype;
    std::wstring path;
    bool fits;
};

void ExpectVerdicts(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        std::list<UninstallLogEntry> entries{Entry(EntryKind::Folder, Install),
                                             Entry(c.kind, c.path, true, c.subtype)};
        const auto outside = EntryOutside(entries, Folders);
        EXPECT_EQ(!outside, c.fits) << static_cast<int>(c.kind) << " " << testing::PrintToString(c.path);
        if (outside) {
            EXPECT_EQ(*outside, c.path);
        }
    }
}

TEST(LogConfinement, Files) {
    const EntryKind file = EntryKind::File;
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
    });
}

TEST(LogConfinement, Folders) {
    const EntryKind folder = EntryKind::Folder;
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
    });
}

TEST(LogConfinement, Links) {
    const std::wstring group = CommonPrograms + L"\\Corvenna\\Veltrano 7";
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
    const std::list<UninstallLogEntry> entries{
        Entry(EntryKind::DirectXRuntime, L"Mise \u00e0 jour de DirectX..."),
        Entry(EntryKind::UninstallKey, L""),
        Entry(EntryKind::ClassesRoot, L""),
        Entry(EntryKind::File, Install + L"\\Veltrano.exe", true, 1),
        Entry(EntryKind::Folder, L"C:\\Windows"),
        Entry(EntryKind::File, L"C:\\Windows\\win.ini", true, 1),
    };
    EXPECT_EQ(EntryOutside(entries, Folders), std::optional<std::wstring>(L"C:\\Windows"));
    const std::list<UninstallLogEntry> fitting(entries.begin(), std::prev(entries.end(), 2));
    EXPECT_EQ(EntryOutside(fitting, Folders), std::nullopt);
}

TEST(LogConfinement, BelowAFolder) {
    EXPECT_TRUE(IsBelowFolder(Install + L"\\Uninstall.exe", Install));
    EXPECT_TRUE(IsBelowFolder(Install + L"\\Uninstall.exe", Install + L"\\"));
    EXPECT_TRUE(IsBelowFolder(L"D:\\Veltrano 7", L"D:\\"));
    EXPECT_FALSE(IsBelowFolder(Install, Install));
    EXPECT_FALSE(IsBelowFolder(Install + L"\\..\\x", Install));
    EXPECT_FALSE(IsBelowFolder(Install + L"\\x", L"Corvenna"));
}

}  // namespace
