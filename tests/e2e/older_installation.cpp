// The installation of 7.03 planted file by file, key by key, with its log.
#include "tests/e2e/older_installation.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include "support/registry.h"
#include "tests/common/test_environment.h"
#include "tests/e2e/installation_checks.h"
#include "tests/e2e/payload_table.h"

namespace e2e {

std::wstring UserDataFolder() { return ShellFolder(CSIDL_APPDATA) + L"\\Corvenna\\Veltrano 7"; }

std::vector<EarlierEntry> PlantOlderInstallation() {
    const std::wstring folder = DefaultInstallFolder();
    const std::wstring menu = DefaultMenuFolder();
    const std::wstring program = folder + L"\\Veltrano.exe";
    const std::wstring uninstaller = folder + L"\\Uninstall.exe";
    const std::wstring userData = UserDataFolder();
    const std::wstring oldMenuLink = menu + L"\\Veltrano 7.03.lnk";
    const std::wstring oldDesktopLink = CommonDesktop() + L"\\Veltrano 7.03.lnk";
    // SHCreateDirectoryExW gives ERROR_SUCCESS only when it creates the folder, so these checks
    // expect none of them to exist yet.
    for (const std::wstring& path : {folder, menu, userData})
        EXPECT_EQ(::SHCreateDirectoryExW(nullptr, path.c_str(), nullptr), ERROR_SUCCESS) << path;
    EXPECT_TRUE(::CopyFileW(test::FixturePath(L"e2e_older_product.exe").c_str(), program.c_str(), FALSE));
    ::SetFileAttributesW(program.c_str(), FILE_ATTRIBUTE_READONLY);
    WriteBytes(uninstaller, "the uninstaller of 7.03");
    WriteBytes(userData + L"\\Settings.ini", "[General]\r\nLanguage=fr\r\n");
    MakeLink(oldMenuLink, program);
    MakeLink(menu + L"\\Uninstall Veltrano.lnk", uninstaller);
    MakeLink(oldDesktopLink, program);
    {
        const cv::reg_key key = cv::reg_create_key(HKEY_LOCAL_MACHINE, UninstallKeyPath);
        cv::reg_write_string(key.get(), L"DisplayName", L"Veltrano 7.03");
        cv::reg_write_string(key.get(), L"UninstallString", uninstaller);
        cv::reg_write_string(key.get(), L"InstallDate", L"20200101");
        const cv::reg_key maker = cv::reg_create_key(HKEY_LOCAL_MACHINE, MakerKeyPath);
        cv::reg_write_string(maker.get(), L"Veltrano 7 Path", program);
    }
    // The order here is the log's order, since each entry's index becomes its position in the log.
    // UserLibrary.vlb is listed but never written, so the log names a file that is no longer
    // there.
    const std::vector<EarlierEntry> entries = {
        {0, -1, ShellFolder(CSIDL_PROGRAM_FILES) + L"\\Corvenna", true},
        {0, -1, folder, true},
        {1, 1, program, false},
        {1, 2, uninstaller, false},
        {0, -1, ShellFolder(CSIDL_APPDATA) + L"\\Corvenna", true},
        {0, -1, userData, true},
        {1, 3, userData + L"\\Settings.ini", true},
        {1, 3, userData + L"\\UserLibrary.vlb", true},
        {0, -1, ShellFolder(CSIDL_COMMON_PROGRAMS) + L"\\Corvenna", true},
        {0, -1, menu, true},
        {2, -1, oldMenuLink, false},
        {3, -1, menu + L"\\Uninstall Veltrano.lnk", false},
        {4, -1, oldDesktopLink, false},
        {7, -1, DirectXText, true},
        {5, -1, UninstallKeyText, false},
        {6, -1, L"HKEY_CLASSES_ROOT\\...", false},
    };
    // The header names the install and shortcut folders that these entries belong to.
    std::wstring log = L"// Uninstall Log File v1\r\n// ############ WARNING: Do not delete or modify this file. ############\r\n"
                       L"// Install Veltrano 7.03\r\n// Install Path : " + folder + L"\r\n// Shortcut Path : " + menu +
                       L"\r\n// ----\r\n";
    // Each entry becomes one line, built from its index, kind, subtype and path.
    for (size_t i = 0; i < entries.size(); ++i) log += LogLine(i, entries[i].kind, entries[i].subtype, true, entries[i].path);
    // The log is UTF-16LE. A byte-order mark comes first, then the raw wide characters at two
    // bytes each, so 10 characters make 20 bytes.
    WriteBytes(folder + L"\\Uninstall.ulog",
               "\xFF\xFE" + std::string(reinterpret_cast<const char*>(log.data()), log.size() * sizeof(wchar_t)));
    return entries;
}

}  // namespace e2e
