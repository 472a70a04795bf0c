// A first installation of the demo payload on a clean machine, checked file by file, link by
// link and value by value.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <cstdio>
#include <regex>

#include "tests/e2e/host_run.h"
#include "tests/e2e/installation_checks.h"
#include "tests/e2e/payload_table.h"

namespace {

using namespace e2e;

std::wstring Quoted(const std::wstring& path) {
    return path.find(L' ') == std::wstring::npos ? path : L"\"" + path + L"\"";
}

std::vector<std::wstring> TempEntries(const std::wstring& pattern) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    const HANDLE find = ::FindFirstFileW(pattern.c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return names;
    do names.push_back(found.cFileName);
    while (::FindNextFileW(find, &found));
    ::FindClose(find);
    return names;
}

std::wstring TempFolder() {
    wchar_t temp[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, temp);
    return temp;
}

// Whether the file system here keeps the not-content-indexed attribute at all.
bool KeepsNotContentIndexed() {
    wchar_t name[MAX_PATH] = {};
    ::GetTempFileNameW(TempFolder().c_str(), L"e2e", 0, name);
    ::SetFileAttributesW(name, FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
    const bool kept = (::GetFileAttributesW(name) & FILE_ATTRIBUTE_NOT_CONTENT_INDEXED) != 0;
    ::DeleteFileW(name);
    return kept;
}


TEST(FirstInstallation, PlacesRecordsAndRegistersEverything) {
    const std::wstring folder = DefaultInstallFolder();
    const std::wstring menu = DefaultMenuFolder();
    const std::wstring desktop = CommonDesktop();
    const std::vector<PayloadFile> files = ReadPayloadTable(DemoPayloadPath(), folder);
    ASSERT_EQ(files.size(), 71u);

    ExpectedLog expected(folder, menu);
    std::wstring program;
    std::wstring uninstaller;
    for (const PayloadFile& file : files) {
        if (file.kind == cv::temporary) continue;
        expected.File(file.destination, file.kind);
        if (file.kind == cv::program) program = file.destination;
        if (file.kind == cv::uninstaller) uninstaller = file.destination;
    }
    expected.Folders(menu);
    expected.Entry(2, -1, true, menu + L"\\Veltrano 7.04d.lnk");
    expected.Entry(3, -1, true, menu + L"\\Uninstall Veltrano.lnk");
    expected.Folders(desktop);
    expected.Entry(4, -1, true, desktop + L"\\Veltrano 7.04d.lnk");
    expected.Entry(7, -1, true, DirectXText);
    expected.Entry(5, -1, true, L"HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Veltrano 7");
    expected.Entry(6, -1, true, L"HKEY_CLASSES_ROOT\\...");

    const HostResult run = RunHost({L"/language", L"1"});
    ASSERT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_EQ(run.Status(), L"Click on 'Next' to continue.");

    // The details log: one line per step, each file with its quoted path; the temporary
    // files in the run's own folder, named with a lower-case UUID.
    const std::vector<std::wstring> steps = run.Steps();
    std::wstring runTemp;
    const std::wregex tempPattern(L"Copying File  (.*\\\\corvenna_\\{[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-"
                                  L"[0-9a-f]{12}\\})\\\\.*");
    for (const std::wstring& line : steps) {
        std::wsmatch match;
        if (runTemp.empty() && std::regex_match(line, match, tempPattern)) runTemp = match[1].str();
    }
    std::vector<std::wstring> expectedSteps{L"Preparing Installation...OK"};
    for (const PayloadFile& file : files) {
        const std::wstring path = file.kind == cv::temporary ? runTemp + L"\\" + file.name : Quoted(file.destination);
        expectedSteps.push_back(L"Copying File  " + path + L"...OK");
    }
    expectedSteps.push_back(L"Shortcuts Creation...OK");
    expectedSteps.push_back(std::wstring(DirectXText) + L"OK");
    expectedSteps.push_back(L"Registry Data Writing...OK");
    expectedSteps.push_back(L"Installation Data Writing...OK");
    EXPECT_EQ(steps, expectedSteps);

    // Every payload file at its destination with its CRC-32; the programs read-only.
    for (const PayloadFile& file : files) {
        if (file.kind == cv::temporary) continue;
        std::uint32_t crc = 0;
        ASSERT_TRUE(FileCrc(file.destination, crc)) << file.destination;
        EXPECT_EQ(crc, file.crc) << file.destination;
        const DWORD attributes = ::GetFileAttributesW(file.destination.c_str());
        const bool readOnly = file.kind == cv::program || file.kind == cv::uninstaller;
        EXPECT_EQ((attributes & FILE_ATTRIBUTE_READONLY) != 0, readOnly) << file.destination;
    }

    // The run's temporary folder and every staged file are gone.
    EXPECT_EQ(runTemp.rfind(TempFolder(), 0), 0u) << "the run's temporary folder: " << testing::PrintToString(runTemp);
    if (!runTemp.empty()) {
        EXPECT_FALSE(::PathFileExistsW(runTemp.c_str()));
    }
    EXPECT_TRUE(TempEntries(TempFolder() + L"corvenna_*").empty());
    EXPECT_TRUE(TempEntries(TempFolder() + L"cv*.tmp").empty());

    // The three links, each to its target with the target's folder as working folder.
    const struct {
        std::wstring link;
        std::wstring target;
    } links[] = {{menu + L"\\Veltrano 7.04d.lnk", program},
                 {menu + L"\\Uninstall Veltrano.lnk", uninstaller},
                 {desktop + L"\\Veltrano 7.04d.lnk", program}};
    for (const auto& link : links) {
        const auto info = ReadLink(link.link);
        ASSERT_TRUE(info) << link.link;
        EXPECT_EQ(info->target, link.target);
        EXPECT_EQ(info->workingFolder, folder);
    }

    // The Uninstall key: exactly the twelve values with their types and sizes.
    const std::wstring web = L"https://www.corvenna.example/veltrano";
    const struct {
        const wchar_t* name;
        DWORD type;
        std::string data;
    } values[] = {
        {L"DisplayName", REG_SZ, StringData(L"Veltrano 7.04d")},
        {L"UninstallString", REG_SZ, StringData(uninstaller)},
        {L"DisplayIcon", REG_SZ, StringData(program + L",0")},
        {L"DisplayVersion", REG_SZ, StringData(L"7.4.4.1")},
        {L"Publisher", REG_SZ, StringData(L"Corvenna")},
        {L"URLInfoAbout", REG_SZ, StringData(web)},
        {L"HelpLink", REG_SZ, StringData(web)},
        {L"URLUpdateInfo", REG_SZ, StringData(web)},
        {L"HelpTelephone", REG_SZ, StringData(L"+33 1 84 60 27 70")},
        {L"NoModify", REG_DWORD, DwordData(1)},
        {L"NoRepair", REG_DWORD, DwordData(1)},
        {L"CvLanguage", REG_DWORD, DwordData(1)},
    };
    for (const auto& value : values) {
        const auto read = ReadValue(HKEY_LOCAL_MACHINE, UninstallKeyPath, value.name);
        ASSERT_TRUE(read) << value.name;
        EXPECT_EQ(read->type, value.type) << value.name;
        EXPECT_EQ(read->data, value.data) << value.name;
    }
    {
        HKEY key = nullptr;
        ASSERT_EQ(::RegOpenKeyExW(HKEY_LOCAL_MACHINE, UninstallKeyPath, 0, KEY_READ, &key), ERROR_SUCCESS);
        DWORD count = 0;
        ::RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr,
                           nullptr);
        ::RegCloseKey(key);
        EXPECT_EQ(count, 12u);
    }
    EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, MakerKeyPath, L"Veltrano 7 Path"), program);

    // The product's own registration run left its file type.
    EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, L".vtp", L""), L"Veltrano.Project.7");
    EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, L"Veltrano.Project.7\\shell\\open\\command", L""),
              L"\"" + program + L"\" \"%1\"");

    // The log beside the uninstaller, byte for byte, read-only.
    const std::wstring logPath = folder + L"\\Uninstall.ulog";
    EXPECT_EQ(ReadUtf16File(logPath), expected.Text());
    const DWORD attributes = ::GetFileAttributesW(logPath.c_str());
    EXPECT_EQ(attributes & 0x21u, 0x21u);
    if (KeepsNotContentIndexed()) EXPECT_TRUE(attributes & FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
    else std::printf("note: this Wine does not keep FILE_ATTRIBUTE_NOT_CONTENT_INDEXED; not checked on the log\n");
}

}  // namespace
