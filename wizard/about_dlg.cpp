// The About box: caption, name, version and notice from the installer's own version block.
#include "wizard/about_dlg.h"

#include "app/language.h"
#include "app/message_ids.h"
#include "resources/dialog_ids.h"
#include "support/version_info.h"

// The template's caption may contain %1, which OnInitDialog replaces with the installer's title
// when the language gives no About title of its own.
CAboutDlg::CAboutDlg() : CDialog(IDD_ABOUT) {}

CAboutDlg::~CAboutDlg() = default;

BOOL CAboutDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    const std::wstring title = InstallerTitle(false);
    // A localized About title wins; without one, only the first %1 of the template's caption is
    // replaced, and a caption without %1 is set back unchanged.
    if (!LoadLocalizedString(msg::AboutTitle).empty()) {
        SetWindowText(FormatLocalized(msg::AboutTitle, title));
    } else {
        std::wstring caption = GetWindowText();
        if (const size_t at = caption.find(L"%1"); at != std::wstring::npos) caption.replace(at, 2, title);
        SetWindowText(caption);
    }
    // The version block is read from the running module; an empty name or notice keeps the
    // template's text for that control.
    const cv::version_info own = cv::version_info::from_module();
    if (const std::wstring name = own.display_string(); !name.empty()) SetDlgItemText(IDC_ABOUT_VERSION, name);
    if (const std::wstring notice = own.legal_notice(); !notice.empty()) SetDlgItemText(IDC_NOTICE, notice);
    SetDlgItemText(IDOK, LoadLocalizedString(msg::AboutOk));
    // TRUE lets the dialog manager give the focus to the first control.
    return TRUE;
}
