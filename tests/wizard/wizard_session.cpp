// The real installer's wizard driven from outside: its pages told apart by their controls.
#include "tests/wizard/wizard_session.h"

#include <stdexcept>

#include "resources/dialog_ids.h"
#include "tests/common/test_environment.h"
#include "tests/common/window_screenshot.h"

namespace test {

namespace {
// How long a whole installation of the demo payload may take under Wine.
constexpr DWORD InstallationTimeoutMs = 240000;
}  // namespace

const char* PageName(Page page) {
    switch (page) {
    case Page::start: return "start";
    case Page::method: return "method";
    case Page::folder: return "folder";
    case Page::shortcut: return "shortcut";
    case Page::progress: return "progress";
    case Page::final: return "final";
    case Page::none: break;
    }
    return "none";
}

WizardSession::WizardSession() : installer_(InstallerPath()), driver_(installer_.threadId()) {
    frame_ = driver_.WaitForDialog({}, nullptr, 30000);
    if (!::GetDlgItem(frame_, IDC_BACK)) throw std::runtime_error("the installer showed a box, not its wizard");
    WaitForPage(Page::start);
}

HWND WizardSession::PageWindow() const { return driver_.VisibleChildDialog(frame_); }

Page WizardSession::Shown() const { return Identify(PageWindow()); }

HWND WizardSession::PageWindow(Page page) const {
    for (HWND child = ::GetWindow(frame_, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        if (Identify(child) == page) return child;
    }
    throw std::runtime_error(std::string("the wizard has no ") + PageName(page) + " page");
}

void WizardSession::SelectLanguage(int index) const {
    HWND page = PageWindow(Page::start);
    HWND list = ::GetDlgItem(page, IDC_LANGUAGE);
    ::SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    ::PostMessageW(page, WM_COMMAND, MAKEWPARAM(IDC_LANGUAGE, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
}

Page Identify(HWND page) {
    if (!page) return Page::none;
    wchar_t name[16] = {};
    ::GetClassNameW(page, name, 16);
    if (std::wstring(name) != L"#32770") return Page::none;
    if (::GetDlgItem(page, IDC_LANGUAGE)) return Page::start;
    if (::GetDlgItem(page, IDC_METHOD_GROUP)) return Page::method;
    if (::GetDlgItem(page, IDC_FOLDER_GROUP)) return Page::folder;
    if (::GetDlgItem(page, IDC_SHORTCUT_GROUP)) return Page::shortcut;
    if (::GetDlgItem(page, IDC_LOG)) return Page::progress;
    if (::GetDlgItem(page, IDC_INFORMATION)) return Page::final;
    return Page::none;
}

void WizardSession::WaitForPage(Page page, DWORD timeoutMs) const {
    const ULONGLONG end = ::GetTickCount64() + timeoutMs;
    while (Shown() != page) {
        if (::GetTickCount64() >= end)
            throw std::runtime_error(std::string("the wizard shows the ") + PageName(Shown()) + " page, not the " +
                                     PageName(page) + " page");
        ::Sleep(20);
    }
}

void WizardSession::Press(int button, Page page) const {
    driver_.Press(frame_, button);
    WaitForPage(page);
}

int WizardSession::DefaultButton() const {
    return LOWORD(::SendMessageW(frame_, DM_GETDEFID, 0, 0));
}

bool WizardSession::Install(const std::function<void()>& whileRunning) const {
    const std::wstring cancel = FrameText(IDCANCEL);
    driver_.Press(frame_, IDOK);
    // The frame disables its buttons for the run and enables the third one when it returned.
    const auto waitFor = [this](bool enabled, DWORD timeoutMs) {
        const ULONGLONG end = ::GetTickCount64() + timeoutMs;
        while (FrameEnabled(IDCANCEL) != enabled) {
            if (::GetTickCount64() >= end) throw std::runtime_error("the installation did not start or end");
            ::Sleep(20);
        }
    };
    waitFor(false, 10000);
    if (whileRunning) whileRunning();
    waitFor(true, InstallationTimeoutMs);
    return FrameText(IDCANCEL) != cancel;
}

std::wstring WizardSession::Screenshot(const std::wstring& name, std::wstring folder) const {
    if (folder.empty()) folder = ProgramFolder();
    if (folder.back() != L'\\') folder += L'\\';
    const std::wstring path = folder + name + L".png";
    return SaveWindowPng(frame_, path) ? path : std::wstring();
}

bool WizardSession::WaitForLogo(DWORD timeoutMs) const {
    HWND logo = ::GetDlgItem(frame_, IDC_LOGO);
    if (!logo) throw std::runtime_error("the wizard has no logo");
    RECT area{};
    ::GetWindowRect(logo, &area);
    ::MapWindowPoints(nullptr, frame_, reinterpret_cast<POINT*>(&area), 2);
    // The white panel behind it repaints alone whenever it is uncovered.
    ::RedrawWindow(::GetDlgItem(frame_, IDC_LOGO_BACKGROUND), nullptr, nullptr,
                   RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    const ULONGLONG end = ::GetTickCount64() + timeoutMs;
    while (CaptureClient(frame_).NonWhiteShare(area) <= 0.5) {
        if (::GetTickCount64() >= end) return false;
        ::Sleep(50);
    }
    return true;
}

}  // namespace test
