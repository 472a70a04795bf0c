// The wizard frame in this process, where its system menu can be read: the About item in a
// language written left to right and in one written right to left, no Maximize, no Size.
#include <gtest/gtest.h>

#include <windows.h>

#include <array>
#include <string>

#include "app/install_context.h"
#include "app/language.h"
#include "support/gdi_handles.h"
#include "support/ui_hooks.h"
#include "tests/common/dialog_driver.h"
#include "tests/common/message_box_driver.h"
#include "wizard/install_dlg.h"

namespace {

// The command id under which the test expects the frame's About item in the system menu.
constexpr UINT AboutCommand = 0x10;

// The language to switch to, and the exact About text expected in it.
struct MenuCase {
    Language language;
    const wchar_t* about;
};

void PrintTo(const MenuCase& c, std::ostream* out) { *out << "language " << c.language; }

// The defaults are the opposite of the expected results, so a dialog that never appears fails
// every check.
struct MenuView {
    std::wstring about;
    bool separatorBeforeAbout = false;
    bool maximize = true;
    bool size = true;
    bool move = false;
};

class SystemMenu : public ::testing::TestWithParam<MenuCase> {
protected:
    // Restores French after each case so the language does not carry over into later tests.
    void TearDown() override { SetLanguage(French); }
};

// The dialog runs modally while the driver's callback reads its system menu. Cancel raises a
// confirmation box, and answering Yes closes the frame. WaitUntilGone makes sure the dialog has
// closed before Run returns.
TEST_P(SystemMenu, HasTheAboutItemAndNeitherMaximizeNorSize) {
    SetLanguage(GetParam().language);
    InstallContext context(L"CvTest.InstallDlg");
    context.installFolder = L"C:\\Apps\\Veltrano";
    context.startMenuFolder = L"C:\\Menu\\Veltrano";
    CInstallDlg frame(context);
    MenuView view;
    test::DialogDriver::Run([&] { frame.DoModal(); },
                            [&](test::DialogDriver& driver) {
                                const HWND window = driver.WaitForDialog();
                                // FALSE reads the window's current system menu instead of
                                // resetting it to the default.
                                const HMENU menu = ::GetSystemMenu(window, FALSE);
                                wchar_t text[128] = {};
                                ::GetMenuStringW(menu, AboutCommand, text, 128, MF_BYCOMMAND);
                                view.about = text;
                                const int count = ::GetMenuItemCount(menu);
                                // The About item must be the last item, with a separator directly
                                // before it.
                                view.separatorBeforeAbout =
                                    count >= 2 && ::GetMenuItemID(menu, count - 1) == AboutCommand &&
                                    (::GetMenuState(menu, static_cast<UINT>(count - 2), MF_BYPOSITION) & MF_SEPARATOR);
                                // GetMenuState returns -1 for an item the menu does not contain,
                                // so any other value means the item is present.
                                view.maximize = ::GetMenuState(menu, SC_MAXIMIZE, MF_BYCOMMAND) != static_cast<UINT>(-1);
                                view.size = ::GetMenuState(menu, SC_SIZE, MF_BYCOMMAND) != static_cast<UINT>(-1);
                                view.move = ::GetMenuState(menu, SC_MOVE, MF_BYCOMMAND) != static_cast<UINT>(-1);
                                driver.Press(window, IDCANCEL);
                                const test::MessageBoxView box = test::WaitForMessageBox(::GetCurrentProcessId());
                                test::PressButton(box, IDYES);
                                driver.WaitUntilGone(window);
                            });
    EXPECT_EQ(view.about, GetParam().about);
    EXPECT_TRUE(view.separatorBeforeAbout);
    EXPECT_FALSE(view.maximize);
    EXPECT_FALSE(view.size);
    EXPECT_TRUE(view.move) << "the other items stay";
}

INSTANTIATE_TEST_SUITE_P(Wizard, SystemMenu,
                         ::testing::Values(MenuCase{English, L"&About 'Installer'..."},
                                           MenuCase{Hebrew, L"...About 'Installer'"}));

// The frame's window icon is the one that start-up lends through the icon hook.
TEST(Frame, TakesItsWindowIconFromTheIconHook) {
    // A 1x1 monochrome icon, built from one AND byte and one XOR byte, whose handle must come back
    // from WM_GETICON. unhook is declared after icon, so the hook is cleared before the icon it
    // refers to is destroyed, even if an assertion returns early.
    const cv::unique_hicon icon(::CreateIcon(nullptr, 1, 1, 1, 1, std::array<BYTE, 2>{0xFF}.data(),
                                             std::array<BYTE, 2>{0x00}.data()));
    ASSERT_TRUE(icon);
    cv::ui_hooks::get().icon = [&icon] { return icon.get(); };
    struct Unhook {
        ~Unhook() { cv::ui_hooks::get().icon = nullptr; }
    } unhook;
    InstallContext context(L"CvTest.InstallDlg");
    context.installFolder = L"C:\\Apps\\Veltrano";
    context.startMenuFolder = L"C:\\Menu\\Veltrano";
    CInstallDlg frame(context);
    HICON shown = nullptr;
    test::DialogDriver::Run([&] { frame.DoModal(); },
                            [&](test::DialogDriver& driver) {
                                const HWND window = driver.WaitForDialog();
                                // ICON_BIG asks for the large icon, the one set on the frame.
                                shown = reinterpret_cast<HICON>(::SendMessageW(window, WM_GETICON, ICON_BIG, 0));
                                driver.Press(window, IDCANCEL);
                                test::PressButton(test::WaitForMessageBox(::GetCurrentProcessId()), IDYES);
                                driver.WaitUntilGone(window);
                            });
    EXPECT_EQ(shown, icon.get());
}

}  // namespace
