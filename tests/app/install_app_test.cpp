// The application object in this process: earlier installation, default folders, language,
// the whole initialization phase up to the wizard.
#include <gtest/gtest.h>

#include <shlobj.h>

#include "app/install_app.h"
#include "app/language.h"
#include "app/product.h"
#include "app/static_phase.h"
#include "fixture_versions.h"
#include "release_identity.h"
#include "support/registry.h"
#include "support/ui_hooks.h"
#include "support/error_text.h"
#include "resources/dialog_ids.h"
#include "tests/common/dialog_driver.h"
#include "tests/common/message_box_driver.h"
#include "tests/common/scratch_folder.h"
#include "tests/common/shell_folder.h"
#include "tests/common/test_environment.h"
#include "tests/common/veltrano_record.h"

namespace {

using test::ShellFolder;

constexpr const wchar_t* UninstallKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Veltrano 7";

// Writes one string value under HKEY_LOCAL_MACHINE, creating the key through cv::reg_create_key
// first, so a test can record a value whose key does not exist yet.
void StoreString(const wchar_t* keyPath, const wchar_t* name, const std::wstring& text) {
    const cv::reg_key key = cv::reg_create_key(HKEY_LOCAL_MACHINE, keyPath);
    cv::reg_write_string(key.get(), name, text);
}

// The earlier installation that InitInstance finds is the same for the whole process: the
// recorded program path is read once.
class EarlierProgram : public ::testing::Environment {
public:
    // Runs once, before the first test of the process, and sets up the state that every
    // InitInstance here finds. The recorded path names the earlier-build fixture, which is why the
    // start-up test expects OlderVersion with CV_FIXTURE_EARLIER_BUILD.
    void SetUp() override {
        applicationId = L"Veltrano7";
        ASSERT_TRUE(CheckProcessor());
        StoreString(L"Software\\Corvenna", L"Veltrano 7 Path", test::FixturePath(L"fixture_earlier_build.exe"));
    }
    // The two calls together remove Software\Corvenna with its values and subkeys, so no recorded
    // path outlives the test process.
    void TearDown() override {
        ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"Software\\Corvenna");
        ::RegDeleteKeyW(HKEY_LOCAL_MACHINE, L"Software\\Corvenna");
    }
};
// Registered at namespace scope so that it is added during static initialization; gtest owns the
// environment object, and the pointer is kept only so the call is made.
const auto* const earlierProgram = ::testing::AddGlobalTestEnvironment(new EarlierProgram);

// InitInstance in this process; the wizard it ends with is left as soon as it shows, by the
// end of its modal loop (the quit message), so that no confirmation is asked.
BOOL InitInstanceLeavingTheWizard(CInstallApp& app) {
    // Starts at TRUE so that a FALSE seen by the caller can only come from InitInstance itself.
    BOOL result = TRUE;
    // Taken before Run because the second lambda posts the quit message to this thread by its id;
    // this is the thread whose modal loop runs the wizard.
    const DWORD uiThread = ::GetCurrentThreadId();
    test::DialogDriver::Run([&] { result = app.InitInstance(); },
                            [uiThread](test::DialogDriver& driver) {
                                // Each wait returns the dialog after the one already seen. Dialogs
                                // without a Back button are passed over until the wizard, the
                                // first one that has IDC_BACK.
                                HWND shown = nullptr;
                                do shown = driver.WaitForDialog({}, shown);
                                while (!::GetDlgItem(shown, IDC_BACK));
                                ::PostThreadMessageW(uiThread, WM_QUIT, 0, 0);
                            });
    // Removes a quit message still left in this thread's queue, so it cannot end a later modal
    // loop run on the same thread.
    MSG quit;
    ::PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    return result;
}

// Each test deletes the uninstall key afterwards, so a CvLanguage or UninstallString written by
// one test never reaches the next.
class InstallApp : public ::testing::Test {
protected:
    void TearDown() override {
        ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, UninstallKey);
        ::RegDeleteKeyW(HKEY_LOCAL_MACHINE, UninstallKey);
    }
};

// A fresh object has no earlier installation, no mutex and empty folders. ::InstallApp() must
// return this very object, and the icon hook must be set and must give an icon.
TEST_F(InstallApp, InitialContext) {
    CInstallApp app;
    EXPECT_EQ(app.previousState, NoneInstalled);
    EXPECT_FALSE(app.installerMutex.owned());
    EXPECT_TRUE(app.installFolder.empty() && app.startMenuFolder.empty() && app.tempFolder.empty());
    EXPECT_EQ(app.installDone, 0);
    EXPECT_EQ(app.installedVersion, 0u);
    EXPECT_EQ(productId, 775);
    EXPECT_EQ(&::InstallApp(), &app);
    EXPECT_NE(cv::ui_hooks::get().icon, nullptr);
    EXPECT_NE(cv::ui_hooks::get().icon(), nullptr);
}

// One detection case: the fixture program, the state expected, the version text expected, and the
// version number expected (non-zero only in the older cases of the table).
struct VersionCase {
    const wchar_t* fixture;
    PreviousInstall state;
    const wchar_t* text;
    std::uint64_t version;
};

// Names each case in gtest output by its fixture file; each wchar_t is cut to a char, which is
// enough for these ASCII names.
void PrintTo(const VersionCase& c, std::ostream* out) { *out << std::string(c.fixture, c.fixture + wcslen(c.fixture)); }

class Classification : public InstallApp, public ::testing::WithParamInterface<VersionCase> {};

// Detection must set the state, text and number from the fixture's file version. GetPreviousState
// writes the text only for OlderVersion and NewerVersion and leaves it untouched otherwise.
TEST_P(Classification, ByTheUnsignedFileVersion) {
    const VersionCase& c = GetParam();
    CInstallApp app;
    app.DetectEarlierInstallation(test::FixturePath(c.fixture));
    EXPECT_EQ(app.previousState, c.state);
    EXPECT_EQ(app.installedVersionText, c.text);
    EXPECT_EQ(app.installedVersion, c.version);
    std::wstring text = L"unchanged";
    EXPECT_EQ(app.GetPreviousState(&text), c.state);
    EXPECT_EQ(text, c.state == OlderVersion || c.state == NewerVersion ? c.text : L"unchanged");
}

// A release fixture and one without a version resource both count as SameVersion with no text. A
// later revision and a next major are NewerVersion with number 0. Only the two older fixtures keep
// their number. L"" before a macro turns the narrow literal into a wide one through literal
// concatenation.
INSTANTIATE_TEST_SUITE_P(
    App, Classification,
    ::testing::Values(VersionCase{L"fixture_release.exe", SameVersion, L"", 0},
                      VersionCase{L"fixture_later_revision.exe", NewerVersion, L"" CV_FIXTURE_LATER_REVISION_TITLE, 0},
                      VersionCase{L"fixture_earlier_build.exe", OlderVersion, L"" CV_FIXTURE_EARLIER_BUILD_TITLE,
                                  CV_FIXTURE_EARLIER_BUILD},
                      VersionCase{L"fixture_earlier_minor.exe", OlderVersion, L"" CV_FIXTURE_EARLIER_MINOR_TITLE,
                                  CV_FIXTURE_EARLIER_MINOR},
                      VersionCase{L"fixture_next_major.exe", NewerVersion, L"" CV_FIXTURE_NEXT_MAJOR_TITLE, 0},
                      VersionCase{L"fixture_no_version.exe", SameVersion, L"", 0}));

// An empty recorded path means nothing is installed, and GetPreviousState then leaves the text
// unchanged.
TEST_F(InstallApp, NoRecordedProgramIsNoneInstalled) {
    CInstallApp app;
    app.DetectEarlierInstallation(L"");
    EXPECT_EQ(app.previousState, NoneInstalled);
    std::wstring text = L"unchanged";
    app.GetPreviousState(&text);
    EXPECT_EQ(text, L"unchanged");
}

// An earlier installation whose log records folders that still exist: the installed program's
// folder, and a program group in the Start menu.
class EarlierLog : public InstallApp {
protected:
    // By default the log records folders that exist: the directory of the release fixture and a
    // group created under the user's Programs folder.
    void SetUp() override { Record(folder, group); }
    // Points UninstallString at Uninstall.exe in the scratch folder and commits a log beside it
    // with the two folders. A failed ASSERT here returns only from Record, not from the test.
    void Record(const std::wstring& installFolder, const std::wstring& menuFolder) {
        const std::wstring uninstaller = scratch.File(L"Veltrano\\Uninstall.exe");
        StoreString(UninstallKey, L"UninstallString", uninstaller);
        CUninstallLog log(test::VeltranoRecord());
        ASSERT_TRUE(log.Commit(scratch / L"Veltrano\\Uninstall.ulog", installFolder, menuFolder));
    }
    test::ScratchFolder scratch;
    // The directory holding fixture_release.exe. It exists because the fixture is there.
    std::wstring folder = FolderOf(test::FixturePath(L"fixture_release.exe"));
    // Created before use so that the recorded group is a folder that still exists.
    std::wstring group = MadeFolder(ShellFolder(CSIDL_PROGRAMS) + L"\\Corvenna\\Veltrano 7");

private:
    // Cuts at the last backslash, e.g. C:\f\fixture_release.exe gives C:\f. Without any backslash,
    // npos makes substr return the whole path.
    static std::wstring FolderOf(const std::wstring& path) { return path.substr(0, path.find_last_of(L'\\')); }
    // The result of SHCreateDirectoryExW is not checked, so the path is returned both when it is
    // made and when it already exists.
    static std::wstring MadeFolder(const std::wstring& path) {
        ::SHCreateDirectoryExW(nullptr, path.c_str(), nullptr);
        return path;
    }
};

// Both an older and the same version take the folders from the log. A later SetDefaultFolders must
// not replace an installFolder that is already set.
TEST_F(EarlierLog, OlderAndSameVersionTakeTheRecordedFolders) {
    for (const wchar_t* fixture : {L"fixture_earlier_build.exe", L"fixture_release.exe"}) {
        CInstallApp app;
        app.DetectEarlierInstallation(test::FixturePath(fixture));
        EXPECT_EQ(app.installFolder, folder) << fixture;
        EXPECT_EQ(app.startMenuFolder, group) << fixture;
        app.SetDefaultFolders();
        EXPECT_EQ(app.installFolder, folder) << "the recorded folder is kept";
    }
}

// A log that anyone could have written (one beside the installer) names folders where the
// earlier installation cannot have put its program or its links: the defaults stay.
TEST_F(EarlierLog, FoldersWhereNoInstallationWasAreNotOffered) {
    // Rewrites the uninstall string and log to name two scratch folders. These are not where the
    // earlier installation put anything, so both folders must stay empty.
    Record(scratch.Folder(L"Apps\\Veltrano"), scratch.Folder(L"Programs\\Corvenna\\Veltrano 7"));
    CInstallApp app;
    app.DetectEarlierInstallation(test::FixturePath(L"fixture_release.exe"));
    EXPECT_EQ(app.installFolder, L"");
    EXPECT_EQ(app.startMenuFolder, L"");
}

// With a newer version installed the log is never read: the folders stay empty and no earlier
// entries are loaded.
TEST_F(EarlierLog, NewerVersionIgnoresTheLog) {
    CInstallApp app;
    app.DetectEarlierInstallation(test::FixturePath(L"fixture_next_major.exe"));
    EXPECT_EQ(app.previousState, NewerVersion);
    EXPECT_TRUE(app.installFolder.empty());
    EXPECT_TRUE(app.uninstallLog.earlierEntries.empty()) << "the log is not read";
}

// Defaults are Corvenna\Veltrano 7 under Program Files and under the common Programs folder. The
// last check makes sure the expected path is not merely a rootless "\Corvenna\..." from an empty
// shell folder.
TEST_F(InstallApp, DefaultFoldersUnderProgramFilesAndTheCommonPrograms) {
    CInstallApp app;
    app.SetDefaultFolders();
    EXPECT_EQ(app.installFolder, ShellFolder(CSIDL_PROGRAM_FILES) + L"\\Corvenna\\Veltrano 7");
    EXPECT_EQ(app.startMenuFolder, ShellFolder(CSIDL_COMMON_PROGRAMS) + L"\\Corvenna\\Veltrano 7");
    EXPECT_FALSE(ShellFolder(CSIDL_PROGRAM_FILES).empty());
}

struct LanguageCase {
    int stored;  // -1: no value
    Language expected;
};

void PrintTo(const LanguageCase& c, std::ostream* out) { *out << "CvLanguage " << c.stored; }

class StoredLanguage : public InstallApp, public ::testing::WithParamInterface<LanguageCase> {};

// The whole initialization phase as far as the wizard, on an English Windows.
TEST_P(StoredLanguage, InitInstanceChoosesTheLanguageAndFillsTheContext) {
    // The cases that end in English rely on the user's language, so the test refuses any other
    // Windows language.
    ASSERT_EQ(PRIMARYLANGID(::GetUserDefaultLangID()), LANG_ENGLISH) << "the test expects an English Windows";
    // Case -1 writes nothing. Since each TearDown deletes the key, the installer then finds no
    // CvLanguage at all.
    if (GetParam().stored >= 0) {
        const cv::reg_key key = cv::reg_create_key(HKEY_LOCAL_MACHINE, UninstallKey);
        const DWORD value = static_cast<DWORD>(GetParam().stored);
        ::RegSetValueExW(key.get(), L"CvLanguage", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
    }
    CInstallApp app;
    BOOL result = TRUE;
    // Any message box shown during start-up is answered with Cancel, and its details are returned.
    // The streamed box->text is evaluated only when the assertion fails, that is, when a box was
    // seen.
    const auto box = test::AnswerBox([&] { result = InitInstanceLeavingTheWizard(app); }, IDCANCEL);
    ASSERT_FALSE(box) << "start-up refused: " << std::string(box->text.begin(), box->text.end());
    // FALSE is expected even though start-up went well, because the wizard was left through the
    // quit message.
    EXPECT_FALSE(result);
    EXPECT_EQ(CurrentLanguage(), GetParam().expected);
    EXPECT_EQ(app.AppName(), InstallerTitle(true));
    EXPECT_TRUE(app.installerMutex.owned());
    // Both values come from the path recorded by the global environment.
    EXPECT_EQ(app.previousState, OlderVersion);
    EXPECT_EQ(app.installedVersion, CV_FIXTURE_EARLIER_BUILD);
    // With no uninstall string recorded there is no log to read, so the default folders apply.
    EXPECT_EQ(app.installFolder, ShellFolder(CSIDL_PROGRAM_FILES) + L"\\Corvenna\\Veltrano 7");
    EXPECT_EQ(app.startMenuFolder, ShellFolder(CSIDL_COMMON_PROGRAMS) + L"\\Corvenna\\Veltrano 7");
    EXPECT_EQ(app.createMenuShortcut, 1);
    EXPECT_EQ(app.createDesktopShortcut, 1);
    EXPECT_EQ(app.advancedInstall, 0);
    // The language is process-wide. It is put back to French, as the language tests do after each
    // test.
    SetLanguage(French);
}

// Stored 9 and 2 keep Romanian and German. Stored 5, 6 and 20 do not keep a stored language and
// end in English, the user's language on the Windows this test requires.
INSTANTIATE_TEST_SUITE_P(App, StoredLanguage,
                         ::testing::Values(LanguageCase{-1, English}, LanguageCase{9, Romanian},
                                           LanguageCase{5, English}, LanguageCase{6, English},
                                           LanguageCase{2, German}, LanguageCase{20, English}));

// With the processor flag cleared, start-up must stop at a warning box carrying the E_UNEXPECTED
// system text, before it takes the mutex or sets any folder.
TEST_F(InstallApp, ProcessorFlagUnsetEndsStartUpWithTheUnexpectedError) {
    processorSupported = false;
    CInstallApp app;
    BOOL result = TRUE;
    const auto box = test::AnswerBox([&] { result = app.InitInstance(); }, IDOK);
    // Restored before the first assertion, so a failing ASSERT cannot leave the flag cleared for
    // the tests that follow.
    processorSupported = true;
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text, cv::system_message(static_cast<DWORD>(E_UNEXPECTED), 0));
    EXPECT_EQ(box->icon, test::BoxIcon::warning);
    EXPECT_FALSE(result);
    EXPECT_FALSE(app.installerMutex.owned());
    EXPECT_TRUE(app.installFolder.empty());
}

}  // namespace
