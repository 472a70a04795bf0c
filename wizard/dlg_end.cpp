// The wizard's final page: its texts and layout.
#include "wizard/dlg_end.h"

#include "app/language.h"
#include "app/message_ids.h"
#include "framework/data_exchange.h"
#include "resources/dialog_ids.h"

CDlgEnd::CDlgEnd(InstallContext& context) : CDialog(IDD_END), m_context(context) {}

CDlgEnd::~CDlgEnd() = default;

// Only loading after a successful installation writes the completion text; saving stores nothing,
// as the page has no input.
void CDlgEnd::DoDataExchange(CDataExchange* dx) {
    if (!dx->m_bSaveAndValidate && m_context.installDone)
        SetDlgItemText(IDC_INFORMATION, LoadLocalizedString(msg::Complete));
}

void CDlgEnd::ApplyTexts() {
    SetDlgItemText(IDC_INFORMATION, L"");
    // The information text is cleared here; DoDataExchange fills it when the page is loaded after
    // the installation.
    SetDlgItemText(IDC_STATUS, FormatLocalized(msg::ClickToExit, LoadLocalizedString(msg::Exit)));
}

void CDlgEnd::Layout(int extraWidth, int extraHeight) {
    AdjustChild(IDC_INFORMATION, 0, 0, extraWidth, extraHeight);
    // The status line moves down by the extra height and widens, staying at the bottom of the
    // page.
    AdjustChild(IDC_STATUS, 0, extraHeight, extraWidth, extraHeight);
}
