// The wizard's method page: its radio group, texts and layout.
#include "wizard/dlg_mode.h"

#include "app/language.h"
#include "app/message_ids.h"
#include "framework/data_exchange.h"
#include "resources/dialog_ids.h"

CDlgMode::CDlgMode(InstallContext& context) : CDialog(IDD_MODE), m_context(context) {}

CDlgMode::~CDlgMode() = default;

void CDlgMode::DoDataExchange(CDataExchange* dx) {
    // On loading, the context's flag gives the radio index: 0 for quick, 1 for advanced.
    if (!dx->m_bSaveAndValidate) m_method = m_context.advancedInstall ? 1 : 0;
    // DDX_Radio maps the index to the group that starts at IDC_QUICK_INSTALL: 0 the quick button,
    // 1 the one after it.
    DDX_Radio(dx, IDC_QUICK_INSTALL, m_method);
    // Only index 1 saves as advanced, so a group with no button checked (-1) saves as quick.
    if (dx->m_bSaveAndValidate) m_context.advancedInstall = m_method == 1;
}

void CDlgMode::ApplyTexts() {
    SetDlgItemText(IDC_METHOD_GROUP, LoadLocalizedString(msg::InstallationMethod));
    SetDlgItemText(IDC_QUICK_INSTALL, LoadLocalizedString(msg::QuickInstallation));
    SetDlgItemText(IDC_ADVANCED_INSTALL, LoadLocalizedString(msg::AdvancedInstallation));
    SetDlgItemText(IDC_STATUS, FormatLocalized(msg::ClickToContinue, LoadLocalizedString(msg::Next)));
}

void CDlgMode::Layout(int extraWidth, int extraHeight) {
    // The group and its radio buttons only widen; only the status line moves down.
    AdjustChild(IDC_METHOD_GROUP, 0, 0, extraWidth, 0);
    AdjustChild(IDC_QUICK_INSTALL, 0, 0, extraWidth, 0);
    AdjustChild(IDC_ADVANCED_INSTALL, 0, 0, extraWidth, 0);
    AdjustChild(IDC_STATUS, 0, extraHeight, extraWidth, extraHeight);
}
