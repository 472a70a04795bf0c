// Installations through the real installer's wizard, driven as a user drives it, checked on the
// machine afterwards as the install host's installations are.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "app/language.h"
#include "app/message_ids.h"
#include "resources/dialog_ids.h"
#include "tests/common/child_process.h"
#include "support/handles.h"
#include "tests/common/message_box_driver.h"
#include "tests/common/shell_folder.h"
#include "tests/e2e/first_installation_checks.h"
#include "tests/e2e/host_run.h"
#include "tests/wizard/wizard_session.h"

namespace {

using namespace e2e;
using test::Page;
using test::WizardSession;

constexpr int HebrewItem = 11;  // in the start page's list of languages

// After the installation: Next leads to the final page, Back returns, Exit ends without asking.
void FinishAndLeave(const WizardSession& wizard) {
    EXPECT_EQ(wizard.FrameText(IDOK), L"Next  >");
    EXPECT_FALSE(wizard.FrameEnabled(IDC_BACK)) << "no way back over a finished installation";
    EXPECT_EQ(wizard.FrameText(IDCANCEL), L"Exit");
    EXPECT_EQ(wizard.PageText(IDC_STATUS), L"Click on 'Next' to continue.");
    EXPECT_TRUE(wizard.WaitForLogo()) << "a white panel hides the logo";
    wizard.Screenshot(L"wizard_progress_after");

    wizard.Press(IDOK, Page::final);
    EXPECT_EQ(wizard.PageText(IDC_INFORMATION), L"Installation is complete.");
    EXPECT_EQ(wizard.PageText(IDC_STATUS), L"Click on 'Exit' to exit Installation.");
    EXPECT_FALSE(wizard.FrameEnabled(IDOK));
    EXPECT_TRUE(wizard.FrameEnabled(IDC_BACK));
    EXPECT_EQ(wizard.DefaultButton(), IDCANCEL);
    EXPECT_TRUE(wizard.WaitForLogo()) << "a white panel hides the logo";
    wizard.Screenshot(L"wizard_final");
    wizard.Press(IDC_BACK, Page::progress);
    wizard.Press(IDOK, Page::final);
    EXPECT_EQ(wizard.PageText(IDC_INFORMATION), L"Installation is complete.");

    wizard.driver().Press(wizard.Frame(), IDCANCEL);
    EXPECT_TRUE(wizard.WaitForEnd(20000)) << "Exit ends the installer";
    EXPECT_FALSE(test::FindMessageBox(wizard.process().id()));
}

TEST(WizardInstallation, QuickInstallationWithTheDefaults) {
    const FirstInstallation expected(DefaultInstallFolder(), DefaultMenuFolder(), true, 1);
    const WizardSession wizard;
    wizard.Press(IDOK, Page::method);
    wizard.Press(IDOK, Page::progress);
    EXPECT_EQ(wizard.FrameText(IDOK), L"Install");
    wizard.Screenshot(L"wizard_progress_before");
    // Escape and the close box send the cancel command even while the buttons are disabled;
    // the running installation neither asks nor ends.
    const auto cancelWhileRunning = [&wizard] {
        ::PostMessageW(wizard.Frame(), WM_COMMAND, IDCANCEL, 0);
        ::PostMessageW(wizard.Frame(), WM_CLOSE, 0, 0);
    };
    ASSERT_TRUE(wizard.Install(cancelWhileRunning))
        << "status: " << testing::PrintToString(wizard.PageText(IDC_STATUS));
    EXPECT_FALSE(test::FindMessageBox(wizard.process().id())) << "no confirmation for a running installation";
    FinishAndLeave(wizard);
    expected.ExpectOnTheMachine();
}

// Hebrew for the product, a folder typed on the folder page and no desktop link; the method
// switched back to quick after both pages were visited keeps what was chosen there.
TEST(WizardInstallation, AdvancedInstallationInATypedFolderWithoutDesktopLink) {
    const std::wstring folder = L"C:\\Apps\\Veltrano Typed";
    const FirstInstallation expected(folder, DefaultMenuFolder(), false, Hebrew);
    const WizardSession wizard;
    wizard.SelectLanguage(HebrewItem);
    const test::MessageBoxView box = test::WaitForMessageBox(wizard.process().id());
    test::PressButton(box, IDOK);
    ASSERT_TRUE(test::WaitUntilClosed(box.window));

    wizard.Press(IDOK, Page::method);
    wizard.driver().SetChecked(wizard.PageWindow(), IDC_ADVANCED_INSTALL, true);
    wizard.Press(IDOK, Page::folder);
    wizard.driver().SetText(wizard.PageWindow(), IDC_FOLDER, folder);
    wizard.Press(IDOK, Page::shortcut);
    EXPECT_TRUE(wizard.driver().IsChecked(wizard.PageWindow(), IDC_MENU_SHORTCUT));
    EXPECT_TRUE(wizard.driver().IsChecked(wizard.PageWindow(), IDC_DESKTOP_SHORTCUT));
    wizard.driver().SetChecked(wizard.PageWindow(), IDC_DESKTOP_SHORTCUT, false);
    wizard.Press(IDC_BACK, Page::folder);
    wizard.Press(IDC_BACK, Page::method);
    wizard.driver().SetChecked(wizard.PageWindow(), IDC_QUICK_INSTALL, true);
    wizard.Press(IDOK, Page::progress);

    const std::wstring summary = wizard.PageText(IDC_LOG);
    EXPECT_NE(summary.find(L"Installation Folder: \"" + folder + L"\"."), std::wstring::npos)
        << testing::PrintToString(summary);
    EXPECT_EQ(summary.find(L"Desktop"), std::wstring::npos) << "no desktop shortcut in the summary";
    ASSERT_TRUE(wizard.Install()) << "status: " << testing::PrintToString(wizard.PageText(IDC_STATUS));
    FinishAndLeave(wizard);
    expected.ExpectOnTheMachine();
}

// Opens the page's folder dialog, waits until its edit box shows what the dialog opened with,
// selects the path of children below the selection it opened with (or below the top of its
// tree), waits until the edit box shows `shown`, and confirms.
void BrowseTo(const WizardSession& wizard, bool fromTheTop, const std::vector<std::wstring>& children,
              const std::wstring& shown) {
    wizard.driver().Press(wizard.PageWindow(), IDC_BROWSE);
    HWND dialog = wizard.driver().WaitForDialog({}, wizard.Frame());
    HWND tree = wizard.driver().FindDescendant(dialog, L"SysTreeView32");
    HWND edit = wizard.driver().FindDescendant(dialog, L"Edit");
    ASSERT_TRUE(tree && edit) << "the folder dialog has no tree or no edit box";
    for (int wait = 0; wait < 200 && wizard.driver().Text(edit).empty(); ++wait) ::Sleep(50);
    if (fromTheTop) wizard.driver().SelectTreeRoot(tree);
    for (const std::wstring& child : children) wizard.driver().SelectTreeChild(tree, child);
    wizard.driver().WaitForText(edit, shown);
    wizard.driver().Press(dialog, IDOK);
    wizard.driver().WaitUntilGone(dialog);
}

// The folders chosen with Browse on both pages are where the files and the links go. The chosen
// folders exist, so that the dialog returns them with the product's folder at their end as
// Windows does for a folder that does not exist yet (Wine's dialog returns the selection).
TEST(WizardInstallation, BrowseOnBothPagesInstallsWhereTheDialogsSaid) {
    const std::wstring folder = test::ShellFolder(CSIDL_PROGRAM_FILES) + L"\\Apps\\Veltrano 7";
    const std::wstring menu = test::ShellFolder(CSIDL_COMMON_PROGRAMS) + L"\\Games\\Veltrano 7";
    for (const std::wstring& made : {folder, menu})
        ASSERT_EQ(::SHCreateDirectoryExW(nullptr, made.c_str(), nullptr), ERROR_SUCCESS);
    const FirstInstallation expected(folder, menu, true, 1);
    const WizardSession wizard;
    wizard.Press(IDOK, Page::method);
    wizard.driver().SetChecked(wizard.PageWindow(), IDC_ADVANCED_INSTALL, true);
    wizard.Press(IDOK, Page::folder);
    BrowseTo(wizard, false, {L"Apps", L"Veltrano 7"}, folder);
    EXPECT_EQ(wizard.PageText(IDC_FOLDER), folder);
    wizard.Press(IDOK, Page::shortcut);
    EXPECT_EQ(wizard.PageText(IDC_FOLDER), L"Programs\\Corvenna\\Veltrano 7");
    // The program-group dialog shows the group relative to the Start menu.
    BrowseTo(wizard, true, {L"Games", L"Veltrano 7"}, L"Programs\\Games\\Veltrano 7");
    EXPECT_EQ(wizard.PageText(IDC_FOLDER), L"Programs\\Games\\Veltrano 7");
    // What the pages stored is what they show when they are loaded again.
    wizard.Press(IDC_BACK, Page::folder);
    EXPECT_EQ(wizard.PageText(IDC_FOLDER), folder);
    wizard.Press(IDOK, Page::shortcut);
    EXPECT_EQ(wizard.PageText(IDC_FOLDER), L"Programs\\Games\\Veltrano 7");
    wizard.Press(IDOK, Page::progress);
    ASSERT_TRUE(wizard.Install()) << "status: " << testing::PrintToString(wizard.PageText(IDC_STATUS));
    wizard.driver().Press(wizard.Frame(), IDCANCEL);
    ASSERT_TRUE(wizard.WaitForEnd(20000));
    expected.ExpectOnTheMachine();
}

// Without the Start-menu box its folder cannot be chosen, both boxes stay as left when the user
// goes back and forth, and the installation makes no Start-menu link.
TEST(WizardInstallation, ShortcutPageWithoutTheStartMenuLink) {
    const WizardSession wizard;
    wizard.Press(IDOK, Page::method);
    wizard.driver().SetChecked(wizard.PageWindow(), IDC_ADVANCED_INSTALL, true);
    wizard.Press(IDOK, Page::folder);
    wizard.Press(IDOK, Page::shortcut);
    EXPECT_EQ(wizard.PageText(IDC_FOLDER), L"Programs\\Corvenna\\Veltrano 7");
    EXPECT_TRUE(wizard.PageEnabled(IDC_FOLDER));
    EXPECT_TRUE(wizard.PageEnabled(IDC_BROWSE));
    wizard.driver().SetChecked(wizard.PageWindow(), IDC_MENU_SHORTCUT, false);
    EXPECT_FALSE(wizard.PageEnabled(IDC_FOLDER));
    EXPECT_FALSE(wizard.PageEnabled(IDC_BROWSE));
    wizard.Press(IDC_BACK, Page::folder);
    wizard.Press(IDOK, Page::shortcut);
    EXPECT_FALSE(wizard.driver().IsChecked(wizard.PageWindow(), IDC_MENU_SHORTCUT));
    EXPECT_TRUE(wizard.driver().IsChecked(wizard.PageWindow(), IDC_DESKTOP_SHORTCUT));
    EXPECT_FALSE(wizard.PageEnabled(IDC_FOLDER));
    EXPECT_FALSE(wizard.PageEnabled(IDC_BROWSE));
    wizard.Press(IDOK, Page::progress);
    EXPECT_EQ(wizard.PageText(IDC_LOG).find(L"Start Menu"), std::wstring::npos)
        << testing::PrintToString(wizard.PageText(IDC_LOG));
    ASSERT_TRUE(wizard.Install()) << "status: " << testing::PrintToString(wizard.PageText(IDC_STATUS));
    wizard.driver().Press(wizard.Frame(), IDCANCEL);
    ASSERT_TRUE(wizard.WaitForEnd(20000));
    const std::wstring corvenna = test::ShellFolder(CSIDL_COMMON_PROGRAMS) + L"\\Corvenna";
    EXPECT_EQ(::GetFileAttributesW(corvenna.c_str()), INVALID_FILE_ATTRIBUTES) << "no Start-menu folder";
    const std::wstring desktopLink = CommonDesktop() + L"\\Veltrano 7.04d.lnk";
    EXPECT_NE(::GetFileAttributesW(desktopLink.c_str()), INVALID_FILE_ATTRIBUTES) << "the desktop link";
    EXPECT_NE(::GetFileAttributesW((DefaultInstallFolder() + L"\\Veltrano.exe").c_str()), INVALID_FILE_ATTRIBUTES);
}

// A failed installation leaves the user on the progress page with another attempt offered; the
// second attempt's details follow the first's.
TEST(WizardInstallation, FailedInstallationOffersAnotherAttempt) {
    const std::wstring folder = L"C:\\Apps\\Veltrano 7";
    ASSERT_EQ(::SHCreateDirectoryExW(nullptr, L"C:\\Apps", nullptr), ERROR_SUCCESS);
    {
        // A file where the installation folder should be: the installation cannot make it.
        const cv::unique_file blocker(::CreateFileW(folder.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
        ASSERT_TRUE(blocker);
    }
    const WizardSession wizard;
    wizard.Press(IDOK, Page::method);
    wizard.driver().SetChecked(wizard.PageWindow(), IDC_ADVANCED_INSTALL, true);
    wizard.Press(IDOK, Page::folder);
    wizard.driver().SetText(wizard.PageWindow(), IDC_FOLDER, folder);
    wizard.Press(IDOK, Page::shortcut);
    wizard.Press(IDOK, Page::progress);
    ASSERT_FALSE(wizard.Install());
    EXPECT_EQ(wizard.FrameText(IDOK), L"Install");
    EXPECT_TRUE(wizard.FrameEnabled(IDOK));
    EXPECT_TRUE(wizard.FrameEnabled(IDC_BACK));
    EXPECT_EQ(wizard.FrameText(IDCANCEL), L"Cancel");
    const std::wstring status = wizard.PageText(IDC_STATUS);
    EXPECT_EQ(status.rfind(L"Installation failed (Error Code ", 0), 0u) << testing::PrintToString(status);
    EXPECT_EQ(status.substr(status.size() - 2), L").") << testing::PrintToString(status);
    wizard.Screenshot(L"wizard_progress_failed");
    const std::wstring first = wizard.PageText(IDC_LOG);
    EXPECT_NE(first.find(L"Failed"), std::wstring::npos) << testing::PrintToString(first);

    ASSERT_TRUE(::DeleteFileW(folder.c_str()));
    ASSERT_TRUE(wizard.Install()) << "status: " << testing::PrintToString(wizard.PageText(IDC_STATUS));
    const std::wstring both = wizard.PageText(IDC_LOG);
    EXPECT_EQ(both.substr(0, first.size()), first) << "the first attempt's details stay";
    EXPECT_GT(both.size(), first.size());
    EXPECT_EQ(wizard.PageText(IDC_STATUS), L"Click on 'Next' to continue.");
    wizard.driver().Press(wizard.Frame(), IDCANCEL);
    EXPECT_TRUE(wizard.WaitForEnd(20000));
    EXPECT_NE(::GetFileAttributesW((folder + L"\\Veltrano.exe").c_str()), INVALID_FILE_ATTRIBUTES);
}

// A reinstallation goes where the earlier installation is: its recorded folder is shown and
// cannot be changed.
TEST(WizardInstallation, ReinstallationShowsTheRecordedFolderFixed) {
    const std::wstring folder = L"C:\\Games\\Veltrano 7";
    const HostResult earlier = RunHost({L"/folder", folder, L"/language", L"1"});
    ASSERT_EQ(earlier.exitCode, 0u) << testing::PrintToString(earlier.output);
    const WizardSession wizard;
    wizard.Press(IDOK, Page::method);
    wizard.driver().SetChecked(wizard.PageWindow(), IDC_ADVANCED_INSTALL, true);
    wizard.Press(IDOK, Page::folder);
    EXPECT_EQ(wizard.PageText(IDC_FOLDER), folder);
    HWND edit = ::GetDlgItem(wizard.PageWindow(), IDC_FOLDER);
    EXPECT_TRUE(::GetWindowLongW(edit, GWL_STYLE) & ES_READONLY);
    EXPECT_FALSE(wizard.PageEnabled(IDC_BROWSE));
    EXPECT_FALSE(wizard.PageEnabled(IDC_FOLDER_PROMPT));
    wizard.Press(IDOK, Page::shortcut);
    wizard.Press(IDOK, Page::progress);
    EXPECT_NE(wizard.PageText(IDC_LOG).find(L"Installation Folder: \"" + folder + L"\"."), std::wstring::npos)
        << testing::PrintToString(wizard.PageText(IDC_LOG));
}

std::wstring SystemText(DWORD code) {
    wchar_t text[512] = {};
    ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text, 512, nullptr);
    std::wstring result = text;
    while (!result.empty() && (result.back() == L'\n' || result.back() == L'\r')) result.pop_back();
    return result;
}

// A folder typed in any form the system accepts installs as one full path, which the installed
// uninstaller then takes back whole; names that are no such path are refused on the page.
TEST(WizardInstallation, TypedFolderBecomesOneFullPathThatUninstalls) {
    const std::wstring typed = L"  C:/Games//Veltrano 7/. ";
    const std::wstring folder = L"C:\\Games\\Veltrano 7";
    const WizardSession wizard;
    wizard.Press(IDOK, Page::method);
    wizard.driver().SetChecked(wizard.PageWindow(), IDC_ADVANCED_INSTALL, true);
    wizard.Press(IDOK, Page::folder);
    for (const wchar_t* refused : {L"Veltrano 7", L"..\\Veltrano 7", L"C:Veltrano 7", L"D:\\"}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(refused)));
        wizard.driver().SetText(wizard.PageWindow(), IDC_FOLDER, refused);
        ::PostMessageW(wizard.Frame(), WM_COMMAND, IDOK, 0);
        const test::MessageBoxView box = test::WaitForMessageBox(wizard.process().id());
        EXPECT_EQ(box.text, SystemText(ERROR_BAD_PATHNAME));
        test::PressButton(box, IDOK);
        ASSERT_TRUE(test::WaitUntilClosed(box.window));
        EXPECT_EQ(wizard.Shown(), Page::folder) << "a refused folder keeps the user on the page";
        EXPECT_TRUE(wizard.driver().WaitForFocus(::GetDlgItem(wizard.PageWindow(), IDC_FOLDER)));
    }

    wizard.driver().SetText(wizard.PageWindow(), IDC_FOLDER, typed);
    wizard.Press(IDOK, Page::shortcut);
    wizard.Press(IDC_BACK, Page::folder);
    EXPECT_EQ(wizard.PageText(IDC_FOLDER), folder) << "the page shows the folder that will be used";
    wizard.Press(IDOK, Page::shortcut);
    wizard.Press(IDOK, Page::progress);
    ASSERT_TRUE(wizard.Install()) << "status: " << testing::PrintToString(wizard.PageText(IDC_STATUS));
    wizard.driver().Press(wizard.Frame(), IDCANCEL);
    ASSERT_TRUE(wizard.WaitForEnd(20000));
    const std::wstring uninstaller = folder + L"\\Uninstall.exe";
    ASSERT_NE(::GetFileAttributesW(uninstaller.c_str()), INVALID_FILE_ATTRIBUTES);

    const test::ChildProcess uninstall(uninstaller, L"/S");
    ASSERT_TRUE(uninstall.Wait(120000));
    EXPECT_EQ(uninstall.ExitCode(), 0u) << "the uninstaller takes back what was installed";
    for (int wait = 0; wait < 300 && ::GetFileAttributesW(folder.c_str()) != INVALID_FILE_ATTRIBUTES; ++wait) {
        ::Sleep(100);
    }
    EXPECT_EQ(::GetFileAttributesW(folder.c_str()), INVALID_FILE_ATTRIBUTES) << "the installation folder is gone";
}

}  // namespace
