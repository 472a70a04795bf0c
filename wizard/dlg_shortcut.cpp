// The wizard's shortcut page: check boxes, the program group's folder, texts and layout.
#include "wizard/dlg_shortcut.h"

#include "app/language.h"
#include "app/message_ids.h"
#include "app/product.h"
#include "framework/data_exchange.h"
#include "resources/dialog_ids.h"
#include "support/folder_browser.h"
#include "wizard/start_menu_folder.h"

CDlgShortcut::CDlgShortcut(InstallContext& context) : CDialog(IDD_SHORTCUT), m_context(context) {}

CDlgShortcut::~CDlgShortcut() = default;

const MessageMap* CDlgShortcut::GetMessageMap() const {
    // Clicking the menu check box reruns the enabling rule at once; Browse opens the folder
    // picker.
    static constexpr MessageEntry entries[] = {
        OnCommand<&CDlgShortcut::OnMenuShortcut>(IDC_MENU_SHORTCUT),
        OnCommand<&CDlgShortcut::OnBrowse>(IDC_BROWSE),
    };
    // Messages not in this table go on to CDialog's map.
    static const MessageMap map{CDialog::GetMessageMap(), entries};
    return &map;
}

BOOL CDlgShortcut::OnInitDialog() {
    // The Start-menu root is set before anything can exchange data, since both directions of
    // DoDataExchange use it.
    m_startMenuRoot = StartMenuRoot();
    CDialog::OnInitDialog();
    // Enables the folder controls from the check box's current state.
    ApplyMenuRule();
    return TRUE;
}

void CDlgShortcut::DoDataExchange(CDataExchange* dx) {
    if (!dx->m_bSaveAndValidate) {
        m_desktop = m_context.createDesktopShortcut;
        m_menu = m_context.createMenuShortcut;
        // The stored folder is full; the edit box shows it relative to the Start-menu root.
        m_folder = RelativeMenuFolder(m_startMenuRoot, m_context.startMenuFolder);
    }
    DDX_Check(dx, IDC_DESKTOP_SHORTCUT, m_desktop);
    DDX_Check(dx, IDC_MENU_SHORTCUT, m_menu);
    DDX_Text(dx, IDC_FOLDER, m_folder);
    if (dx->m_bSaveAndValidate) {
        m_context.createDesktopShortcut = m_desktop != 0;
        // A check box stores 0 or 1; any nonzero value counts as checked.
        m_context.createMenuShortcut = m_menu != 0;
        // A folder that no longer fits the path buffers keeps the one stored before.
        const std::wstring joined = JoinMenuFolder(m_startMenuRoot, m_folder);
        if (!joined.empty()) m_context.startMenuFolder = joined;
    }
}

void CDlgShortcut::OnMenuShortcut() { ApplyMenuRule(); }

void CDlgShortcut::OnBrowse() {
    // Saving first keeps the check boxes and typed folder, since reloading after a choice
    // overwrites every control from the context.
    UpdateData(true);
    std::wstring group = m_context.startMenuFolder;
    // Loading the controls shows the chosen group relative to the Start menu: no relative text
    // is needed from the dialog.
    const std::wstring chosen = cv::browse_for_program_group(group, product_key_name(productId),
                                                             LoadLocalizedString(msg::MenuShortcutPrompt), nullptr);
    // A cancelled browse returns empty and leaves the context and the controls unchanged.
    if (chosen.empty()) return;
    m_context.startMenuFolder = chosen;
    // Reloading turns the chosen full folder back into its form relative to the root.
    UpdateData(false);
}

void CDlgShortcut::ApplyMenuRule() const {
    // Reads the live check state instead of m_menu, so the rule follows a click before any save.
    const bool menu = ::SendMessageW(GetDlgItem(IDC_MENU_SHORTCUT), BM_GETCHECK, 0, 0) == BST_CHECKED;
    ::EnableWindow(GetDlgItem(IDC_FOLDER), menu);
    ::EnableWindow(GetDlgItem(IDC_BROWSE), menu);
}

void CDlgShortcut::ApplyTexts() {
    SetDlgItemText(IDC_SHORTCUT_GROUP, LoadLocalizedString(msg::StartMenu));
    SetDlgItemText(IDC_MENU_SHORTCUT, LoadLocalizedString(msg::MenuShortcutPrompt));
    SetDlgItemText(IDC_BROWSE, LoadLocalizedString(msg::Browse));
    SetDlgItemText(IDC_DESKTOP_SHORTCUT, LoadLocalizedString(msg::DesktopShortcutPrompt));
    SetDlgItemText(IDC_STATUS, FormatLocalized(msg::ClickToContinue, LoadLocalizedString(msg::Next)));
}

// Every control except Browse widens with the page; Browse moves right by the same width so it
// stays at the edge.
void CDlgShortcut::Layout(int extraWidth, int extraHeight) {
    AdjustChild(IDC_SHORTCUT_GROUP, 0, 0, extraWidth, 0);
    AdjustChild(IDC_MENU_SHORTCUT, 0, 0, extraWidth, 0);
    AdjustChild(IDC_FOLDER, 0, 0, extraWidth, 0);
    AdjustChild(IDC_DESKTOP_SHORTCUT, 0, 0, extraWidth, 0);
    AdjustChild(IDC_BROWSE, extraWidth, 0, extraWidth, 0);
    AdjustChild(IDC_STATUS, 0, extraHeight, extraWidth, extraHeight);
}
