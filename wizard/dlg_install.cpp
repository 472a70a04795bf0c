// The wizard's progress page: summary, separator lines, texts and layout of its controls.
#include "wizard/dlg_install.h"

#include <shlwapi.h>

#include "app/language.h"
#include "app/message_ids.h"
#include "app/product.h"
#include "engine/pump_messages.h"
#include "framework/data_exchange.h"
#include "framework/gdi.h"
#include "framework/redraw_suspended.h"
#include "resources/dialog_ids.h"
#include "support/paths.h"
#include "wizard/separator_line.h"

namespace {

// Multi-line edit controls break lines only at a CR LF pair.
const wchar_t* const LineEnd = L"\r\n";

}  // namespace

CDlgInstall::CDlgInstall(InstallContext& context) : CDialog(IDD_PROGRESS), m_context(context) {}

CDlgInstall::~CDlgInstall() = default;

BOOL CDlgInstall::OnInitDialog() {
    CDialog::OnInitDialog();
    // The bar stays hidden until the first Percent call, which sets the position before showing
    // it.
    m_progress.SetRange32(0, 100);
    m_progress.ShowWindow(SW_HIDE);
    return TRUE;
}

void CDlgInstall::DoDataExchange(CDataExchange* dx) {
    DDX_Control(dx, IDC_LOG, m_log);
    DDX_Control(dx, IDC_PROGRESS, m_progress);
    // The summary is rebuilt on each load before the installation, so changed options show when
    // the user comes back to this page; once installed, the log keeps the installation's details.
    if (!dx->m_bSaveAndValidate && !m_context.installDone) WriteSummary();
}

void CDlgInstall::WriteSummary() {
    const InstallContext& context = m_context;
    // Clearing first keeps a reload from appending a second summary.
    m_log.SetWindowText(L"");
    AppendLog(FormatLocalized(msg::Installation, ProductTitle(false)) + LineEnd, false);
    // The options heading is drawn as a separator line with the heading in its middle.
    AppendLog(LoadLocalizedString(msg::Options), true);
    AppendLog(FormatLocalized(msg::OptionFolder, cv::quote_spaces(context.installFolder)) + LineEnd, false);
    if (context.createMenuShortcut)
        AppendLog(FormatLocalized(msg::OptionMenuShortcut, cv::quote_spaces(context.startMenuFolder)) + LineEnd, false);
    if (context.createDesktopShortcut) AppendLog(LoadLocalizedString(msg::OptionDesktopShortcut) + LineEnd, false);
    // Back to the first line; stop should the control refuse to scroll.
    for (int first = m_log.GetFirstVisibleLine(); first != 0;) {
        m_log.LineScroll(-1);
        const int now = m_log.GetFirstVisibleLine();
        // A first line that stays the same after a scroll ends the loop, so it never spins.
        if (now == first) break;
        first = now;
    }
}

void CDlgInstall::ApplyTexts() {
    SetDlgItemText(IDC_STATUS, FormatLocalized(msg::ClickToInstall, LoadLocalizedString(msg::Install)));
}

void CDlgInstall::Layout(int extraWidth, int extraHeight) {
    AdjustChild(IDC_LOG, 0, 0, extraWidth, extraHeight);
    AdjustChild(IDC_PROGRESS, 0, extraHeight, extraWidth, extraHeight);
    AdjustChild(IDC_STATUS, 0, extraHeight, extraWidth, extraHeight);
}

void CDlgInstall::AppendLog(std::wstring text, bool separator) {
    if (text.empty() || separator) {
        const CEdit::Margins margins = m_log.GetMargins();
        // Usable text width: the client width less both margins and 2 more pixels, the width the
        // separator line is built to fill.
        const int width = m_log.GetClientRect().right - margins.left - 2 - margins.right;
        CClientDC dc(m_log.m_hWnd);
        CSelectedObject font(dc.get(), GetFont());
        // Parts are measured in the page's font, selected into the log's DC for as long as the
        // line is built.
        text = SeparatorLine(text, width, [&dc](const std::wstring& part) { return dc.TextWidth(part); }) + LineEnd;
    }
    // Painted once, where the install sequence lets the window process its messages: each of
    // the four steps would repaint the log on its own.
    const CRedrawSuspended quiet(m_log);
    // An empty selection past the last character puts the caret at the end, so ReplaceSel appends
    // rather than overwrites.
    m_log.SetSel(0x7FFFFFFF, -1);
    m_log.ScrollCaret();
    m_log.ReplaceSel(text, false);
    m_log.LineScroll(1);
}

bool CDlgInstall::Install() {
    // The page itself is the sequence's progress sink, through the privately inherited
    // InstallProgress.
    const bool done = InstallSequence(m_context, *this, m_payloadSource).Run();
    // Details still held when the sequence returns are flushed here, so none is lost when the run
    // ends while holding.
    HoldDetails(false);
    return done;
}

void CDlgInstall::Status(const std::wstring& text) { SetDlgItemText(IDC_STATUS, text); }

void CDlgInstall::FileStatus(const std::wstring& text) { ::PathSetDlgItemPathW(m_hWnd, IDC_STATUS, text.c_str()); }

void CDlgInstall::Details(const std::wstring& text) {
    // While held, details are gathered and appended in one piece when the hold is released.
    if (m_detailsHeld)
        m_heldDetails += text;
    else
        AppendLog(text, false);
}

// An empty text with separator set gives a plain separator line.
void CDlgInstall::Separator() { AppendLog(std::wstring(), true); }

void CDlgInstall::StepResult(bool succeeded) {
    // Step results go through Details, so they obey a hold too.
    Details(LoadLocalizedString(succeeded ? msg::StepOk : msg::StepFailed) + LineEnd);
}

void CDlgInstall::HoldDetails(bool hold) {
    m_detailsHeld = hold;
    // Setting the hold, or releasing it with nothing buffered, leaves the log alone; a release
    // appends the buffer once and empties it.
    if (hold || m_heldDetails.empty()) return;
    AppendLog(m_heldDetails, false);
    m_heldDetails.clear();
}

void CDlgInstall::Percent(int percent) {
    if (!m_progress.IsWindowVisible()) {
        m_progress.SetPos(percent);
        m_progress.ShowWindow(SW_SHOW);
        return;
    }
    // Painted where the install sequence lets the window process its messages, with the rest
    // of the page: the bar would otherwise repaint at once for every step.
    const CRedrawSuspended quiet(m_progress);
    m_progress.SetPos(percent);
}

void CDlgInstall::PumpMessages() { ::PumpMessages(); }

HWND CDlgInstall::OwnerWindow() const { return m_hWnd; }
