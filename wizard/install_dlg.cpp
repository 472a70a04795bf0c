// The wizard frame: creation, layout, navigation between the pages, installation and leaving.
#include "wizard/install_dlg.h"

#include <stdexcept>

#include "app/language.h"
#include "app/message_ids.h"
#include "framework/message_box.h"
#include "framework/win_app.h"
#include "resources/dialog_ids.h"
#include "support/ui_hooks.h"
#include "wizard/about_dlg.h"

namespace {

// The About item of the system menu; the low four bits of a system command are the system's.
constexpr UINT AboutCommand = 0x0010;

// The logo as drawn for 96, 120, 144 and 192 DPI.
constexpr int LogoBitmaps[] = {IDB_LOGO, IDB_LOGO_125, IDB_LOGO_150, IDB_LOGO_200};
// The logo's place in the frame's template, dialog units.
constexpr RECT LogoPlace = {3, 3, 3 + 58, 3 + 105};

// A null or unreadable bitmap gives 0 by 0, so a failed load never counts as covering the logo's
// place.
SIZE BitmapSize(HBITMAP bitmap) {
    BITMAP info{};
    if (!bitmap || !::GetObjectW(bitmap, sizeof info, &info)) return {};
    return {info.bmWidth, info.bmHeight};
}

// Lets FitLogo compare a bitmap's size with the wanted one.
bool operator==(const SIZE& a, const SIZE& b) { return a.cx == b.cx && a.cy == b.cy; }

// A drawing of the logo at its own size (size 0 by 0) or stretched to size.
cv::unique_hbitmap LoadLogo(int id, SIZE size) {
    // The caller owns the result through unique_hbitmap; it is null when the resource cannot be
    // loaded.
    return cv::unique_hbitmap(static_cast<HBITMAP>(::LoadImageW(
        ::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id), IMAGE_BITMAP, size.cx, size.cy, LR_CREATEDIBSECTION)));
}

// An empty localized title gives no system-menu item at all.
std::wstring AboutItemText() {
    const std::wstring text = FormatLocalized(msg::AboutTitle, InstallerTitle(false));
    if (text.empty()) return text;
    // Example: for a title "About X", left-to-right gives "&About X..." with a mnemonic;
    // right-to-left gives "...About X" without one.
    return IsRightToLeft(CurrentLanguage()) ? L"..." + text : L"&" + text + L"...";
}

}  // namespace

// The order of pages is the order of the wizard: ShowPage, OnBack and OnOK step through it by
// index. Every page shares the one context.
CInstallDlg::CInstallDlg(InstallContext& context)
    : CDialog(IDD_INSTALL),
      m_context(context),
      m_start(context),
      m_mode(context),
      m_path(context),
      m_shortcut(context),
      m_install(context),
      m_end(context),
      pages{&m_start, &m_mode, &m_path, &m_shortcut, &m_install, &m_end} {
    // A language picked on the start page renews the frame's texts and those of every page.
    m_start.OnLanguageChanged([this] { ApplyTexts(); });
}

CInstallDlg::~CInstallDlg() = default;

// The About item, the maximize limits, the system menu's states and Back are handled here;
// anything else goes on to CDialog's map.
const MessageMap* CInstallDlg::GetMessageMap() const {
    static constexpr MessageEntry entries[] = {
        OnMessage<&CInstallDlg::OnSysCommand>(WM_SYSCOMMAND),
        OnMessage<&CInstallDlg::OnGetMinMaxInfo>(WM_GETMINMAXINFO),
        OnMessage<&CInstallDlg::OnInitMenuPopup>(WM_INITMENUPOPUP),
        OnCommand<&CInstallDlg::OnBack>(IDC_BACK),
    };
    static const MessageMap map{CDialog::GetMessageMap(), entries};
    return &map;
}

BOOL CInstallDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // The wizard becomes the application's main window.
    if (CWinApp* app = AfxGetApp()) app->m_hMainWnd = m_hWnd;
    SetWindowText(InstallerTitle(true));
    AddAboutItem();
    if (const auto& icon = cv::ui_hooks::get().icon) {
        if (HICON image = icon()) SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(image));
    }
    // The order counts: the logo is fitted, the pages are created, then Layout places them, then
    // texts are set and the start page shown.
    FitLogo();
    CreatePages();
    Layout();
    ApplyTexts();
    ShowPage(StartPage);
    // FALSE, because ShowPage already moved the focus with WM_NEXTDLGCTL and the dialog manager
    // must not move it again.
    return FALSE;
}

void CInstallDlg::AddAboutItem() {
    const HMENU menu = ::GetSystemMenu(m_hWnd, FALSE);
    // Without a system menu, neither the About item nor the removals apply.
    if (!menu) return;
    const std::wstring about = AboutItemText();
    // The separator and About item are added only with a title; maximize and sizing are removed in
    // any case, as the frame has a fixed size.
    if (!about.empty()) {
        ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        ::AppendMenuW(menu, MF_STRING, AboutCommand, about.c_str());
    }
    ::DeleteMenu(menu, SC_MAXIMIZE, MF_BYCOMMAND);
    ::DeleteMenu(menu, SC_SIZE, MF_BYCOMMAND);
}

void CInstallDlg::FitLogo() {
    // The dialog's units grow with the display's scale and its font; a bitmap keeps its pixels.
    const RECT place = MapDialogRect(LogoPlace);
    const SIZE wanted{place.right - place.left, place.bottom - place.top};
    const HWND logo = GetDlgItem(IDC_LOGO);
    const auto shown = reinterpret_cast<HBITMAP>(::SendMessageW(logo, STM_GETIMAGE, IMAGE_BITMAP, 0));
    // A logo already at the wanted size, as the template may give it, is kept.
    if (BitmapSize(shown) == wanted) return;
    // The smallest drawing that covers the place, taken down to it; the largest where none does.
    int source = 0;
    // The loop stops at the first drawing that covers the place; if none does, source is left at
    // the last and largest.
    for (const int id : LogoBitmaps) {
        source = id;
        const SIZE drawn = BitmapSize(LoadLogo(id, {}).get());
        if (drawn.cx >= wanted.cx && drawn.cy >= wanted.cy) break;
    }
    // The chosen drawing is stretched to exactly the wanted size; a failed load keeps the
    // template's image.
    m_logo = LoadLogo(source, wanted);
    if (!m_logo) return;
    // The control gives the image it had back to us.
    const cv::unique_hbitmap replaced(reinterpret_cast<HBITMAP>(
        ::SendMessageW(logo, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(m_logo.get()))));
}

void CInstallDlg::CreatePages() {
    for (CDialog* page : pages) {
        // The exception leaves OnInitDialog; the wizard is not shown half-built.
        if (!page->Create(m_hWnd)) throw std::runtime_error("a page of the wizard could not be created");
    }
}

void CInstallDlg::Layout() {
    RECT area = GetClientRect();
    // The page area lies right of the logo's panel and above the separator line.
    area.left = GetChildRect(GetDlgItem(IDC_LOGO_BACKGROUND)).right;
    area.bottom = GetChildRect(GetDlgItem(IDC_SEPARATOR)).top;
    RECT all = area;
    for (CDialog* page : pages) {
        ::SetWindowPos(page->m_hWnd, nullptr, area.left, area.top, 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE);
        const RECT placed = GetChildRect(page->m_hWnd);
        ::UnionRect(&all, &all, &placed);
    }
    // dw and dh are how much the area must grow to hold the largest page. Example: an area of 300
    // by 200 and a largest page of 320 by 210 give dw 20 and dh 10.
    const int dw = (all.right - all.left) - (area.right - area.left);
    const int dh = (all.bottom - all.top) - (area.bottom - area.top);

    RECT frame{};
    ::GetWindowRect(m_hWnd, &frame);
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, frame.right - frame.left + dw, frame.bottom - frame.top + dh,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE);

    // Each page is sized to the union, and its own growth goes to its Layout. Example: a page of
    // 300 by 180 in a union of 320 by 210 gets 20 and 30.
    ForEachPage([&](auto& page) {
        const RECT before = GetChildRect(page.m_hWnd);
        MoveChild(page.m_hWnd, all);
        page.Layout((all.right - all.left) - (before.right - before.left),
                    (all.bottom - all.top) - (before.bottom - before.top));
    });
    // The logo's panel grows with the frame; the separator and the buttons move down and right
    // with it.
    AdjustChild(IDC_LOGO_BACKGROUND, 0, 0, 0, dh);
    AdjustChild(IDC_SEPARATOR, 0, dh, dw, dh);
    for (const int button : {IDC_BACK, IDOK, IDCANCEL}) AdjustChild(button, dw, dh, dw, dh);
}

void CInstallDlg::ApplyTexts() {
    SetWindowText(InstallerTitle(true));
    if (const HMENU menu = ::GetSystemMenu(m_hWnd, FALSE)) {
        ::ModifyMenuW(menu, AboutCommand, MF_BYCOMMAND | MF_STRING, AboutCommand, AboutItemText().c_str());
    }
    // The buttons' texts are renewed with the rest, as they depend on the language too.
    UpdateButtons();
    ForEachPage([](auto& page) { page.ApplyTexts(); });
}

void CInstallDlg::UpdateButtons() {
    // OK reads Install only on the progress page before a successful installation; afterwards
    // Cancel reads Exit.
    const bool installPending = currentPage == ProgressPage && !m_context.installDone;
    SetDlgItemText(IDOK, installPending ? LoadLocalizedString(msg::Install) : LoadLocalizedString(msg::Next) + L"  >");
    SetDlgItemText(IDC_BACK, L"<  " + LoadLocalizedString(msg::Back));
    SetDlgItemText(IDCANCEL, LoadLocalizedString(m_context.installDone ? msg::Exit : msg::Cancel));
}

void CInstallDlg::ShowPage(int index) {
    if (currentPage >= 0) {
        // A page that fails validation keeps the wizard where it is.
        if (!pages[currentPage]->UpdateData(true)) return;
        pages[currentPage]->ShowWindow(SW_HIDE);
    }
    int target = index;
    // A quick installation steps over the folder and shortcut pages in the direction of travel:
    // Next from the method page lands on progress, and Back from progress returns to method.
    if (!m_context.advancedInstall && target != currentPage) {
        const int step = index > currentPage ? 1 : -1;
        while (target == PathPage || target == ShortcutPage) target += step;
    }
    // A page is loaded only when it changes, so showing the progress page again after the
    // installation keeps its log.
    if (target != currentPage) pages[target]->UpdateData(false);
    currentPage = target;
    pages[currentPage]->ShowWindow(SW_SHOW);
    UpdateButtons();

    // Back stays off on the start page and after the installation, except on the final page.
    const bool back = (currentPage > StartPage && !m_context.installDone) || currentPage == EndPage;
    // Nothing can be installed over a more recent version.
    const bool next = currentPage < EndPage && m_context.previousState != NewerVersion;
    ::EnableWindow(GetDlgItem(IDC_BACK), back);
    ::EnableWindow(GetDlgItem(IDOK), next);
    // The focus and the default button go together to OK when it is enabled, otherwise to Cancel,
    // so Enter presses the focused button.
    const int focus = next ? IDOK : IDCANCEL;
    SendMessage(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(focus)), TRUE);
    SetDefID(focus);
}

void CInstallDlg::OnBack() {
    // Back does nothing during the installation or on the first page.
    if (m_installing || currentPage <= StartPage) return;
    ShowPage(currentPage - 1);
}

void CInstallDlg::OnOK() {
    // Enter can arrive while OK is disabled or the sequence is running; both cases are ignored.
    if (m_installing || !::IsWindowEnabled(GetDlgItem(IDOK))) return;
    if (currentPage == ProgressPage && !m_context.installDone) {
        RunInstallation();
    } else {
        ShowPage(currentPage + 1);
    }
}

void CInstallDlg::RunInstallation() {
    // All three buttons stay disabled while the installation runs.
    for (const int button : {IDC_BACK, IDOK, IDCANCEL}) ::EnableWindow(GetDlgItem(button), FALSE);
    {
        // Cleared on every way out, a failure that ends the wizard included.
        struct Running {
            bool& flag;
            explicit Running(bool& running) : flag(running) { flag = true; }
            ~Running() { flag = false; }
        } running(m_installing);
        // A failed installation leaves installDone false, so OK still reads Install and the
        // installation can be run again.
        m_context.installDone = m_install.Install();
    }
    // ShowPage renews the buttons' texts and states; Cancel, which it never enables, is enabled
    // here to read Exit or Cancel.
    ShowPage(ProgressPage);
    ::EnableWindow(GetDlgItem(IDCANCEL), TRUE);
}

void CInstallDlg::OnCancel() {
    // The close box and Escape still reach the frame while the install sequence pumps messages.
    if (m_installing) return;
    // No confirmation after a successful installation, when a newer version blocks installing, or
    // on the start page of a reinstallation of the same version.
    const bool ask = !m_context.installDone && m_context.previousState != NewerVersion &&
                     !(m_context.previousState == SameVersion && currentPage == StartPage);
    // No is the default button, so Enter keeps the wizard open.
    if (ask && AfxMessageBox(LoadLocalizedString(msg::ConfirmExit), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    // The dialog's result is IDOK only when the installation succeeded.
    EndDialog(m_context.installDone ? IDOK : IDCANCEL);
}

LRESULT CInstallDlg::OnSysCommand(WPARAM command, LPARAM) {
    // The low four bits are masked off, since they belong to the system; other commands go to the
    // default handling.
    if ((command & 0xFFF0) != AboutCommand) return Default();
    CAboutDlg about;
    about.DoModal(m_hWnd);
    return 0;
}

LRESULT CInstallDlg::OnInitMenuPopup(WPARAM, LPARAM lParam) {
    const LRESULT result = Default();
    // A nonzero high word means the popup is the window menu.
    if (HIWORD(lParam)) {
        const HMENU menu = ::GetSystemMenu(m_hWnd, FALSE);
        // Minimize is grayed while minimized, and Restore is enabled only then.
        const bool minimized = ::IsIconic(m_hWnd) != FALSE;
        ::EnableMenuItem(menu, SC_MINIMIZE, MF_BYCOMMAND | (minimized ? MF_GRAYED : MF_ENABLED));
        ::EnableMenuItem(menu, SC_RESTORE, MF_BYCOMMAND | (minimized ? MF_ENABLED : MF_GRAYED));
    }
    return result;
}

LRESULT CInstallDlg::OnGetMinMaxInfo(WPARAM, LPARAM info) {
    const LRESULT result = Default();
    WINDOWPLACEMENT placement{};
    placement.length = sizeof(placement);
    if (::GetWindowPlacement(m_hWnd, &placement)) {
        auto* sizes = reinterpret_cast<MINMAXINFO*>(info);
        const RECT& normal = placement.rcNormalPosition;
        sizes->ptMaxPosition = {normal.left, normal.top};
        // The maximized position and size equal the normal rectangle, so maximizing leaves the
        // window where and as large as it is.
        sizes->ptMaxSize = {normal.right - normal.left, normal.bottom - normal.top};
    }
    return result;
}
