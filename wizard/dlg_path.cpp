// The wizard's folder page: the folder's exchange with its length limit, texts and layout.
#include "wizard/dlg_path.h"

#include "app/language.h"
#include "app/message_ids.h"
#include "app/product.h"
#include "framework/data_exchange.h"
#include "resources/dialog_ids.h"
#include "support/error_text.h"
#include "support/folder_browser.h"
#include "support/paths.h"

namespace {
// The install sequence passes the folder through fixed path buffers.
constexpr size_t MaxFolderChars = MAX_PATH;
}  // namespace

CDlgPath::CDlgPath(InstallContext& context) : CDialog(IDD_PATH), m_context(context) {}

CDlgPath::~CDlgPath() = default;

const MessageMap* CDlgPath::GetMessageMap() const {
    static constexpr MessageEntry entries[] = {
        OnCommand<&CDlgPath::OnBrowse>(IDC_BROWSE),
    };
    static const MessageMap map{CDialog::GetMessageMap(), entries};
    return &map;
}

BOOL CDlgPath::OnInitDialog() {
    CDialog::OnInitDialog();
    // An update or a reinstallation goes where the earlier installation is.
    if (m_context.previousState != NoneInstalled) {
        ::EnableWindow(GetDlgItem(IDC_FOLDER_PROMPT), FALSE);
        ::EnableWindow(GetDlgItem(IDC_BROWSE), FALSE);
        ::SendMessageW(GetDlgItem(IDC_FOLDER), EM_SETREADONLY, TRUE, 0);
    }
    return TRUE;
}

void CDlgPath::DoDataExchange(CDataExchange* dx) {
    if (!dx->m_bSaveAndValidate) m_folder = m_context.installFolder;
    DDX_Text(dx, IDC_FOLDER, m_folder);
    DDV_MaxChars(dx, m_folder, MaxFolderChars);
    if (!dx->m_bSaveAndValidate) return;
    // The uninstaller finds its files by the folder the log records: one full path, or none.
    const std::wstring folder = cv::full_folder_path(m_folder);
    if (folder.empty()) {
        cv::show_error(ERROR_BAD_PATHNAME);
        dx->Fail();
    }
    m_context.installFolder = folder;
}

void CDlgPath::OnBrowse() {
    // The dialog starts from what the user typed, whether or not it would pass on leaving.
    UpdateData(true);
    std::wstring folder = m_context.installFolder;
    const std::wstring chosen = cv::browse_for_folder(folder, product_key_name(productId),
                                                      FormatLocalized(msg::SelectFolder, ProductTitle(true)));
    if (chosen.empty()) return;
    m_context.installFolder = chosen;
    UpdateData(false);
}

void CDlgPath::ApplyTexts() {
    SetDlgItemText(IDC_FOLDER_GROUP, LoadLocalizedString(msg::FolderSelection));
    SetDlgItemText(IDC_FOLDER_PROMPT, FormatLocalized(msg::SelectFolder, ProductTitle(true)));
    SetDlgItemText(IDC_BROWSE, LoadLocalizedString(msg::Browse));
    SetDlgItemText(IDC_STATUS, FormatLocalized(msg::ClickToContinue, LoadLocalizedString(msg::Next)));
}

void CDlgPath::Layout(int extraWidth, int extraHeight) {
    AdjustChild(IDC_FOLDER_GROUP, 0, 0, extraWidth, 0);
    AdjustChild(IDC_FOLDER_PROMPT, 0, 0, extraWidth, 0);
    AdjustChild(IDC_FOLDER, 0, 0, extraWidth, 0);
    AdjustChild(IDC_BROWSE, extraWidth, 0, extraWidth, 0);
    AdjustChild(IDC_STATUS, 0, extraHeight, extraWidth, extraHeight);
}
