// The progress page on its template: separator lines measured in the log's font, the summary
// of the install context, initialization, texts, layout, and a screenshot of the page.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "app/install_app.h"
#include "app/language.h"
#include "framework/gdi.h"
#include "release_identity.h"
#include "resources/dialog_ids.h"
#include "tests/common/test_environment.h"
#include "tests/common/window_screenshot.h"
#include "wizard/dlg_install.h"
#include "wizard/separator_line.h"

namespace {

// The wizard frame's template as the page's parent, with the page where the frame puts it.
class ProgressPage : public ::testing::Test {
protected:
    // Fixes the language and summary inputs, creates the frame from its template, and creates the
    // page as its child. The page is placed right of the logo background at the top, where the
    // frame puts it.
    void SetUp() override {
        SetLanguage(English);
        app.installDone = 0;
        app.installFolder = L"C:\\Apps\\Veltrano";
        app.startMenuFolder = L"C:\\Menu\\Veltrano";
        app.createMenuShortcut = 0;
        app.createDesktopShortcut = 0;
        ASSERT_TRUE(frame.Create(nullptr));
        ASSERT_TRUE(page.Create(frame.m_hWnd));
        RECT background = frame.GetChildRect(frame.GetDlgItem(IDC_LOGO_BACKGROUND));
        ::SetWindowPos(page.m_hWnd, nullptr, background.right, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        page.ShowWindow(SW_SHOW);
    }

    // Widths in the page's font, measured here on their own.
    int Width(const std::wstring& text) const {
        // Text is measured in the log's DC with the page's font selected, so widths match what the
        // log shows.
        CClientDC dc(page.m_log.m_hWnd);
        CSelectedObject font(dc.get(), page.GetFont());
        return dc.TextWidth(text);
    }
    // Where the log's first line starts and where its last character ends, as the log shows them.
    std::pair<int, int> FirstLineExtent() const {
        const LRESULT first = ::SendMessageW(page.m_log.m_hWnd, EM_POSFROMCHAR, 0, 0);
        const int length = static_cast<int>(::SendMessageW(page.m_log.m_hWnd, EM_LINELENGTH, 0, 0));
        const LRESULT last = ::SendMessageW(page.m_log.m_hWnd, EM_POSFROMCHAR, length - 1, 0);
        return {static_cast<short>(LOWORD(first)), static_cast<short>(LOWORD(last)) + Width(L"-")};
    }
    // The separator just shown must stand whole in the log's text area, with no room for two
    // more hyphens.
    void ExpectTheLineFillsTheLog(const std::wstring& line) const {
        const CEdit::Margins margins = page.m_log.GetMargins();
        const int right = page.m_log.GetClientRect().right - margins.right;
        const auto [start, end] = FirstLineExtent();
        EXPECT_GE(start, margins.left) << "the log scrolled sideways";
        EXPECT_LE(end, right);
        EXPECT_GT(end + 2 * Width(L"-"), right) << "room for more hyphens";
    }
    // Splits on CRLF. Text after the last CRLF becomes a final line, and a trailing CRLF adds no
    // empty line.
    std::vector<std::wstring> LogLines() const {
        std::vector<std::wstring> lines;
        const std::wstring text = page.m_log.GetWindowText();
        size_t start = 0;
        for (size_t end; (end = text.find(L"\r\n", start)) != std::wstring::npos; start = end + 2)
            lines.push_back(text.substr(start, end - start));
        if (start < text.size()) lines.push_back(text.substr(start));
        return lines;
    }
    // Clears the log, appends the title as a separator, checks that the text ends in CRLF and
    // returns the line without it.
    std::wstring Separator(const std::wstring& title) {
        page.m_log.SetWindowText(L"");
        page.AppendLog(title, true);
        const std::wstring text = page.m_log.GetWindowText();
        EXPECT_GE(text.size(), 2u);
        EXPECT_EQ(text.substr(text.size() - 2), L"\r\n");
        return text.substr(0, text.size() - 2);
    }

    // page takes app by reference, and members are built in declaration order, so app must be
    // declared first.
    CInstallApp app;
    CDialog frame{IDD_INSTALL};
    CDlgInstall page{app};
};

// An empty title yields only hyphens filling the log's width, whether or not the separator flag is
// set.
TEST_F(ProgressPage, AnEmptySeparatorFillsTheLogWithHyphens) {
    const std::wstring line = Separator(L"");
    ASSERT_FALSE(line.empty());
    EXPECT_EQ(line, std::wstring(line.size(), L'-'));
    ExpectTheLineFillsTheLog(line);
    EXPECT_EQ(Separator(L""), line) << "an empty text is a separator even without the flag";
    page.m_log.SetWindowText(L"");
    page.AppendLog(L"", false);
    EXPECT_EQ(page.m_log.GetWindowText(), line + L"\r\n");
}

// Each step widens the log by one pixel, covering 2 × hyphen + 1 widths, so the free hyphen count
// takes both parities. Any odd hyphen must go on the right.
TEST_F(ProgressPage, TheTitleIsCentredWithTheOddHyphenOnTheRight) {
    const std::wstring title = L"Installation Options";
    const int hyphen = Width(L"-");
    bool sawOdd = false;
    bool sawEven = false;
    // Widening the log a pixel at a time gives both an even and an odd number of hyphens.
    for (int step = 0; step <= 2 * hyphen; ++step) {
        SCOPED_TRACE(step);
        const std::wstring line = Separator(title);
        const size_t at = line.find(L" " + title + L" ");
        ASSERT_NE(at, std::wstring::npos);
        const std::wstring left = line.substr(0, at);
        const std::wstring right = line.substr(at + title.size() + 2);
        EXPECT_EQ(left, std::wstring(left.size(), L'-'));
        EXPECT_EQ(right, std::wstring(right.size(), L'-'));
        EXPECT_TRUE(right.size() == left.size() || right.size() == left.size() + 1) << "left " << left.size();
        ExpectTheLineFillsTheLog(line);
        ((left.size() + right.size()) % 2 ? sawOdd : sawEven) = true;
        page.Layout(1, 0);
    }
    EXPECT_TRUE(sawOdd);
    EXPECT_TRUE(sawEven);
}

TEST_F(ProgressPage, ATitleWiderThanTheLogStandsAloneWithItsTwoBlanks) {
    std::wstring title;
    while (Width(L" " + title + L" ") <= page.m_log.GetClientRect().right + Width(L"-")) title += L"Installation Options ";
    title.pop_back();
    EXPECT_EQ(Separator(title), L" " + title + L" ");
}

// In a font whose hyphen is 3 pixels wide and every other character 5.
TEST(SeparatorLine, CentresTheTitleInTheHyphensThatFit) {
    // Traced: "" in 30 gives 30 / 3 = 10 hyphens, and in 32 still 10, since leftover pixels are
    // dropped. " Ab " costs 4 × 5 = 20, so in 30 the 10 pixels left hold 3 hyphens, split 1 left
    // and 2 right. In 38, 18 pixels hold 6 hyphens, 3 and 3; in 41, 21 pixels hold 7, 3 and 4. In
    // 20 or 19 no hyphen fits, and the title stands alone.
    const auto measure = [](const std::wstring& text) {
        int width = 0;
        for (const wchar_t c : text) width += c == L'-' ? 3 : 5;
        return width;
    };
    struct Case {
        const wchar_t* title;
        int width;
        const wchar_t* line;
    };
    const Case cases[] = {
        {L"", 30, L"----------"}, {L"", 32, L"----------"}, {L"", 2, L""},
        {L"Ab", 30, L"- Ab --"},  {L"Ab", 38, L"--- Ab ---"}, {L"Ab", 41, L"--- Ab ----"},
        {L"Ab", 20, L" Ab "},     {L"Ab", 19, L" Ab "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.title << "\" in " << c.width);
        EXPECT_EQ(SeparatorLine(c.title, c.width, measure), c.line);
    }
}

// On creation the bar's range is 0–100 and it is hidden, and both members are attached to their
// template controls.
TEST_F(ProgressPage, InitializationSetsTheRangeAndHidesTheBar) {
    const PBRANGE range = page.m_progress.GetRange();
    EXPECT_EQ(range.iLow, 0);
    EXPECT_EQ(range.iHigh, 100);
    EXPECT_FALSE(::IsWindowVisible(page.GetDlgItem(IDC_PROGRESS)));
    EXPECT_EQ(page.m_log.m_hWnd, page.GetDlgItem(IDC_LOG));
    EXPECT_EQ(page.m_progress.m_hWnd, page.GetDlgItem(IDC_PROGRESS));
}

// Expected lines: the product, the separator (checked and removed as lines[1]), the folder, and
// the Start Menu and desktop lines when their flags are set. A folder containing a blank is
// quoted; one without a blank is not.
TEST_F(ProgressPage, TheSummaryListsProductOptionsAndFolder) {
    struct Case {
        const wchar_t* folder;
        const wchar_t* menu;
        bool menuShortcut;
        bool desktopShortcut;
        std::vector<std::wstring> lines;  // without the separator
    };
    const Case cases[] = {
        {L"C:\\Apps\\Veltrano", L"C:\\Menu", false, false,
         {L"'" CV_PRODUCT_TITLE "' Installation.", L"Installation Folder: C:\\Apps\\Veltrano."}},
        {L"C:\\Program Files\\Corvenna\\Veltrano 7", L"C:\\Menu", false, false,
         {L"'" CV_PRODUCT_TITLE "' Installation.", L"Installation Folder: \"C:\\Program Files\\Corvenna\\Veltrano 7\"."}},
        {L"D:\\V", L"C:\\ProgramData\\Start Menu\\Programs\\Corvenna\\Veltrano 7", true, true,
         {L"'" CV_PRODUCT_TITLE "' Installation.", L"Installation Folder: D:\\V.",
          L"Creating a Shortcut in the Start Menu (Folder \"C:\\ProgramData\\Start Menu\\Programs\\Corvenna\\Veltrano "
          L"7\").",
          L"Creating a Shortcut on the Desktop."}},
        {L"D:\\V", L"C:\\Menu\\Veltrano", false, true,
         {L"'" CV_PRODUCT_TITLE "' Installation.", L"Installation Folder: D:\\V.", L"Creating a Shortcut on the Desktop."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        app.installFolder = c.folder;
        app.startMenuFolder = c.menu;
        app.createMenuShortcut = c.menuShortcut;
        app.createDesktopShortcut = c.desktopShortcut;
        ASSERT_TRUE(page.UpdateData(false));
        std::vector<std::wstring> lines = LogLines();
        ASSERT_EQ(lines.size(), c.lines.size() + 1);
        EXPECT_NE(lines[1].find(L"- Installation Options -"), std::wstring::npos) << lines[1];
        lines.erase(lines.begin() + 1);
        EXPECT_EQ(lines, c.lines);
    }
}

TEST_F(ProgressPage, AFolderWithBlanksTooLongForPathQuoteSpacesIsStillQuoted) {
    // The prefix "C:\Long Folder\" is 15 characters, and 245 more make 260. The folder must still
    // be quoted.
    const std::wstring folder = L"C:\\Long Folder\\" + std::wstring(260 - 15, L'v');
    ASSERT_EQ(folder.size(), 260u);
    app.installFolder = folder;
    ASSERT_TRUE(page.UpdateData(false));
    const std::vector<std::wstring> lines = LogLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2], L"Installation Folder: \"" + folder + L"\".");
}

// Loading again rebuilds the three lines instead of appending to them. Storing returns true and
// leaves the log untouched.
TEST_F(ProgressPage, ALoadAfterTheFolderChangedRebuildsTheSummary) {
    ASSERT_TRUE(page.UpdateData(false));
    app.installFolder = L"E:\\Elsewhere";
    ASSERT_TRUE(page.UpdateData(false));
    const std::vector<std::wstring> lines = LogLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2], L"Installation Folder: E:\\Elsewhere.");
    ASSERT_TRUE(page.UpdateData(true)) << "storing never refuses";
    EXPECT_EQ(LogLines(), lines) << "storing leaves the log alone";
}

// Once installDone is set, loading keeps the log, including the appended progress text.
TEST_F(ProgressPage, OnceInstalledTheLogIsNeverRewritten) {
    ASSERT_TRUE(page.UpdateData(false));
    page.AppendLog(L"Copying files... OK\r\n", false);
    const std::wstring log = page.m_log.GetWindowText();
    app.installDone = 1;
    app.installFolder = L"E:\\Elsewhere";
    ASSERT_TRUE(page.UpdateData(false));
    EXPECT_EQ(page.m_log.GetWindowText(), log);
}

TEST_F(ProgressPage, TheSummaryIsScrolledBackToItsFirstLine) {
    // Halving the log's height makes the six summary lines overflow it. After loading, the view
    // must be back on the first line, and appending must scroll to the end.
    page.Layout(0, -page.m_log.GetClientRect().bottom / 2);
    app.createMenuShortcut = 1;
    app.createDesktopShortcut = 1;
    ASSERT_TRUE(page.UpdateData(false));
    ASSERT_EQ(page.m_log.GetLineCount(), 6);
    EXPECT_EQ(page.m_log.GetFirstVisibleLine(), 0);
    page.AppendLog(L"more\r\n", false);
    EXPECT_GT(page.m_log.GetFirstVisibleLine(), 0) << "appending follows the end of a short log";
}

TEST_F(ProgressPage, TextsNameTheInstallButton) {
    page.ApplyTexts();
    EXPECT_EQ(page.GetDlgItemText(IDC_STATUS), L"Click on 'Install' to start Installation.");
}

// Layout(dx, dy) widens the log by dx and makes it taller by dy. The bar and status line keep
// their height, move down by dy and widen by dx.
TEST_F(ProgressPage, LayoutGivesTheExtraSpaceToTheLog) {
    const RECT log = page.GetChildRect(page.GetDlgItem(IDC_LOG));
    const RECT bar = page.GetChildRect(page.GetDlgItem(IDC_PROGRESS));
    const RECT status = page.GetChildRect(page.GetDlgItem(IDC_STATUS));
    page.Layout(30, 12);
    const RECT log2 = page.GetChildRect(page.GetDlgItem(IDC_LOG));
    const RECT bar2 = page.GetChildRect(page.GetDlgItem(IDC_PROGRESS));
    const RECT status2 = page.GetChildRect(page.GetDlgItem(IDC_STATUS));
    EXPECT_EQ(log2.left, log.left);
    EXPECT_EQ(log2.top, log.top);
    EXPECT_EQ(log2.right, log.right + 30);
    EXPECT_EQ(log2.bottom, log.bottom + 12);
    for (const auto& [before, after] : {std::pair{bar, bar2}, std::pair{status, status2}}) {
        EXPECT_EQ(after.left, before.left);
        EXPECT_EQ(after.top, before.top + 12);
        EXPECT_EQ(after.right, before.right + 30);
        EXPECT_EQ(after.bottom, before.bottom + 12);
    }
}

// Grows the frame by as much as the page overhangs its client area, shifts the buttons and widens
// the separator by the same amount, then saves a PNG. It checks that the page fits, that no button
// overlaps it, that the log shows text, and that the bar shows its fill.
TEST_F(ProgressPage, ScreenshotShowsTheWholePageWithItsSummaryAndBar) {
    frame.SetWindowText(InstallerTitle(true));
    frame.SetDlgItemText(IDOK, L"Install");
    frame.SetDlgItemText(IDC_BACK, L"<  Back");
    frame.SetDlgItemText(IDCANCEL, L"Cancel");
    // The frame grows by the page's overhang, as the wizard does it.
    const RECT pageRect = frame.GetChildRect(page.m_hWnd);
    const RECT client = frame.GetClientRect();
    RECT window{};
    ::GetWindowRect(frame.m_hWnd, &window);
    // Zero when the page already fits inside the frame's client area.
    const int grow = pageRect.right > client.right ? pageRect.right - client.right : 0;
    ::SetWindowPos(frame.m_hWnd, nullptr, 100, 100, window.right - window.left + grow, window.bottom - window.top,
                   SWP_NOZORDER);
    for (int id : {IDOK, IDC_BACK, IDCANCEL}) frame.AdjustChild(id, grow, 0, grow, 0);
    frame.AdjustChild(IDC_SEPARATOR, 0, 0, grow, 0);
    app.createMenuShortcut = 1;
    app.createDesktopShortcut = 1;
    app.installFolder = L"C:\\Program Files\\Corvenna\\Veltrano 7";
    app.startMenuFolder = L"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Corvenna\\Veltrano 7";
    page.UpdateData(false);
    page.ApplyTexts();
    page.m_progress.SetPos(40);
    page.m_progress.ShowWindow(SW_SHOW);
    frame.ShowWindow(SW_SHOW);
    const std::wstring path = test::ProgramFolder() + L"progress_page.png";
    ASSERT_TRUE(test::SaveWindowPng(frame.m_hWnd, path));
    std::wcout << L"screenshot: " << path << std::endl;

    const RECT grown = frame.GetClientRect();
    const RECT shownPage = frame.GetChildRect(page.m_hWnd);
    EXPECT_LE(shownPage.right, grown.right) << "the page is cut off";
    for (int id : {IDOK, IDC_BACK, IDCANCEL}) {
        const RECT button = frame.GetChildRect(frame.GetDlgItem(id));
        RECT overlap{};
        EXPECT_FALSE(::IntersectRect(&overlap, &button, &shownPage)) << "button " << id << " covers the page";
        EXPECT_LE(button.right, grown.right) << "button " << id;
    }
    const auto inFrame = [&](int id) {
        RECT area = page.GetChildRect(page.GetDlgItem(id));
        ::MapWindowPoints(page.m_hWnd, frame.m_hWnd, reinterpret_cast<POINT*>(&area), 2);
        return area;
    };
    const test::ClientPixels shot = test::CaptureClient(frame.m_hWnd);
    ASSERT_GT(shot.width, 0);
    const RECT log = inFrame(IDC_LOG);
    EXPECT_GT(shot.NonWhiteShare({log.left + 4, log.top + 4, log.right - 20, log.bottom - 4}), 0.01)
        << "the summary is not shown";
    // At 40 % the bar's first fifth is filled and its last fifth is not.
    const RECT bar = inFrame(IDC_PROGRESS);
    const int width = bar.right - bar.left;
    // At 40 %, the strip from 10 % to 20 % of the bar's width lies inside the fill, and the strip
    // from 80 % to 90 % lies outside it. Three pixels are trimmed top and bottom.
    const RECT filled{bar.left + width / 10, bar.top + 3, bar.left + width / 5, bar.bottom - 3};
    const RECT empty{bar.right - width / 5, bar.top + 3, bar.right - width / 10, bar.bottom - 3};
    EXPECT_GT(shot.NonWhiteShare(filled), 0.9);
    // Pixels are stored row by row; the mask drops the top byte so that only the colour is
    // compared.
    const auto pixel = [&](int x, int y) { return shot.pixels[static_cast<size_t>(y) * shot.width + x] & 0xFFFFFF; };
    const int middle = (bar.top + bar.bottom) / 2;
    EXPECT_NE(pixel((filled.left + filled.right) / 2, middle), pixel((empty.left + empty.right) / 2, middle))
        << "the bar shows no progress";
}

}  // namespace
