// The real installer's wizard at the display scales of Windows (96, 120, 144 and 192 DPI): the
// logo fills its panel, the pages' controls neither clip nor overlap, and a picture of the start,
// folder and progress pages is saved at each scale.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "resources/dialog_ids.h"
#include "support/registry.h"
#include "tests/wizard/wizard_session.h"

namespace {

using test::Page;
using test::WizardSession;

// Where Wine and Windows keep the display's DPI; read when a program starts.
void SetDisplayDpi(DWORD dpi) {
    for (const auto& [root, key] : {std::pair{HKEY_CURRENT_USER, L"Control Panel\\Desktop"},
                                    std::pair{HKEY_LOCAL_MACHINE,
                                              L"System\\CurrentControlSet\\Hardware Profiles\\Current\\Software\\Fonts"}}) {
        const cv::reg_key opened = cv::reg_create_key(root, key);
        ASSERT_EQ(::RegSetValueExW(opened.get(), L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi),
                                   sizeof dpi),
                  ERROR_SUCCESS);
    }
}

// A window's rectangle in its parent's client coordinates.
RECT RectIn(HWND parent, HWND window) {
    RECT rect{};
    ::GetWindowRect(window, &rect);
    ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

bool Inside(const RECT& outer, const RECT& inner) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

bool IsGroupBox(HWND window) {
    wchar_t name[16] = {};
    ::GetClassNameW(window, name, 16);
    return std::wstring(name) == L"Button" && (::GetWindowLongW(window, GWL_STYLE) & BS_TYPEMASK) == BS_GROUPBOX;
}

// Every visible control of the page lies inside it, and no two overlap unless one is a group
// box around the other.
void ExpectNeitherClippedNorOverlapping(HWND page) {
    RECT client{};
    ::GetClientRect(page, &client);
    std::vector<HWND> controls;
    for (HWND child = ::GetWindow(page, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        if (::IsWindowVisible(child)) controls.push_back(child);
    }
    for (size_t i = 0; i < controls.size(); ++i) {
        const RECT a = RectIn(page, controls[i]);
        EXPECT_TRUE(Inside(client, a)) << "control " << ::GetDlgCtrlID(controls[i]) << " is clipped by its page";
        for (size_t j = i + 1; j < controls.size(); ++j) {
            const RECT b = RectIn(page, controls[j]);
            RECT both{};
            if (!::IntersectRect(&both, &a, &b)) continue;
            const bool grouped =
                (IsGroupBox(controls[i]) && Inside(a, b)) || (IsGroupBox(controls[j]) && Inside(b, a));
            EXPECT_TRUE(grouped) << "controls " << ::GetDlgCtrlID(controls[i]) << " and "
                                 << ::GetDlgCtrlID(controls[j]) << " overlap";
        }
    }
}

class DisplayScale : public ::testing::TestWithParam<DWORD> {
protected:
    void SetUp() override { SetDisplayDpi(GetParam()); }
    void TearDown() override { SetDisplayDpi(96); }
};

TEST_P(DisplayScale, LogoFillsItsPanelAndNothingClipsOrOverlaps) {
    const DWORD dpi = GetParam();
    const WizardSession wizard;
    const HWND frame = wizard.Frame();
    const RECT panel = RectIn(frame, ::GetDlgItem(frame, IDC_LOGO_BACKGROUND));
    const RECT logo = RectIn(frame, ::GetDlgItem(frame, IDC_LOGO));
    // The panel is 64 dialog units wide on screen: about one inch, so as many pixels as the DPI.
    ASSERT_NEAR(panel.right, static_cast<LONG>(dpi), static_cast<LONG>(dpi / 6))
        << "the wizard does not run at " << dpi << " DPI";
    EXPECT_TRUE(Inside(panel, logo)) << "the logo is clipped by its panel";
    const double widthShare = static_cast<double>(logo.right - logo.left) / panel.right;
    const double heightShare = static_cast<double>(logo.bottom - logo.top) / (panel.bottom - panel.top);
    // As in the template: 58 of the 64 units that the panel shows, 105 of its 112 units high.
    EXPECT_GT(widthShare, 0.85) << "the logo is lost in its panel";
    EXPECT_GT(heightShare, 0.85) << "the logo is lost in its panel";
    EXPECT_TRUE(wizard.WaitForLogo());

    RECT client{};
    ::GetClientRect(frame, &client);
    const RECT separator = RectIn(frame, ::GetDlgItem(frame, IDC_SEPARATOR));
    for (const int button : {IDC_BACK, IDOK, IDCANCEL}) {
        const RECT placed = RectIn(frame, ::GetDlgItem(frame, button));
        EXPECT_TRUE(Inside(client, placed)) << "button " << button << " is clipped";
        EXPECT_GE(placed.top, separator.bottom) << "button " << button << " is above the separator";
    }

    const std::wstring scale = L"_" + std::to_wstring(dpi) + L"dpi";
    const auto visit = [&](Page page, const wchar_t* name) {
        SCOPED_TRACE(test::PageName(page));
        const RECT area = RectIn(frame, wizard.PageWindow());
        EXPECT_GE(area.left, panel.right) << "the page covers the logo's panel";
        EXPECT_LE(area.bottom, separator.top) << "the page covers the separator";
        ExpectNeitherClippedNorOverlapping(wizard.PageWindow());
        if (name) wizard.Screenshot(name + scale);
    };
    visit(Page::start, L"wizard_start");
    wizard.Press(IDOK, Page::method);
    visit(Page::method, nullptr);
    wizard.driver().SetChecked(wizard.PageWindow(), IDC_ADVANCED_INSTALL, true);
    wizard.Press(IDOK, Page::folder);
    visit(Page::folder, L"wizard_folder");
    wizard.Press(IDOK, Page::shortcut);
    visit(Page::shortcut, nullptr);
    wizard.Press(IDOK, Page::progress);
    visit(Page::progress, L"wizard_progress");
}

INSTANTIATE_TEST_SUITE_P(Wizard, DisplayScale, ::testing::Values(96, 120, 144, 192),
                         [](const auto& info) { return std::to_string(info.param) + "dpi"; });

}  // namespace
