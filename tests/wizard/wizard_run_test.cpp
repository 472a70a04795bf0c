// The real installer's wizard driven from outside as a user drives it: navigation and labels,
// leaving it, the start page's texts and languages, the folder page, the layout, the About box.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <optional>
#include <string>
#include <vector>

#include "app/language.h"
#include "app/message_ids.h"
#include "app/product.h"
#include "fixture_versions.h"
#include "release_identity.h"
#include "resources/dialog_ids.h"
#include "support/registry.h"
#include "tests/common/message_box_driver.h"
#include "tests/common/test_environment.h"
#include "tests/wizard/wizard_session.h"

namespace {

using test::Page;
using test::WizardSession;

constexpr const wchar_t* MakerKey = L"Software\\Corvenna";

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

std::wstring Format(Language language, unsigned id, const std::wstring& first = {}, const std::wstring& second = {}) {
    SetLanguage(language);
    return FormatLocalized(id, first, second);
}

std::wstring Title(Language language) {
    SetLanguage(language);
    return InstallerTitle(true);
}

// An earlier installation whose program is the fixture (null: none).
void RecordEarlierProgram(const wchar_t* fixture) {
    if (!fixture) return;
    const cv::reg_key key = cv::reg_create_key(HKEY_LOCAL_MACHINE, MakerKey);
    const std::wstring path = test::FixturePath(fixture);
    ::RegSetValueExW(key.get(), L"Veltrano 7 Path", 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                     static_cast<DWORD>((path.size() + 1) * sizeof(wchar_t)));
}

class Wizard : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(PRIMARYLANGID(::GetUserDefaultLangID()), LANG_ENGLISH); }
    void TearDown() override {
        ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, MakerKey);
        ::RegDeleteKeyW(HKEY_LOCAL_MACHINE, MakerKey);
        SetLanguage(French);
    }
};

void ExpectLogo(const WizardSession& wizard) { EXPECT_TRUE(wizard.WaitForLogo()) << "a white panel hides the logo"; }

struct Step {
    int button;  // 0: the page shown first
    Page page;
    const wchar_t* next;
    bool backEnabled;
};

void ExpectStep(const WizardSession& wizard, const Step& step) {
    if (step.button) wizard.Press(step.button, step.page);
    SCOPED_TRACE(test::PageName(step.page));
    ASSERT_EQ(wizard.Shown(), step.page);
    EXPECT_EQ(wizard.FrameText(IDOK), step.next);
    EXPECT_TRUE(wizard.FrameEnabled(IDOK));
    EXPECT_EQ(wizard.FrameText(IDC_BACK), L"<  Back");
    EXPECT_EQ(wizard.FrameEnabled(IDC_BACK), step.backEnabled);
    EXPECT_EQ(wizard.FrameText(IDCANCEL), L"Cancel");
    EXPECT_EQ(wizard.DefaultButton(), IDOK);
    ExpectLogo(wizard);
}

TEST_F(Wizard, QuickInstallationSkipsTheFolderAndShortcutPages) {
    const WizardSession wizard;
    EXPECT_EQ(wizard.Screenshot(L"wizard_start"), test::ProgramFolder() + L"wizard_start.png");
    const Step steps[] = {
        {0, Page::start, L"Next  >", false},       {IDOK, Page::method, L"Next  >", true},
        {IDOK, Page::progress, L"Install", true},  {IDC_BACK, Page::method, L"Next  >", true},
        {IDC_BACK, Page::start, L"Next  >", false}, {IDOK, Page::method, L"Next  >", true},
    };
    for (const Step& step : steps) ExpectStep(wizard, step);
    EXPECT_TRUE(wizard.driver().IsChecked(wizard.PageWindow(), IDC_QUICK_INSTALL)) << "quick installation first";
    EXPECT_FALSE(wizard.driver().IsChecked(wizard.PageWindow(), IDC_ADVANCED_INSTALL));
    wizard.Screenshot(L"wizard_method");
}

TEST_F(Wizard, AdvancedInstallationVisitsThemAndQuickSkipsThemAgain) {
    const WizardSession wizard;
    wizard.Press(IDOK, Page::method);
    wizard.driver().SetChecked(wizard.PageWindow(), IDC_ADVANCED_INSTALL, true);
    const Step steps[] = {
        {IDOK, Page::folder, L"Next  >", true},       {IDOK, Page::shortcut, L"Next  >", true},
        {IDOK, Page::progress, L"Install", true},     {IDC_BACK, Page::shortcut, L"Next  >", true},
        {IDC_BACK, Page::folder, L"Next  >", true},   {IDC_BACK, Page::method, L"Next  >", true},
    };
    for (const Step& step : steps) {
        ExpectStep(wizard, step);
        if (step.page == Page::folder || step.page == Page::shortcut)
            wizard.Screenshot(step.page == Page::folder ? L"wizard_folder" : L"wizard_shortcut");
    }
    EXPECT_TRUE(wizard.driver().IsChecked(wizard.PageWindow(), IDC_ADVANCED_INSTALL)) << "kept when coming back";
    wizard.driver().SetChecked(wizard.PageWindow(), IDC_QUICK_INSTALL, true);
    ExpectStep(wizard, {IDOK, Page::progress, L"Install", true});
    wizard.Screenshot(L"wizard_progress");
    ExpectStep(wizard, {IDC_BACK, Page::method, L"Next  >", true});
}

// The three ways to the cancel command.
enum class Way { thirdButton, escape, closeBox };

void Leave(const WizardSession& wizard, Way way) {
    switch (way) {
    case Way::thirdButton: wizard.driver().Press(wizard.Frame(), IDCANCEL); break;
    case Way::escape:
        ASSERT_TRUE(wizard.driver().WaitForFocus(::GetDlgItem(wizard.Frame(), IDOK)));
        wizard.driver().PressKey(VK_ESCAPE);
        break;
    case Way::closeBox: ::PostMessageW(wizard.Frame(), WM_SYSCOMMAND, SC_CLOSE, 0); break;
    }
}

struct CancelCase {
    const char* name;
    const wchar_t* earlier;  // fixture of the installed program; null: none
    int nexts;               // Next presses before Cancel
    bool asks;
    Way way;
};

void PrintTo(const CancelCase& c, std::ostream* out) { *out << c.name; }

class Leaving : public Wizard, public ::testing::WithParamInterface<CancelCase> {};

// The confirmation of message 1110: No keeps the wizard, Yes ends it; none where nothing is lost.
TEST_P(Leaving, AsksOnlyWhereAnInstallationIsLeftUndone) {
    RecordEarlierProgram(GetParam().earlier);
    const WizardSession wizard;
    const Page pages[] = {Page::start, Page::method, Page::progress};
    for (int next = 0; next < GetParam().nexts; ++next) wizard.Press(IDOK, pages[next + 1]);
    const Page shown = wizard.Shown();
    Leave(wizard, GetParam().way);
    if (GetParam().asks) {
        for (const int answer : {IDNO, IDYES}) {
            const test::MessageBoxView box = test::WaitForMessageBox(wizard.process().id());
            EXPECT_EQ(box.text, L"Installation is not complete.\r\n\r\nDo you still confirm exit Installation ?");
            EXPECT_EQ(box.caption, Title(English));
            EXPECT_EQ(box.ButtonIds(), (std::vector<int>{IDYES, IDNO}));
            test::PressButton(box, answer);
            ASSERT_TRUE(test::WaitUntilClosed(box.window));
            if (answer == IDNO) {
                // No keeps the wizard: the next cancel command asks again.
                EXPECT_TRUE(wizard.process().Running()) << "No keeps the wizard";
                EXPECT_EQ(wizard.Shown(), shown);
                Leave(wizard, GetParam().way);
            }
        }
    } else {
        const ULONGLONG end = ::GetTickCount64() + 10000;
        while (wizard.process().Running() && ::GetTickCount64() < end) {
            if (const auto box = test::FindMessageBox(wizard.process().id())) {
                ADD_FAILURE() << "unexpected box: " << Narrow(box->text);
                test::PressButton(*box, IDYES);
            }
            ::Sleep(50);
        }
    }
    EXPECT_TRUE(wizard.WaitForEnd(10000)) << "the wizard did not end";
}

INSTANTIATE_TEST_SUITE_P(Wizard, Leaving,
                         ::testing::Values(
                             CancelCase{"NothingInstalledStartPage", nullptr, 0, true, Way::thirdButton},
                             CancelCase{"NothingInstalledMethodPage", nullptr, 1, true, Way::thirdButton},
                             CancelCase{"NothingInstalledProgressPage", nullptr, 2, true, Way::thirdButton},
                             CancelCase{"EscapeOnTheMethodPage", nullptr, 1, true, Way::escape},
                             CancelCase{"CloseBoxOnTheStartPage", nullptr, 0, true, Way::closeBox},
                             CancelCase{"SameVersionStartPage", L"fixture_release.exe", 0, false, Way::thirdButton},
                             CancelCase{"SameVersionMethodPage", L"fixture_release.exe", 1, true, Way::thirdButton},
                             CancelCase{"NewerVersionStartPage", L"fixture_next_major.exe", 0, false, Way::thirdButton},
                             CancelCase{"NewerVersionCloseBox", L"fixture_next_major.exe", 0, false, Way::closeBox}),
                         [](const auto& info) { return std::string(info.param.name); });

// A box asked after German was chosen on the start page speaks German, caption included.
TEST_F(Wizard, BoxesSpeakTheLanguageChosenOnTheStartPage) {
    const WizardSession wizard;
    wizard.SelectLanguage(2);
    wizard.driver().WaitForText(wizard.Frame(), IDCANCEL, L"Abbrechen");
    wizard.Press(IDOK, Page::method);
    wizard.driver().Press(wizard.Frame(), IDCANCEL);
    const test::MessageBoxView box = test::WaitForMessageBox(wizard.process().id());
    EXPECT_EQ(box.caption, L"Installationsprogramm \u2013 " CV_PRODUCT_TITLE);
    EXPECT_EQ(box.text, L"Die Installation ist nicht abgeschlossen.\r\n\r\nM\u00F6chten Sie die Installation "
                        L"trotzdem beenden?");
    test::PressButton(box, IDYES);
    EXPECT_TRUE(wizard.WaitForEnd(10000));
}

struct StartCase {
    const char* name;
    const wchar_t* earlier;
    const wchar_t* information;
    const wchar_t* status;
    int next;  // the button that has the focus and is the default (Next, or the third one)
};

void PrintTo(const StartCase& c, std::ostream* out) { *out << c.name; }

class StartPage : public Wizard, public ::testing::WithParamInterface<StartCase> {};

// The installed version and this one each in their place, as the user reads them; the focus and
// Enter on the one button that can go on.
TEST_P(StartPage, TellsWhatThisRunWillDo) {
    RecordEarlierProgram(GetParam().earlier);
    const WizardSession wizard;
    EXPECT_EQ(wizard.PageText(IDC_INFORMATION), GetParam().information);
    EXPECT_EQ(wizard.PageText(IDC_STATUS), GetParam().status);
    EXPECT_EQ(wizard.PageText(IDC_NOTICE), L"'" CV_PRODUCT_TITLE "' is protected by copyright law and international "
                                           L"treaties. \u00A9 Corvenna. All rights reserved.");
    EXPECT_EQ(wizard.PageText(IDC_LANGUAGE_LABEL), L"Select Installation Langage");
    EXPECT_EQ(wizard.FrameEnabled(IDOK), GetParam().next == IDOK);
    EXPECT_EQ(wizard.DefaultButton(), GetParam().next);
    EXPECT_TRUE(wizard.driver().WaitForFocus(::GetDlgItem(wizard.Frame(), GetParam().next)));
    ExpectLogo(wizard);
    const std::string name = GetParam().name;
    wizard.Screenshot(L"wizard_start_" + std::wstring(name.begin(), name.end()));
    if (GetParam().next != IDCANCEL) return;
    // Nothing can be installed: Enter ends the wizard without asking.
    wizard.driver().PressKey(VK_RETURN);
    EXPECT_TRUE(wizard.WaitForEnd(10000));
}

INSTANTIATE_TEST_SUITE_P(
    Wizard, StartPage,
    ::testing::Values(StartCase{"NothingInstalled", nullptr, L"'" CV_PRODUCT_TITLE "' Installation.",
                                L"Click on 'Next' to continue.", IDOK},
                      StartCase{"SameVersion", L"fixture_release.exe",
                                L"'" CV_PRODUCT_TITLE "' is already installed.\r\nDo you confirm Reinstallation ?",
                                L"Click on 'Next' to continue or on 'Cancel' to exit Installation.", IDOK},
                      StartCase{"OlderVersion", L"fixture_earlier_build.exe",
                                L"Update from '" CV_FIXTURE_EARLIER_BUILD_TITLE "' to '" CV_PRODUCT_TITLE "'.", L"Click on 'Next' to continue.",
                                IDOK},
                      StartCase{"NewerVersion", L"fixture_next_major.exe",
                                L"'" CV_PRODUCT_TITLE "' Installation.\r\nA more recent Version (" CV_FIXTURE_NEXT_MAJOR_TITLE
                                ") is already installed.",
                                L"Click on 'Cancel' to exit Installation.", IDCANCEL}),
    [](const auto& info) { return std::string(info.param.name); });

struct FolderCase {
    const char* name;
    const wchar_t* earlier;
    bool editable;
};

void PrintTo(const FolderCase& c, std::ostream* out) { *out << c.name; }

class FolderPage : public Wizard, public ::testing::WithParamInterface<FolderCase> {
protected:
    static std::wstring DefaultFolder() {
        wchar_t path[MAX_PATH] = {};
        ::SHGetSpecialFolderPathW(nullptr, path, CSIDL_PROGRAM_FILES, FALSE);
        return std::wstring(path) + L"\\Corvenna\\Veltrano 7";
    }
};

// The default folder; fixed for an earlier installation.
TEST_P(FolderPage, ShowsTheFolderToInstallInto) {
    RecordEarlierProgram(GetParam().earlier);
    const WizardSession wizard;
    wizard.Press(IDOK, Page::method);
    wizard.driver().SetChecked(wizard.PageWindow(), IDC_ADVANCED_INSTALL, true);
    wizard.Press(IDOK, Page::folder);
    EXPECT_EQ(wizard.PageText(IDC_FOLDER), DefaultFolder());
    const bool readOnly = (::GetWindowLongW(::GetDlgItem(wizard.PageWindow(), IDC_FOLDER), GWL_STYLE) & ES_READONLY) != 0;
    EXPECT_EQ(readOnly, !GetParam().editable);
    EXPECT_EQ(wizard.PageEnabled(IDC_BROWSE), GetParam().editable);
    EXPECT_EQ(wizard.PageEnabled(IDC_FOLDER_PROMPT), GetParam().editable);
    EXPECT_EQ(wizard.PageText(IDC_FOLDER_PROMPT), Format(English, msg::SelectFolder, L"Veltrano"));
}

INSTANTIATE_TEST_SUITE_P(Wizard, FolderPage,
                         ::testing::Values(FolderCase{"NothingInstalled", nullptr, true},
                                           FolderCase{"OlderVersion", L"fixture_earlier_build.exe", false},
                                           FolderCase{"SameVersion", L"fixture_release.exe", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// 261 characters are refused with the framework's message and the focus on the edit box.
TEST_F(Wizard, FolderPageTakesAtMost260Characters) {
    const WizardSession wizard;
    wizard.Press(IDOK, Page::method);
    wizard.driver().SetChecked(wizard.PageWindow(), IDC_ADVANCED_INSTALL, true);
    wizard.Press(IDOK, Page::folder);
    const std::wstring base = L"C:\\Apps\\";
    wizard.driver().SetText(wizard.PageWindow(), IDC_FOLDER, base + std::wstring(261 - base.size(), L'v'));
    wizard.driver().Press(wizard.Frame(), IDOK);
    const test::MessageBoxView box = test::WaitForMessageBox(wizard.process().id());
    EXPECT_EQ(box.text, L"Enter no more than 260 characters.");
    test::PressButton(box, IDOK);
    ASSERT_TRUE(test::WaitUntilClosed(box.window));
    EXPECT_EQ(wizard.Shown(), Page::folder);
    EXPECT_TRUE(wizard.driver().WaitForFocus(::GetDlgItem(wizard.PageWindow(), IDC_FOLDER)));

    wizard.driver().SetText(wizard.PageWindow(), IDC_FOLDER, base + std::wstring(260 - base.size(), L'v'));
    wizard.Press(IDOK, Page::shortcut);
    EXPECT_FALSE(test::FindMessageBox(wizard.process().id()));
}

RECT ChildRect(HWND parent, HWND child) {
    RECT rect{};
    ::GetWindowRect(child, &rect);
    ::MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// The frame's template made here, where the same font gives the same dialog units.
struct FrameTemplate {
    RECT client{};
    RECT separator{};
    RECT cancel{};
    int methodMinusArea = 0;  // the method page's width less the page area's, pixels
};

INT_PTR CALLBACK NoHandling(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

FrameTemplate MeasureFrameTemplate() {
    FrameTemplate measured;
    HWND frame = ::CreateDialogParamW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_INSTALL), nullptr, NoHandling, 0);
    if (!frame) return measured;
    ::GetClientRect(frame, &measured.client);
    measured.separator = ChildRect(frame, ::GetDlgItem(frame, IDC_SEPARATOR));
    measured.cancel = ChildRect(frame, ::GetDlgItem(frame, IDCANCEL));
    // The method page is 279 dialog units wide; the page area runs from the logo's background
    // to the right edge.
    RECT method = {0, 0, 279, 0};
    ::MapDialogRect(frame, &method);
    const RECT logo = ChildRect(frame, ::GetDlgItem(frame, IDC_LOGO_BACKGROUND));
    measured.methodMinusArea = method.right - (measured.client.right - logo.right);
    ::DestroyWindow(frame);
    return measured;
}

TEST_F(Wizard, FrameGrowsToTheWidestPageAndEveryPageFillsThePageArea) {
    const FrameTemplate original = MeasureFrameTemplate();
    ASSERT_GT(original.methodMinusArea, 0);
    const int dw = original.methodMinusArea;
    const WizardSession wizard;
    RECT client{};
    ::GetClientRect(wizard.Frame(), &client);
    EXPECT_EQ(client.right, original.client.right + dw);
    EXPECT_EQ(client.bottom, original.client.bottom);

    const RECT logo = ChildRect(wizard.Frame(), ::GetDlgItem(wizard.Frame(), IDC_LOGO_BACKGROUND));
    const RECT line = ChildRect(wizard.Frame(), ::GetDlgItem(wizard.Frame(), IDC_SEPARATOR));
    for (const Page page : {Page::start, Page::method, Page::folder, Page::shortcut, Page::progress, Page::final}) {
        const RECT placed = ChildRect(wizard.Frame(), wizard.PageWindow(page));
        EXPECT_EQ(placed.left, logo.right) << test::PageName(page);
        EXPECT_EQ(placed.top, 0) << test::PageName(page);
        EXPECT_EQ(placed.right, client.right) << test::PageName(page);
        EXPECT_EQ(placed.bottom, line.top) << test::PageName(page);
    }
    EXPECT_EQ(line.left, original.separator.left);
    EXPECT_EQ(line.right, original.separator.right + dw);
    const RECT cancel = ChildRect(wizard.Frame(), ::GetDlgItem(wizard.Frame(), IDCANCEL));
    EXPECT_EQ(cancel.left, original.cancel.left + dw);
    EXPECT_EQ(cancel.right, original.cancel.right + dw);
    EXPECT_EQ(cancel.top, original.cancel.top);
}

struct BrowseCase {
    const char* name;
    Page page;
    int edit;          // the page's control that Browse fills
    const wchar_t* shown;  // how the dialog's edit box ends: the product's folder
};

void PrintTo(const BrowseCase& c, std::ostream* out) { *out << c.name; }

class Browse : public Wizard, public ::testing::WithParamInterface<BrowseCase> {};

// Browse opens the folder dialog over the wizard with the product's folder behind the selection;
// cancelling it leaves the page as it was.
TEST_P(Browse, OpensTheFolderDialogAndCancelLeavesThePage) {
    const WizardSession wizard;
    wizard.Press(IDOK, Page::method);
    wizard.driver().SetChecked(wizard.PageWindow(), IDC_ADVANCED_INSTALL, true);
    wizard.Press(IDOK, Page::folder);
    if (GetParam().page == Page::shortcut) wizard.Press(IDOK, Page::shortcut);
    const std::wstring before = wizard.PageText(GetParam().edit);
    wizard.driver().Press(wizard.PageWindow(), IDC_BROWSE);
    HWND dialog = wizard.driver().WaitForDialog({}, wizard.Frame());
    HWND edit = wizard.driver().FindDescendant(dialog, L"Edit");
    ASSERT_TRUE(edit) << "the folder dialog has no edit box";
    const std::wstring suffix = GetParam().shown;
    const auto endsWithSuffix = [&](const std::wstring& text) {
        return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
    };
    std::wstring shown = wizard.driver().Text(edit);
    for (int wait = 0; wait < 100 && !endsWithSuffix(shown); ++wait, shown = wizard.driver().Text(edit)) ::Sleep(50);
    EXPECT_TRUE(endsWithSuffix(shown)) << Narrow(shown);
    wizard.driver().Press(dialog, IDCANCEL);
    wizard.driver().WaitUntilGone(dialog);
    EXPECT_EQ(wizard.Shown(), GetParam().page);
    EXPECT_EQ(wizard.PageText(GetParam().edit), before);
    EXPECT_TRUE(wizard.process().Running());
}

INSTANTIATE_TEST_SUITE_P(Wizard, Browse,
                         ::testing::Values(BrowseCase{"FolderPage", Page::folder, IDC_FOLDER, L"\\Veltrano 7"},
                                           BrowseCase{"ShortcutPage", Page::shortcut, IDC_FOLDER, L"\\Veltrano 7"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
