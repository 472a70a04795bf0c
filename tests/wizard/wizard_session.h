// The real installer started as a user starts it, with its wizard driven from outside.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "tests/common/child_process.h"
#include "tests/common/dialog_driver.h"

namespace test {

enum class Page { start, method, folder, shortcut, progress, final, none };

const char* PageName(Page page);
// Which page a page window is, told by a control that only it has.
Page Identify(HWND page);

class WizardSession {
public:
    // Starts the installer and waits for its wizard; throws when the wizard does not appear.
    WizardSession();

    const ChildProcess& process() const { return installer_; }
    const DialogDriver& driver() const { return driver_; }
    HWND Frame() const { return frame_; }
    // The visible page and which one it is.
    HWND PageWindow() const;
    Page Shown() const;
    // The window of a page, shown or not.
    HWND PageWindow(Page page) const;
    // Waits until page is shown; throws after timeoutMs.
    void WaitForPage(Page page, DWORD timeoutMs = 10000) const;
    // Picks item index of the start page's language list as the user does.
    void SelectLanguage(int index) const;
    // Presses a button of the frame, then waits until page is shown.
    void Press(int button, Page page) const;
    // A control of the frame or of the visible page.
    std::wstring FrameText(int id) const { return driver_.Text(frame_, id); }
    std::wstring PageText(int id) const { return driver_.Text(PageWindow(), id); }
    bool FrameEnabled(int id) const { return ::IsWindowEnabled(::GetDlgItem(frame_, id)) != FALSE; }
    bool PageEnabled(int id) const { return ::IsWindowEnabled(::GetDlgItem(PageWindow(), id)) != FALSE; }
    // The frame's default button (DM_GETDEFID).
    int DefaultButton() const;
    // Presses Install on the progress page and waits until the installation ended, running
    // whileRunning once the frame's buttons are disabled; true when it succeeded (the third
    // button then turned from Cancel into Exit).
    bool Install(const std::function<void()>& whileRunning = {}) const;
    // Saves the frame's client area as <folder>\<name>.png (folder: ProgramFolder()); the
    // path, or empty when it could not be saved.
    std::wstring Screenshot(const std::wstring& name, std::wstring folder = {}) const;
    // Repaints the white panel behind the logo, as uncovering it does, then waits until the
    // screen shows the logo (mostly blues) where the logo is; false when it still shows white
    // there after timeoutMs.
    bool WaitForLogo(DWORD timeoutMs = 3000) const;
    // Waits for the installer's end; false after timeoutMs.
    bool WaitForEnd(DWORD timeoutMs = 30000) const { return installer_.Wait(timeoutMs); }

private:
    ChildProcess installer_;
    DialogDriver driver_;
    HWND frame_ = nullptr;
};

}  // namespace test
