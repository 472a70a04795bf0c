// The folder selection dialog in a real window, driven from a second thread as a user would:
// where it opens, what its edit box shows, what confirming and cancelling give back, and the
// answer to a typed text that names no folder.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <iostream>
#include <string>

#include "support/error_text.h"
#include "support/folder_browser.h"
#include "support/paths.h"
#include "tests/common/dialog_driver.h"
#include "tests/common/message_box_driver.h"
#include "tests/common/test_environment.h"
#include "tests/common/window_screenshot.h"

namespace {

// The suffix is shown behind whatever folder is selected, so with Program Files selected the edit
// box reads C:\Program Files\Veltrano 7.
const std::wstring Suffix = L"Veltrano 7";
const std::wstring ProgramFiles = L"C:\\Program Files";
// SetUp asserts that Corvenna is absent, so two levels of this path do not exist and the dialog
// has to fall back to C:\Program Files.
const std::wstring InstallFolder = ProgramFiles + L"\\Corvenna\\Veltrano 7";
const std::wstring Title = L"Choose the folder to install into.";

// Wine's SHBrowseForFolderW ends on OK with the selected item and never looks at the edit box:
// it sends no BFFM_VALIDATEFAILEDW, so a typed text or the suffix shown never becomes the result.
const char* const WineSkipsValidation =
    "Wine's SHBrowseForFolderW returns the selected tree item on OK without validating the edit box "
    "(it never sends BFFM_VALIDATEFAILEDW); the handler is tested directly in FolderBrowserValidation";

// Finds the edit box by its window class among the dialog's descendants; callers treat a null
// handle as a dialog without an edit box.
HWND EditBox(test::DialogDriver& driver, HWND dialog) { return driver.FindDescendant(dialog, L"Edit"); }

// The lParam carries a pointer to the probe's bool. Returning 0 from the browse callback lets the
// dialog close after a failed validation, so the probe never waits on an error of its own.
int CALLBACK NoteValidationFailure(HWND, UINT message, LPARAM, LPARAM noted) {
    if (message == BFFM_VALIDATEFAILEDW) *reinterpret_cast<bool*>(noted) = true;
    return 0;
}

// Whether the system's folder dialog hands a confirmed text that names no folder back to its
// owner, tried once on a dialog of its own with nothing of the product in it.
bool DialogValidatesTheEditBox() {
    // The function-local static runs the probe once per process, and every test that asks reuses
    // that answer.
    static const bool validates = [] {
        bool failed = false;
        BROWSEINFOW info = {};
        // BIF_EDITBOX gives the probe a box to type into, and BIF_VALIDATE asks the dialog to
        // report a confirmed text that names no folder.
        info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE | BIF_EDITBOX | BIF_VALIDATE;
        info.lpfn = NoteValidationFailure;
        info.lParam = reinterpret_cast<LPARAM>(&failed);
        // The first callable shows the dialog and returns when it closes; the second drives it.
        test::DialogDriver::Run(
            [&] {
                // COM is set up on the thread that shows the dialog and is released only when this
                // call succeeded, which includes S_FALSE.
                const HRESULT com = ::CoInitialize(nullptr);
                ::CoTaskMemFree(::SHBrowseForFolderW(&info));
                if (SUCCEEDED(com)) ::CoUninitialize();
            },
                                [](test::DialogDriver& driver) {
                                    const HWND dialog = driver.WaitForDialog();
                                    const HWND edit = EditBox(driver, dialog);
                                    if (!edit) throw std::runtime_error("the dialog has no edit box");
                                    // A wildcard can be part of no folder name, so on a validating
                                    // dialog this text has to produce BFFM_VALIDATEFAILEDW.
                                    driver.SetText(edit, L"C:\\no*such folder");
                                    driver.Press(dialog, IDOK);
                                    driver.WaitUntilGone(dialog);
                                });
        // The flag stays false unless the callback saw the failure, which is the outcome on Wine.
        return failed;
    }();
    return validates;
}

// A folder made for the test and removed afterwards.
class MadeFolder {
public:
    // CreateDirectoryW's result is ignored, and RemoveDirectoryW in the destructor succeeds only
    // on an empty folder.
    explicit MadeFolder(std::wstring path) : path_(std::move(path)) { ::CreateDirectoryW(path_.c_str(), nullptr); }
    ~MadeFolder() { ::RemoveDirectoryW(path_.c_str()); }
    // Copying is deleted so that exactly one object removes the folder.
    MadeFolder(const MadeFolder&) = delete;
    MadeFolder& operator=(const MadeFolder&) = delete;

private:
    std::wstring path_;
};

// Filled on the driving thread and read by the test after Run returns.
struct DialogView {
    std::wstring selected;     // the tree's selected item when the dialog stood
    std::wstring shown;        // the edit box then
    std::wstring afterSelect;  // the edit box after the user selected another folder
    bool editVisible = false;
};

class FolderDialog : public ::testing::Test {
protected:
    void SetUp() override {
        // If Corvenna existed, the dialog would open deeper than Program Files and none of the
        // expected texts would match.
        ASSERT_TRUE(::PathIsDirectoryW(ProgramFiles.c_str()));
        ASSERT_FALSE(cv::path_exists(ProgramFiles + L"\\Corvenna")) << "the test wants only C:\\Program Files";
    }
};

TEST_F(FolderDialog, OpensAtTheNearestExistingFolderAndKeepsTheSuffixBehindTheSelection) {
    // Apps gives the driver a child of Program Files to select; it is removed when the test ends.
    const MadeFolder apps(ProgramFiles + L"\\Apps");
    // Passed in as the starting folder and expected back as the chosen folder, without the suffix.
    std::wstring inOut = InstallFolder;
    std::wstring result;
    DialogView view;
    test::DialogDriver::Run([&] { result = cv::browse_for_folder(inOut, Suffix, Title); },
                            [&](test::DialogDriver& driver) {
                                const HWND dialog = driver.WaitForDialog();
                                const HWND edit = EditBox(driver, dialog);
                                if (!edit) throw std::runtime_error("the dialog has no edit box");
                                // C:\Program Files\Corvenna\Veltrano 7 loses its two missing
                                // levels, leaving C:\Program Files, and the suffix is then
                                // appended behind it.
                                driver.WaitForText(edit, ProgramFiles + L"\\Veltrano 7");
                                view.shown = driver.Text(edit);
                                view.selected =
                                    driver.SelectedTreeItem(driver.FindDescendant(dialog, L"SysTreeView32"));
                                // A screenshot that cannot be saved is only left unreported; the
                                // test does not fail on it.
                                const std::wstring picture = test::ProgramFolder() + L"folder_dialog.png";
                                if (test::SaveWindowPng(dialog, picture))
                                    std::wcout << L"screenshot: " << picture << std::endl;
                                // Selecting Apps must carry the suffix along, so the wait below
                                // expects C:\Program Files\Apps\Veltrano 7.
                                driver.SelectTreeChild(driver.FindDescendant(dialog, L"SysTreeView32"), L"Apps");
                                driver.WaitForText(edit, ProgramFiles + L"\\Apps\\Veltrano 7");
                                view.afterSelect = driver.Text(edit);
                                driver.Press(dialog, IDOK);
                                driver.WaitUntilGone(dialog);
                            });
    EXPECT_EQ(view.selected, L"Program Files");
    EXPECT_EQ(view.shown, ProgramFiles + L"\\Veltrano 7");
    EXPECT_EQ(view.afterSelect, ProgramFiles + L"\\Apps\\Veltrano 7");
    // Without validation, OK returns the selected item itself, so the result and inOut are both
    // Apps; the test then skips rather than fails.
    if (!DialogValidatesTheEditBox()) {
        EXPECT_EQ(result, ProgramFiles + L"\\Apps");
        EXPECT_EQ(inOut, ProgramFiles + L"\\Apps");
        GTEST_SKIP() << "the result with its suffix: " << WineSkipsValidation;
    }
    // On a validating dialog, the confirmed text names no existing folder and goes through the
    // validation handler, so the result keeps the suffix while inOut holds only the Apps folder.
    EXPECT_EQ(result, ProgramFiles + L"\\Apps\\Veltrano 7");
    EXPECT_EQ(inOut, ProgramFiles + L"\\Apps");
}

TEST_F(FolderDialog, CancellingGivesNothingAndLeavesTheFolder) {
    std::wstring inOut = InstallFolder;
    // The preset value shows that cancelling writes an empty string rather than leaving the result
    // as it was.
    std::wstring result = L"untouched";
    test::DialogDriver::Run([&] { result = cv::browse_for_folder(inOut, Suffix, Title); },
                            [&](test::DialogDriver& driver) {
                                const HWND dialog = driver.WaitForDialog();
                                driver.WaitForText(EditBox(driver, dialog), ProgramFiles + L"\\Veltrano 7");
                                driver.Press(dialog, IDCANCEL);
                                driver.WaitUntilGone(dialog);
                            });
    EXPECT_EQ(result, L"");
    EXPECT_EQ(inOut, InstallFolder);
}

// A suffix containing * cannot be a folder name, so the dialog is expected to run with no suffix
// and no visible edit box, and to return the plain selection.
TEST_F(FolderDialog, ASuffixWithAWildcardRunsWithoutSuffixAndEditBox) {
    std::wstring inOut = InstallFolder;
    std::wstring result;
    bool editShown = true;
    test::DialogDriver::Run(
        [&] { result = cv::browse_for_folder(inOut, L"Velt*rano", Title); },
        [&](test::DialogDriver& driver) {
            const HWND dialog = driver.WaitForDialog();
            const HWND tree = driver.FindDescendant(dialog, L"SysTreeView32");
            // With no edit text to wait on, the driver polls the tree's selection for up to 10
            // seconds; the unsigned tick difference still works when the counter wraps.
            const DWORD start = ::GetTickCount();
            while (driver.SelectedTreeItem(tree) != L"Program Files" && ::GetTickCount() - start < 10000) ::Sleep(20);
            const HWND edit = EditBox(driver, dialog);
            // A missing edit box and a hidden one both count as not shown.
            editShown = edit && ::IsWindowVisible(edit);
            driver.Press(dialog, IDOK);
            driver.WaitUntilGone(dialog);
        });
    EXPECT_FALSE(editShown);
    EXPECT_EQ(result, ProgramFiles);
    EXPECT_EQ(inOut, ProgramFiles);
}

struct TypedCase {
    const wchar_t* name;
    std::wstring text;
    DWORD error;
};

// Deriving from FolderDialog reuses its SetUp guards for every typed case.
class TypedText : public FolderDialog, public ::testing::WithParamInterface<TypedCase> {};

TEST_P(TypedText, ShowsTheErrorAndKeepsTheDialogOpen) {
    std::wstring inOut = InstallFolder;
    std::wstring result = L"untouched";
    std::wstring boxText;
    bool closedOnOk = false;
    bool stayedOpen = false;
    test::DialogDriver::Run([&] { result = cv::browse_for_folder(inOut, Suffix, Title); },
                            [&](test::DialogDriver& driver) {
                                const HWND dialog = driver.WaitForDialog();
                                const HWND edit = EditBox(driver, dialog);
                                driver.WaitForText(edit, ProgramFiles + L"\\Veltrano 7");
                                // The typed text replaces the suffixed text that was waited for.
                                driver.SetText(edit, GetParam().text);
                                driver.Press(dialog, IDOK);
                                // After OK, the loop waits up to 10 seconds for either of two
                                // outcomes: a message box owned by the dialog, meaning the text
                                // was refused, or the dialog vanishing, meaning OK closed it.
                                const DWORD start = ::GetTickCount();
                                while (::IsWindow(dialog) && ::GetTickCount() - start < 10000) {
                                    if (auto box = test::FindMessageBox(::GetCurrentProcessId(), dialog)) {
                                        boxText = test::WaitForMessageBox(::GetCurrentProcessId(), 5000, dialog).text;
                                        test::PressButton(*box, IDOK);
                                        test::WaitUntilClosed(box->window);
                                        ::Sleep(200);
                                        stayedOpen = ::IsWindow(dialog) && ::IsWindowVisible(dialog);
                                        // Cancel ends the dialog so that browse_for_folder returns
                                        // and Run can finish.
                                        driver.Press(dialog, IDCANCEL);
                                        break;
                                    }
                                    ::Sleep(20);
                                }
                                // True only on the path where no box appeared and OK alone closed
                                // the dialog, as on Wine.
                                closedOnOk = boxText.empty() && !::IsWindow(dialog);
                                driver.WaitUntilGone(dialog);
                            });
    if (!DialogValidatesTheEditBox()) {
        EXPECT_TRUE(closedOnOk);
        GTEST_SKIP() << "the error box: " << WineSkipsValidation;
    }
    // The too-long case expects the message for an HRESULT built from ERROR_FILENAME_EXCED_RANGE,
    // not for the bare code.
    EXPECT_EQ(boxText, cv::system_message(GetParam().error, 0));
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(result, L"");
    EXPECT_EQ(inOut, InstallFolder);
}

// Instance names come from the index: the first is Wildcard and every other one is TooLong.
INSTANTIATE_TEST_SUITE_P(
    FolderDialog, TypedText,
    ::testing::Values(TypedCase{L"wildcard", L"C:\\Program Files\\bad*name", ERROR_BAD_PATHNAME},
                      TypedCase{L"too long", L"C:\\" + std::wstring(300, L'x'),
                                static_cast<DWORD>(HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE))}),
    [](const auto& info) { return info.index == 0 ? std::string("Wildcard") : std::string("TooLong"); });

// The buffer starts zeroed, so if the lookup fails the function returns an empty string, which the
// test asserts against.
std::wstring CommonPrograms() {
    wchar_t programs[MAX_PATH] = {};
    ::SHGetSpecialFolderPathW(nullptr, programs, CSIDL_COMMON_PROGRAMS, FALSE);
    return programs;
}

TEST(ProgramGroupDialog, ShowsTheGroupRelativeToTheParentOfThePrograms) {
    const std::wstring programs = CommonPrograms();
    ASSERT_FALSE(programs.empty());
    ASSERT_FALSE(cv::path_exists(programs + L"\\Corvenna"));
    std::wstring inOut = programs + L"\\Corvenna\\Veltrano 7";
    std::wstring relative = L"untouched";
    std::wstring result;
    std::wstring shown;
    test::DialogDriver::Run(
        [&] { result = cv::browse_for_program_group(inOut, Suffix, L"Choose the program group.", &relative); },
        [&](test::DialogDriver& driver) {
            const HWND dialog = driver.WaitForDialog();
            const HWND edit = EditBox(driver, dialog);
            // The text is relative to the parent of the programs folder: the nearest existing
            // folder is the programs folder itself, shown by its last element Programs, with the
            // suffix after it.
            driver.WaitForText(edit, L"Programs\\Veltrano 7");
            shown = driver.Text(edit);
            const std::wstring picture = test::ProgramFolder() + L"program_group_dialog.png";
            if (test::SaveWindowPng(dialog, picture)) std::wcout << L"screenshot: " << picture << std::endl;
            driver.Press(dialog, IDOK);
            driver.WaitUntilGone(dialog);
        });
    EXPECT_EQ(shown, L"Programs\\Veltrano 7");
    // Without validation, OK returns the programs folder itself, and the relative text is just
    // Programs.
    if (!DialogValidatesTheEditBox()) {
        EXPECT_EQ(result, programs);
        EXPECT_EQ(relative, L"Programs");
        GTEST_SKIP() << "the group with its suffix: " << WineSkipsValidation;
    }
    // With validation, the result and the relative text keep the suffix, while inOut holds only
    // the existing programs folder.
    EXPECT_EQ(result, programs + L"\\Veltrano 7");
    EXPECT_EQ(inOut, programs);
    EXPECT_EQ(relative, L"Programs\\Veltrano 7");
}

// The answer to BFFM_VALIDATEFAILEDW, which the dialog sends on Windows when the confirmed text
// names no existing folder.
struct ValidationCase {
    std::wstring text;
    // What on_validate_failed returns: 0 takes the text as the choice without a box, and 1 refuses
    // it after showing an error box.
    int answer;
    DWORD error;          // of the box, when the answer is 1
    std::wstring chosen;  // when the answer is 0
};

class FolderBrowserValidation : public ::testing::TestWithParam<ValidationCase> {};

TEST_P(FolderBrowserValidation, ShowsTheErrorBoxOnlyForTextsThatNameNoPath) {
    // A default-constructed browser has no programs folder to measure texts against.
    cv::folder_browser browser;
    int answer = -1;
    // AnswerBox runs the action, answers any message box it shows with IDOK, and returns that box
    // if one appeared; the null window gives the call no dialog.
    const auto box =
        test::AnswerBox([&] { answer = browser.on_validate_failed(nullptr, GetParam().text.c_str()); }, IDOK);
    EXPECT_EQ(answer, GetParam().answer);
    if (GetParam().answer == 0) {
        EXPECT_FALSE(box.has_value());
        // The accepted text comes back normalised: D: becomes the drive root D:\, and a leading
        // space and a trailing backslash are dropped.
        EXPECT_EQ(browser.chosen_relative(), GetParam().chosen);
    } else {
        ASSERT_TRUE(box.has_value());
        EXPECT_EQ(box->text, cv::system_message(GetParam().error, 0));
        EXPECT_EQ(box->icon, test::BoxIcon::warning);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, FolderBrowserValidation,
    ::testing::Values(ValidationCase{L"D:", 0, 0, L"D:\\"},
                      ValidationCase{L" C:\\Apps\\Veltrano 7\\", 0, 0, L"C:\\Apps\\Veltrano 7"},
                      ValidationCase{L"C:\\Apps\\bad*name", 1, ERROR_BAD_PATHNAME, L""},
                      ValidationCase{L"C:\\" + std::wstring(257, L'x'), 1,
                                     static_cast<DWORD>(HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE)), L""}));

TEST(FolderBrowserValidation, AProgramGroupOutsideTheParentOfTheProgramsFails) {
    cv::unique_task_memory<PIDLIST_ABSOLUTE> programs;
    ASSERT_EQ(::SHGetSpecialFolderLocation(nullptr, CSIDL_COMMON_PROGRAMS, programs.put()), S_OK);
    // The browser takes ownership of the common programs folder's item list, so texts are judged
    // against that folder's parent.
    cv::folder_browser browser(std::move(programs));
    int answer = -1;
    // An absolute path outside that parent is refused with the ERROR_BAD_PATHNAME box.
    const auto box =
        test::AnswerBox([&] { answer = browser.on_validate_failed(nullptr, L"C:\\Elsewhere\\Veltrano 7"); }, IDOK);
    EXPECT_EQ(answer, 1);
    ASSERT_TRUE(box.has_value());
    EXPECT_EQ(box->text, cv::system_message(ERROR_BAD_PATHNAME, 0));

    // A text relative to the parent is accepted as typed, even though Corvenna does not exist.
    answer = browser.on_validate_failed(nullptr, L"Programs\\Corvenna\\Veltrano 7");
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(browser.chosen_relative(), L"Programs\\Corvenna\\Veltrano 7");
}

}  // namespace
