// The real installer's start page languages driven from outside: the list, a change of language
// that renews every text at once, languages without installer texts, and the About box.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "app/language.h"
#include "app/message_ids.h"
#include "app/product.h"
#include "release_identity.h"
#include "resources/dialog_ids.h"
#include "tests/common/message_box_driver.h"
#include "tests/common/test_environment.h"
#include "tests/common/window_screenshot.h"
#include "tests/wizard/wizard_session.h"

namespace {

using test::Page;
using test::WizardSession;

// Fourteen languages in the order the start page's combo box must list them; an item's index in
// this array is the combo item index whose item data holds that code.
constexpr int ListedLanguages[] = {French, English, German,   Spanish, Italian, Portuguese, Dutch,
                                   Greek,  Turkish, Romanian, Chinese, Hebrew,  Vietnamese, Hungarian};
// Both indexes follow from the array above: English sits at position 1 and German at position 2.
constexpr int EnglishItem = 1;
constexpr int GermanItem = 2;

// Searches the fourteen entries in order for code and returns its combo item index, or -1 if code
// is not listed; the loop bound must stay equal to the array's length.
int ItemOf(int code) {
    for (int index = 0; index < 14; ++index) {
        if (ListedLanguages[index] == code) return index;
    }
    return -1;
}

// One control's expected text: page names the page window that holds control id, and Page::none
// means the control belongs to the frame itself.
struct Label {
    Page page;
    int id;
    std::wstring text;
};

// Every text that the frame's and the pages' ApplyTexts set, in language.
std::vector<Label> EveryText(Language language) {
    // Switches this test process's own language so that every load and format below yields the
    // strings of that language; the switch outlasts the call, and TearDown resets it.
    SetLanguage(language);
    const std::wstring next = LoadLocalizedString(msg::Next);
    const std::wstring toContinue = FormatLocalized(msg::ClickToContinue, next);
    const std::wstring product = ProductTitle(false);
    // The frame's buttons come first, then each page's controls. IDC_STATUS and IDC_BROWSE appear
    // under several pages because each page window has its own control with that id.
    return {
        {Page::none, IDOK, next + L"  >"},
        {Page::none, IDC_BACK, L"<  " + LoadLocalizedString(msg::Back)},
        {Page::none, IDCANCEL, LoadLocalizedString(msg::Cancel)},
        {Page::start, IDC_LANGUAGE_LABEL, LoadLocalizedString(msg::SelectLanguage)},
        {Page::start, IDC_NOTICE, FormatLocalized(msg::ProtectionNotice, product)},
        {Page::start, IDC_INFORMATION, FormatLocalized(msg::Installation, product)},
        {Page::start, IDC_STATUS, toContinue},
        {Page::method, IDC_METHOD_GROUP, LoadLocalizedString(msg::InstallationMethod)},
        {Page::method, IDC_QUICK_INSTALL, LoadLocalizedString(msg::QuickInstallation)},
        {Page::method, IDC_ADVANCED_INSTALL, LoadLocalizedString(msg::AdvancedInstallation)},
        {Page::method, IDC_STATUS, toContinue},
        {Page::folder, IDC_FOLDER_GROUP, LoadLocalizedString(msg::FolderSelection)},
        {Page::folder, IDC_FOLDER_PROMPT, FormatLocalized(msg::SelectFolder, ProductTitle(true))},
        {Page::folder, IDC_BROWSE, LoadLocalizedString(msg::Browse)},
        {Page::folder, IDC_STATUS, toContinue},
        {Page::shortcut, IDC_SHORTCUT_GROUP, LoadLocalizedString(msg::StartMenu)},
        {Page::shortcut, IDC_MENU_SHORTCUT, LoadLocalizedString(msg::MenuShortcutPrompt)},
        {Page::shortcut, IDC_BROWSE, LoadLocalizedString(msg::Browse)},
        {Page::shortcut, IDC_DESKTOP_SHORTCUT, LoadLocalizedString(msg::DesktopShortcutPrompt)},
        {Page::shortcut, IDC_STATUS, toContinue},
        {Page::progress, IDC_STATUS, FormatLocalized(msg::ClickToInstall, LoadLocalizedString(msg::Install))},
        {Page::final, IDC_STATUS, FormatLocalized(msg::ClickToExit, LoadLocalizedString(msg::Exit))},
    };
}

// A few texts of each language with installer texts as its user reads them, written out here so
// that an empty or garbled translation cannot match itself.
struct ReadTexts {
    Language language;
    const wchar_t* next;
    const wchar_t* back;
    const wchar_t* cancel;
    const wchar_t* languageLabel;
    const wchar_t* toContinue;
    const wchar_t* quick;
};
// Holds eight languages; a listed language without a row here, such as Hebrew or Dutch, makes
// ReadTextsOf return null.
const ReadTexts AsRead[] = {
    {English, L"Next  >", L"<  Back", L"Cancel", L"Select Installation Langage",
     L"Click on 'Next' to continue.", L"Quick Installation (Recommended)"},
    {French, L"Suivant  >", L"<  Pr\u00E9c\u00E9dent", L"Annuler", L"S\u00E9lectionnez la langue d'installation",
     L"Cliquez sur 'Suivant' pour continuer.", L"Installation rapide (recommand\u00E9e)"},
    {German, L"Weiter  >", L"<  Zur\u00FCck", L"Abbrechen", L"Installationssprache ausw\u00E4hlen",
     L"Klicken Sie auf 'Weiter', um fortzufahren.", L"Schnellinstallation (empfohlen)"},
    {Spanish, L"Siguiente  >", L"<  Atr\u00E1s", L"Cancelar", L"Seleccione el idioma de instalaci\u00F3n",
     L"Haga clic en 'Siguiente' para continuar.", L"Instalaci\u00F3n r\u00E1pida (recomendada)"},
    {Portuguese, L"Seguinte  >", L"<  Anterior", L"Cancelar", L"Selecione o idioma de instala\u00E7\u00E3o",
     L"Clique em 'Seguinte' para continuar.", L"Instala\u00E7\u00E3o r\u00E1pida (recomendada)"},
    {Turkish, L"\u0130leri  >", L"<  Geri", L"\u0130ptal", L"Kurulum dilini se\u00E7in",
     L"Devam etmek i\u00E7in '\u0130leri' d\u00FC\u011Fmesine t\u0131klay\u0131n.", L"H\u0131zl\u0131 Kurulum (\u00D6nerilen)"},
    {Romanian, L"\u00CEnainte  >", L"<  \u00CEnapoi", L"Anulare", L"Selecta\u021Bi limba de instalare",
     L"Face\u021Bi clic pe '\u00CEnainte' pentru a continua.", L"Instalare rapid\u0103 (recomandat\u0103)"},
    {Italian, L"Avanti  >", L"<  Indietro", L"Annulla", L"Selezionare la lingua di installazione",
     L"Fare clic su 'Avanti' per continuare.", L"Installazione rapida (consigliata)"},
};

// Returns a pointer into the static AsRead table, or nullptr when the language has no written-out
// row.
const ReadTexts* ReadTextsOf(Language language) {
    for (const ReadTexts& texts : AsRead) {
        if (texts.language == language) return &texts;
    }
    return nullptr;
}

// Checks the frame and pages twice: first against the written-out texts of AsRead, then against
// every string the test process's own resources give for that language.
void ExpectEveryText(const WizardSession& wizard, Language language) {
    const ReadTexts* read = ReadTextsOf(language);
    // When there is no row, ASSERT_TRUE fails the test and returns from this helper only, so no
    // further check here runs.
    ASSERT_TRUE(read) << "no texts written out for " << language;
    const Label labels[] = {
        {Page::none, IDOK, read->next},
        {Page::none, IDC_BACK, read->back},
        {Page::none, IDCANCEL, read->cancel},
        {Page::start, IDC_LANGUAGE_LABEL, read->languageLabel},
        {Page::start, IDC_STATUS, read->toContinue},
        {Page::method, IDC_QUICK_INSTALL, read->quick},
    };
    // Frame controls are read from the frame window, and page controls from the window of their
    // own page.
    for (const Label& label : labels) {
        HWND window = label.page == Page::none ? wizard.Frame() : wizard.PageWindow(label.page);
        EXPECT_EQ(wizard.driver().Text(window, label.id), label.text)
            << test::PageName(label.page) << " control " << label.id << " as read";
    }
    // The expected title is computed with InstallerTitle, which uses the test process's language,
    // so that language must be set before the title is compared.
    SetLanguage(language);
    // The buffer holds 256 characters, and WM_GETTEXT is given the same count, so a longer title
    // arrives cut short and the comparison fails.
    wchar_t title[256] = {};
    ::SendMessageW(wizard.Frame(), WM_GETTEXT, 256, reinterpret_cast<LPARAM>(title));
    EXPECT_EQ(std::wstring(title), InstallerTitle(true)) << "the window title";
    for (const Label& label : EveryText(language)) {
        HWND window = label.page == Page::none ? wizard.Frame() : wizard.PageWindow(label.page);
        EXPECT_EQ(wizard.driver().Text(window, label.id), label.text)
            << test::PageName(label.page) << " control " << label.id;
    }
}

// Returning FALSE for every message leaves all of them to the default dialog handling, which is
// all the measuring dialog needs.
INT_PTR CALLBACK NoHandling(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// The widest native name of the listed languages in the wizard's font, measured on the frame's
// template made here.
int WidestLanguageName() {
    // The IDD_INSTALL template comes from this test program's own module, so that template must be
    // linked into the test. The dialog gets no owner and is never shown.
    HWND frame = ::CreateDialogParamW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_INSTALL), nullptr, NoHandling, 0);
    // Returns 0 when the dialog cannot be created; the caller asserts the width is positive, so
    // this case fails the test.
    if (!frame) return 0;
    HDC dc = ::GetDC(frame);
    // Selects the dialog's own font into the DC, so each extent is measured in that font rather
    // than the DC's default font; the old object is put back before the DC is released.
    const HGDIOBJ previous = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageW(frame, WM_GETFONT, 0, 0)));
    int widest = 0;
    // Takes the widest extent, in pixels, of the fourteen native names as this process renders
    // them.
    for (const int code : ListedLanguages) {
        const std::wstring name = NativeLanguageName(code);
        SIZE size{};
        ::GetTextExtentPoint32W(dc, name.c_str(), static_cast<int>(name.size()), &size);
        widest = std::max<int>(widest, size.cx);
    }
    ::SelectObject(dc, previous);
    ::ReleaseDC(frame, dc);
    ::DestroyWindow(frame);
    return widest;
}

// Every test here first requires the user's default language to be English in primary language;
// the first test also expects the English item to be selected on start.
class Languages : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(PRIMARYLANGID(::GetUserDefaultLangID()), LANG_ENGLISH); }
    // Leaves the test process's language at French whatever language a test switched it to.
    void TearDown() override { SetLanguage(French); }
};

TEST_F(Languages, ListsTheFourteenProductLanguagesWithEnglishSelected) {
    const WizardSession wizard;
    HWND list = ::GetDlgItem(wizard.PageWindow(Page::start), IDC_LANGUAGE);
    // The count is checked before the loop, so a shorter list stops the test before the loop reads
    // items that do not exist.
    ASSERT_EQ(::SendMessageW(list, CB_GETCOUNT, 0, 0), 14);
    for (int index = 0; index < 14; ++index)
        EXPECT_EQ(::SendMessageW(list, CB_GETITEMDATA, static_cast<WPARAM>(index), 0), ListedLanguages[index]) << index;
    EXPECT_EQ(::SendMessageW(list, CB_GETCURSEL, 0, 0), EnglishItem);
    // The list is a ComboBoxEx control. CBEM_GETCOMBOCONTROL returns its inner combo box, and the
    // dropped width is held by that inner control.
    const auto combo = reinterpret_cast<HWND>(::SendMessageW(list, CBEM_GETCOMBOCONTROL, 0, 0));
    const int widest = WidestLanguageName();
    ASSERT_GT(widest, 0);
    // Requires the drop-down to be at least 30 pixels wider than the widest name. For example, a
    // widest name of 90 pixels needs a dropped width of 120 or more.
    EXPECT_GE(::SendMessageW(combo, CB_GETDROPPEDWIDTH, 0, 0), widest + 30);
    ExpectEveryText(wizard, English);
}

TEST_F(Languages, GermanRenewsEveryTextOfTheFrameAndThePagesAtOnce) {
    const WizardSession wizard;
    wizard.SelectLanguage(GermanItem);
    // Waits until Cancel reads the German word, so the renewal has reached the frame before any
    // text is compared.
    wizard.driver().WaitForText(wizard.Frame(), IDCANCEL, L"Abbrechen");
    ExpectEveryText(wizard, German);
    // A language that has installer texts must not open the message box that the
    // WithoutInstallerTexts tests wait for.
    EXPECT_FALSE(test::FindMessageBox(wizard.process().id())) << "German has installer texts";
    wizard.Screenshot(L"wizard_start_german");
}

TEST_F(Languages, EachLanguageWithInstallerTextsRenewsTheTextsAsItsUserReadsThem) {
    const WizardSession wizard;
    // All eight languages are selected one after another in the same session, so each switch
    // starts from the previous language's texts rather than from English.
    for (const ReadTexts& read : AsRead) {
        SCOPED_TRACE(read.language);
        wizard.SelectLanguage(ItemOf(read.language));
        // Next is the text awaited because its expected value differs in every row of AsRead.
        wizard.driver().WaitForText(wizard.Frame(), IDOK, read.next);
        ExpectEveryText(wizard, read.language);
    }
    EXPECT_FALSE(test::FindMessageBox(wizard.process().id()));
}

class WithoutInstallerTexts : public Languages, public ::testing::WithParamInterface<Language> {};

// The product is installed in the chosen language; the installer goes on in English.
TEST_P(WithoutInstallerTexts, SaysSoAndKeepsEnglish) {
    const WizardSession wizard;
    wizard.SelectLanguage(ItemOf(GetParam()));
    const test::MessageBoxView box = test::WaitForMessageBox(wizard.process().id());
    // The box's expected text is formatted in English, because the installer carries on in
    // English.
    SetLanguage(English);
    EXPECT_EQ(box.text, FormatLocalized(msg::EnglishInstaller, L"Veltrano"));
    EXPECT_EQ(box.ButtonIds(), std::vector<int>{IDOK});
    test::PressButton(box, IDOK);
    ASSERT_TRUE(test::WaitUntilClosed(box.window));
    // Answered once the language's handler, which renews the texts after the box, has returned.
    ::SendMessageW(wizard.Frame(), WM_NULL, 0, 0);
    ExpectEveryText(wizard, English);
    // The combo box still shows the chosen language even though the texts stay English.
    EXPECT_EQ(::SendMessageW(::GetDlgItem(wizard.PageWindow(Page::start), IDC_LANGUAGE), CB_GETCURSEL, 0, 0),
              ItemOf(GetParam()));
}

// Both languages are in the listed fourteen but have no row in AsRead.
INSTANTIATE_TEST_SUITE_P(Wizard, WithoutInstallerTexts, ::testing::Values(Hebrew, Dutch));

class AboutBox : public Languages, public ::testing::WithParamInterface<Language> {};

TEST_P(AboutBox, OpensFromTheSystemMenuInTheCurrentLanguage) {
    const WizardSession wizard;
    // For German the texts are switched first, and the test waits until Cancel reads the German
    // string.
    if (GetParam() != English) {
        wizard.SelectLanguage(ItemOf(GetParam()));
        SetLanguage(GetParam());
        wizard.driver().WaitForText(wizard.Frame(), IDCANCEL, LoadLocalizedString(msg::Cancel));
    }
    ::PostMessageW(wizard.Frame(), WM_SYSCOMMAND, 0x10, 0);
    // In the English run the branch above is skipped, so the language for the expected caption is
    // set here.
    SetLanguage(GetParam());
    const std::wstring caption = FormatLocalized(msg::AboutTitle, InstallerTitle(false));
    HWND about = wizard.driver().WaitForDialog(caption, wizard.Frame());
    // CV_INSTALLER_LABEL is joined to the literal at compile time, so it must expand to a wide
    // string literal.
    EXPECT_EQ(wizard.driver().Text(about, IDC_ABOUT_VERSION), L"Install " CV_INSTALLER_LABEL);
    EXPECT_EQ(wizard.driver().Text(about, IDOK), L"OK");
    // The version block has one language: the maker's notice reads the same in every wizard.
    EXPECT_EQ(wizard.driver().Text(about, IDC_NOTICE), L"Copyright \u00A9 2026 Corvenna. All rights reserved.");
    // The picture is named by language, so the two runs save two separate files.
    const wchar_t* picture = GetParam() == English ? L"wizard_about.png" : L"wizard_about_german.png";
    test::SaveWindowPng(about, test::ProgramFolder() + picture);
    wizard.driver().Press(about, IDOK);
    wizard.driver().WaitUntilGone(about);
    // Closing the About box must leave the installer process running.
    EXPECT_TRUE(wizard.process().Running());

    // Maximizing keeps the frame's size.
    RECT before{};
    ::GetWindowRect(wizard.Frame(), &before);
    ::SendMessageW(wizard.Frame(), WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    RECT after{};
    ::GetWindowRect(wizard.Frame(), &after);
    // Width and height are compared, not position, so a frame that only moves still passes.
    EXPECT_EQ(after.right - after.left, before.right - before.left);
    EXPECT_EQ(after.bottom - after.top, before.bottom - before.top);

    const HMENU menu = ::GetSystemMenu(wizard.Frame(), FALSE);
    // The test skips only the menu checks that follow; every check above has already run.
    if (!menu) GTEST_SKIP() << "Wine does not hand out the system menu of another process's window";
    // GetMenuState returns (UINT)-1 when the menu has no such item, so Maximize and Size must be
    // gone while item 0x10 must remain.
    EXPECT_EQ(::GetMenuState(menu, SC_MAXIMIZE, MF_BYCOMMAND), static_cast<UINT>(-1));
    EXPECT_EQ(::GetMenuState(menu, SC_SIZE, MF_BYCOMMAND), static_cast<UINT>(-1));
    EXPECT_NE(::GetMenuState(menu, 0x10, MF_BYCOMMAND), static_cast<UINT>(-1));
}

// English covers the opening language, and German covers the About box after a switch of language.
INSTANTIATE_TEST_SUITE_P(Wizard, AboutBox, ::testing::Values(English, German));

}  // namespace
