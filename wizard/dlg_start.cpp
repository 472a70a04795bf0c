// The wizard's start page: the list of languages, the change of language, texts and layout.
#include "wizard/dlg_start.h"

#include <algorithm>
#include <array>

#include "app/language.h"
#include "app/message_ids.h"
#include "app/product.h"
#include "framework/data_exchange.h"
#include "framework/gdi.h"
#include "framework/message_box.h"
#include "framework/win_app.h"
#include "resources/dialog_ids.h"
#include "support/gdi_handles.h"

namespace {

// The product's languages in the order of the list.
constexpr std::array<Language, 14> ListedLanguages = {French,     English, German,   Spanish, Italian,
                                                       Portuguese, Dutch,   Greek,    Turkish, Romanian,
                                                       Chinese,    Hebrew,  Vietnamese, Hungarian};

// The flags' size at 96 DPI; the icons hold them also for 120, 144 and 192 DPI.
constexpr int FlagWidth = 18;
constexpr int FlagHeight = 12;
constexpr int BaseDpi = 96;
// Room beside the widest name in the dropped list at 96 DPI: the flag and the scroll bar.
constexpr int DroppedWidthMargin = 30;
// Dropped height of the language list in dialog units, as the template gives it.
constexpr int DroppedHeight = 130;
// One line of text in the page's font, dialog units.
constexpr int NoticeLineHeight = 8;

}  // namespace

CDlgStart::CDlgStart(InstallContext& context) : CDialog(IDD_START), m_context(context) {}

CDlgStart::~CDlgStart() = default;

const MessageMap* CDlgStart::GetMessageMap() const {
    static constexpr MessageEntry entries[] = {
        OnCommand<&CDlgStart::OnSelectLanguage>(IDC_LANGUAGE, CBN_SELCHANGE),
    };
    static const MessageMap map{CDialog::GetMessageMap(), entries};
    return &map;
}

void CDlgStart::DoDataExchange(CDataExchange* dx) { DDX_Control(dx, IDC_LANGUAGE, m_languages); }

BOOL CDlgStart::OnInitDialog() {
    CDialog::OnInitDialog();
    const int dpi = ::GetDeviceCaps(CClientDC(m_hWnd).get(), LOGPIXELSY);
    m_flagSize = {::MulDiv(FlagWidth, dpi, BaseDpi), ::MulDiv(FlagHeight, dpi, BaseDpi)};
    m_flags.Create(m_flagSize.cx, m_flagSize.cy, ILC_COLOR24, 8, 1);
    m_languages.SetImageList(m_flags);
    AddLanguages();
    return TRUE;
}

void CDlgStart::AddLanguages() {
    const HINSTANCE module = ::GetModuleHandleW(nullptr);
    int selected = -1;
    int widest = 0;
    CClientDC dc(m_hWnd);
    CSelectedObject font(dc.get(), GetFont());
    for (const Language code : ListedLanguages) {
        // A flag that cannot be loaded leaves its language without an image.
        const cv::unique_hicon flag(static_cast<HICON>(::LoadImageW(
            module, MAKEINTRESOURCEW(LanguageInfo(code).flagIcon), IMAGE_ICON, m_flagSize.cx, m_flagSize.cy,
            LR_DEFAULTCOLOR)));
        const int image = flag ? m_flags.Add(flag.get()) : -1;
        const std::wstring name = NativeLanguageName(code);
        const int index = m_languages.InsertItem(m_languages.GetCount(), name, image, image, code);
        if (code == CurrentLanguage()) selected = index;
        widest = std::max(widest, dc.TextWidth(name));
    }
    m_languages.SetDroppedWidth(widest + ::MulDiv(DroppedWidthMargin, m_flagSize.cx, FlagWidth));
    m_languages.SetCurSel(selected);
}

void CDlgStart::OnSelectLanguage() {
    const int selected = m_languages.GetCurSel();
    if (selected < 0) return;
    const auto code = static_cast<std::int32_t>(m_languages.GetItemData(selected));
    SetLanguage(code);
    // The product is installed in the chosen language; the installer speaks English.
    if (!HasInstallerTexts(code))
        AfxMessageBox(FormatLocalized(msg::EnglishInstaller, ProductTitle(true)), MB_OK | MB_ICONINFORMATION);
    if (CWinApp* app = AfxGetApp()) app->SetAppName(InstallerTitle(true));
    if (m_renewTexts) m_renewTexts();
}

void CDlgStart::ApplyTexts() {
    const std::wstring product = ProductTitle(false);
    const std::wstring& installed = m_context.installedVersionText;
    const std::wstring next = LoadLocalizedString(msg::Next);
    const std::wstring cancel = LoadLocalizedString(msg::Cancel);
    std::wstring information;
    std::wstring status;
    switch (m_context.previousState) {
    case SameVersion:
        information = FormatLocalized(msg::AlreadyInstalled, product) + L"\r\n" +
                      LoadLocalizedString(msg::ConfirmReinstall);
        status = FormatLocalized(msg::ContinueOrExit, next, cancel);
        break;
    case OlderVersion:
        information = FormatLocalized(msg::UpdateFromTo, installed, product);
        status = FormatLocalized(msg::ClickToContinue, next);
        break;
    case NewerVersion:
        information = FormatLocalized(msg::Installation, product) + L"\r\n" +
                      FormatLocalized(msg::NewerInstalled, installed);
        status = FormatLocalized(msg::ClickToExit, cancel);
        break;
    case NoneInstalled:
    default:
        information = FormatLocalized(msg::Installation, product);
        status = FormatLocalized(msg::ClickToContinue, next);
        break;
    }
    SetDlgItemText(IDC_INFORMATION, information);
    SetDlgItemText(IDC_STATUS, status);
    SetDlgItemText(IDC_NOTICE, FormatLocalized(msg::ProtectionNotice, product));
    SetDlgItemText(IDC_LANGUAGE_LABEL, LoadLocalizedString(msg::SelectLanguage));
}

void CDlgStart::Layout(int extraWidth, int extraHeight) {
    // A combo box takes its dropped height from its window's height: keep the template's.
    RECT combo = GetChildRect(m_languages.m_hWnd);
    combo.right += extraWidth;
    combo.bottom = combo.top + MapDialogRect({0, 0, 0, DroppedHeight}).bottom;
    MoveChild(m_languages.m_hWnd, combo);
    // The notice is longer than one line in most languages: it takes a second line from the
    // height that the frame adds, and the information text starts below it.
    const int secondLine = std::min<int>(MapDialogRect({0, 0, 0, NoticeLineHeight}).bottom, extraHeight);
    AdjustChild(IDC_NOTICE, 0, 0, extraWidth, secondLine);
    AdjustChild(IDC_INFORMATION, 0, secondLine, extraWidth, extraHeight);
    AdjustChild(IDC_STATUS, 0, extraHeight, extraWidth, extraHeight);
}
