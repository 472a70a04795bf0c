// Installations through the real installer's wizard, driven as a user drives it, checked on the
// machine afterwards as the install host's installations are.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "app/language.h"
#include "app/message_ids.h"
#include "resources/dialog_ids.h"
#include "tests/common/child_process.h"
#include "tests/common/message_box_driver.h"
#include "tests/e2e/first_installation_checks.h"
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
    wizard.Screenshot(L"wizard_progress_after");

    wizard.Press(IDOK, Page::final);
    EXPECT_EQ(wizard.PageText(IDC_INFORMATION), L"Installation is complete.");
    EXPECT_EQ(wizard.PageText(IDC_STATUS), L"Click on 'Exit' to exit Installation.");
    EXPECT_FALSE(wizard.FrameEnabled(IDOK));
    EXPECT_TRUE(wizard.FrameEnabled(IDC_BACK));
    EXPECT_EQ(wizard.DefaultButton(), IDCANCEL);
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
