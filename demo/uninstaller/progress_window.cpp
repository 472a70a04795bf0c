// The small window that shows the removal, a modeless dialog painted between the steps.
#include "demo/uninstaller/progress_window.h"

#include <commctrl.h>

#include "demo/uninstaller/uninstaller_ids.h"

namespace {

// Nothing to handle: the window only shows, and cannot be closed while the removal runs.
INT_PTR CALLBACK ProgressProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// Takes every message already waiting on this thread without blocking, lets the dialog's keyboard
// handling see it first, and dispatches the rest. The removal runs on this same thread, so each
// call here is what lets the window paint between steps.
void PumpMessages(HWND dialog) {
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (!::IsDialogMessageW(dialog, &message)) {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
    }
}

}  // namespace

// The dialog has no owner and is modeless, so the constructor returns while it stays up. If
// creation fails, window_ stays null and every later call does nothing.
CProgressWindow::CProgressWindow(const std::wstring& title, const std::wstring& status, int total)
    : window_(::CreateDialogParamW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_UNINSTALL), nullptr,
                                   ProgressProc, 0)) {
    if (!window_) return;
    ::SetWindowTextW(window_, title.c_str());
    ::SetDlgItemTextW(window_, IDC_UNINSTALL_STATUS, status.c_str());
    ::SendDlgItemMessageW(window_, IDC_UNINSTALL_PROGRESS, PBM_SETRANGE32, 0, total);
    ::SendDlgItemMessageW(window_, IDC_UNINSTALL_PROGRESS, PBM_SETSTEP, 1, 0);
    ::ShowWindow(window_, SW_SHOW);
    // One pump here lets the window appear before the first step runs.
    PumpMessages(window_);
}

CProgressWindow::~CProgressWindow() {
    // Only a window that was actually created is destroyed.
    if (window_) ::DestroyWindow(window_);
}

void CProgressWindow::AppendDetails(const std::wstring& text) {
    if (!window_) return;
    const HWND details = ::GetDlgItem(window_, IDC_UNINSTALL_DETAILS);
    // An empty selection placed at the end of the text makes EM_REPLACESEL append the new text
    // instead of overwriting anything.
    const int end = ::GetWindowTextLengthW(details);
    ::SendMessageW(details, EM_SETSEL, end, end);
    ::SendMessageW(details, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
    PumpMessages(window_);
}

void CProgressWindow::Step() {
    if (!window_) return;
    ::SendDlgItemMessageW(window_, IDC_UNINSTALL_PROGRESS, PBM_STEPIT, 0, 0);
    PumpMessages(window_);
}
