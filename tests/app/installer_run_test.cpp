// The real installer started as a user starts it: its start-up to the wizard and every refusal.
#include <gtest/gtest.h>

#include "app/instance_checks.h"
#include "app/language.h"
#include "app/message_ids.h"
#include "app/product.h"
#include "resources/dialog_ids.h"
#include "support/error_text.h"
#include "support/registry.h"
#include "tests/common/child_process.h"
#include "tests/common/dialog_driver.h"
#include "tests/common/message_box_driver.h"
#include "tests/common/restricted_token.h"
#include "tests/common/scratch_folder.h"
#include "tests/common/test_environment.h"

namespace {

// The application id. It is also the prefix of the installer mutex name and the first argument
// given to count_holder.
constexpr const wchar_t* Id = L"Veltrano7";
constexpr const wchar_t* UninstallKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Veltrano 7";

// Cuts each wchar_t to a char. This serves only the failure messages, where non-ASCII text may
// come out garbled.
std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// Waits for the installer's wizard and fails on any box it shows on the way; leaves the wizard
// with Cancel and Yes, and waits for the end.
void ExpectTheWizardThenLeave(const test::ChildProcess& installer) {
    // Watches the installer's main thread, where its dialogs are created.
    const test::DialogDriver driver(installer.threadId());
    // Thirty seconds from now. The loop below gives up at this point even if the installer is
    // still running.
    const ULONGLONG end = ::GetTickCount64() + 30000;
    HWND wizard = nullptr;
    while (!wizard && installer.Running() && ::GetTickCount64() < end) {
        // A box before the wizard is a failure. It is closed with WM_CLOSE so that start-up can go
        // on or end instead of waiting until the deadline.
        if (const auto box = test::FindMessageBox(installer.id())) {
            ADD_FAILURE() << "unexpected box: " << Narrow(box->text);
            ::PostMessageW(box->window, WM_CLOSE, 0, 0);
        }
        // Each wait lasts at most 100 ms. A timeout comes as runtime_error and is swallowed, so
        // the loop can check again for boxes, the process end and the deadline.
        try {
            HWND shown = driver.WaitForDialog({}, nullptr, 100);
            if (::GetDlgItem(shown, IDC_BACK)) wizard = shown;
        } catch (const std::runtime_error&) {
        }
    }
    ASSERT_TRUE(wizard) << "the installer showed no wizard";
    // Cancel on the wizard must ask for confirmation, and Yes then ends the installer with exit
    // code 0.
    driver.Press(wizard, IDCANCEL);
    const test::MessageBoxView confirm = test::WaitForMessageBox(installer.id());
    // The expected text is loaded in English, the language the installer chose on this English
    // Windows with no stored value. TearDown puts French back.
    SetLanguage(English);
    EXPECT_EQ(confirm.text, LoadLocalizedString(msg::ConfirmExit));
    test::PressButton(confirm, IDYES);
    ASSERT_TRUE(installer.Wait(10000)) << "the installer did not end";
    EXPECT_EQ(installer.ExitCode(), 0u);
}

// The running product, as far as the installer can see it: a process with a count.
class RunningProduct {
public:
    // Both events are manual-reset and start unset, and their names carry this process id. They
    // are members declared before process_, so they exist before count_holder starts and opens
    // them. The constructor throws if the holder is not ready within 20 seconds.
    RunningProduct()
        : ready_(::CreateEventW(nullptr, TRUE, FALSE, ReadyName().c_str())),
          end_(::CreateEventW(nullptr, TRUE, FALSE, EndName().c_str())),
          process_(test::ProgramFolder() + L"count_holder.exe",
                   std::wstring(Id) + L" " + ReadyName() + L" " + EndName()) {
        if (::WaitForSingleObject(ready_.get(), 20000) != WAIT_OBJECT_0) throw std::runtime_error("holder not ready");
    }
    // Signals the holder to stop and waits for its exit, so that its running count is gone before
    // the installer retries.
    void End() {
        ::SetEvent(end_.get());
        process_.Wait();
    }

private:
    static std::wstring ReadyName() { return L"CvHolderReady." + std::to_wstring(::GetCurrentProcessId()); }
    static std::wstring EndName() { return L"CvHolderEnd." + std::to_wstring(::GetCurrentProcessId()); }
    cv::unique_handle ready_;
    cv::unique_handle end_;
    test::ChildProcess process_;
};

class Installer : public ::testing::Test {
protected:
    // The expected texts of these tests depend on the installer choosing English from the user's
    // settings.
    void SetUp() override { ASSERT_EQ(PRIMARYLANGID(::GetUserDefaultLangID()), LANG_ENGLISH); }
    void TearDown() override {
        ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, UninstallKey);
        ::RegDeleteKeyW(HKEY_LOCAL_MACHINE, UninstallKey);
        SetLanguage(French);
    }
    // Switches the process language before formatting, and leaves it switched. Each test's
    // TearDown resets it.
    static std::wstring CloseProductText(Language language) {
        SetLanguage(language);
        return FormatLocalized(msg::CloseProduct, ProductTitle(true));
    }
    static std::wstring Title(Language language) {
        SetLanguage(language);
        return InstallerTitle(true);
    }
};

TEST_F(Installer, RunsItsStartUpToTheWizard) {
    const test::ChildProcess installer(test::InstallerPath());
    ExpectTheWizardThenLeave(installer);
}

// This process holds both the instance count and the installer mutex. The second copy must report
// ERROR_BUSY under the plain installer name with only OK, and leave the count at 1 once it has
// gone.
TEST_F(Installer, SecondCopyShowsTheBusyErrorAndLeavesTheCountAlone) {
    // This process plays the first installer: it holds the mutex and its count.
    InstanceCounter first(Id);
    const cv::unique_handle mutex = CreateGlobalMutex(true, std::wstring(Id) + InstallerMutexSuffix);
    ASSERT_TRUE(mutex);
    const test::ChildProcess second(test::InstallerPath());
    const test::MessageBoxView box = test::WaitForMessageBox(second.id());
    EXPECT_EQ(box.text, cv::system_message(ERROR_BUSY, 0));
    EXPECT_EQ(box.caption, L"" CV_INSTALLER_NAME);
    EXPECT_EQ(box.ButtonIds(), std::vector<int>{IDOK});
    EXPECT_NE(box.icon, test::BoxIcon::none);
    test::PressButton(box, IDOK);
    ASSERT_TRUE(second.Wait());
    EXPECT_EQ(first.RunningCount(), 1);
}

// A semaphore already owns the mutex's name, so no mutex of that name can be created, and the
// installer must treat this like a busy mutex.
TEST_F(Installer, MutexThatCannotBeCreatedCountsAsBusy) {
    const cv::unique_handle squatter = CreateGlobalSemaphore(0, 1, std::wstring(Id) + InstallerMutexSuffix);
    ASSERT_TRUE(squatter);
    const test::ChildProcess installer(test::InstallerPath());
    const test::MessageBoxView box = test::WaitForMessageBox(installer.id());
    EXPECT_EQ(box.text, cv::system_message(ERROR_BUSY, 0));
    test::PressButton(box, IDOK);
    EXPECT_TRUE(installer.Wait());
}

// The close-the-product box must come back after Retry while the holder still runs. On the second
// attempt the holder is ended before Retry, so start-up then reaches the wizard.
TEST_F(Installer, RunningProductAskedForOnEveryRetryUntilItEnds) {
    RunningProduct product;
    const test::ChildProcess installer(test::InstallerPath());
    for (int attempt = 0; attempt < 2; ++attempt) {
        const test::MessageBoxView box = test::WaitForMessageBox(installer.id());
        EXPECT_EQ(box.text, CloseProductText(English));
        EXPECT_EQ(box.text, L"You should close 'Veltrano' before continuing Installation.");
        EXPECT_EQ(box.caption, Title(English));
        EXPECT_EQ(box.ButtonIds(), (std::vector<int>{IDRETRY, IDCANCEL}));
        EXPECT_NE(box.icon, test::BoxIcon::none);
        if (attempt == 1) product.End();
        test::PressButton(box, IDRETRY);
        // Waiting for the box to close keeps the next WaitForMessageBox from finding the same box
        // again.
        ASSERT_TRUE(test::WaitUntilClosed(box.window));
    }
    ExpectTheWizardThenLeave(installer);
}

// Cancel on the close-the-product box ends the installer, and no further box follows.
TEST_F(Installer, CancelWhileTheProductRunsEndsStartUp) {
    RunningProduct product;
    const test::ChildProcess installer(test::InstallerPath());
    const test::MessageBoxView box = test::WaitForMessageBox(installer.id());
    test::PressButton(box, IDCANCEL);
    EXPECT_TRUE(installer.Wait());
    EXPECT_FALSE(test::FindMessageBox(installer.id()));
}

// Callback for EnumResourceLanguagesW. The last argument carries the vector, and TRUE keeps the
// enumeration going.
BOOL CALLBACK CollectLanguage(HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR languages) {
    reinterpret_cast<std::vector<WORD>*>(languages)->push_back(language);
    return TRUE;
}

// A copy of the installer whose manifest binds no common controls, so that it gets version 5.
std::wstring InstallerWithoutManifest(const test::ScratchFolder& scratch) {
    // The copy keeps the installer's file name. FALSE lets it overwrite an earlier copy.
    const std::wstring copy = scratch / L"" CV_INSTALLER_FILE_NAME;
    if (!::CopyFileW(test::InstallerPath().c_str(), copy.c_str(), FALSE)) return {};
    std::vector<WORD> languages;
    {
        // Mapped only inside this block, so the image is released before the same file is opened
        // for a resource update.
        const cv::unique_module image(::LoadLibraryExW(copy.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
        if (!image) return {};
        ::EnumResourceLanguagesW(image.get(), RT_MANIFEST, MAKEINTRESOURCEW(1), CollectLanguage,
                                 reinterpret_cast<LONG_PTR>(&languages));
    }
    const HANDLE update = ::BeginUpdateResourceW(copy.c_str(), FALSE);
    if (!update) return {};
    // A manifest with no dependency. The size passed below drops the terminating null.
    static const char plain[] =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
        "<assembly xmlns=\"urn:schemas-microsoft-com:asm.v1\" manifestVersion=\"1.0\"/>";
    // Every language of manifest 1 is replaced, so no language's manifest still binds common
    // controls 6.
    for (WORD language : languages) {
        ::UpdateResourceW(update, RT_MANIFEST, MAKEINTRESOURCEW(1), language, const_cast<char*>(plain),
                          sizeof(plain) - 1);
    }
    // An empty path means failure: either the update could not be written or the copy had no
    // manifest 1 at all.
    return ::EndUpdateResourceW(update, FALSE) && !languages.empty() ? copy : std::wstring();
}

// The copy's manifest is first checked to be the short replacement. The installer must then show a
// plain "Initialization Error" box with no owner, only OK and a caption other than the program's
// own, and exit with -11.
TEST_F(Installer, WithoutCommonControls6InitializationErrorEndsWithMinus11) {
    const test::ScratchFolder scratch;
    const std::wstring program = InstallerWithoutManifest(scratch);
    ASSERT_FALSE(program.empty()) << "the copy without manifest could not be made";
    {
        const cv::unique_module image(::LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
        ASSERT_TRUE(image);
        const HRSRC manifest = ::FindResourceW(image.get(), MAKEINTRESOURCEW(1), RT_MANIFEST);
        ASSERT_TRUE(manifest);
        ASSERT_LT(::SizeofResource(image.get(), manifest), 200u) << "the manifest was not replaced";
    }
    const test::ChildProcess installer(program);
    const test::MessageBoxView box = test::WaitForMessageBox(installer.id());
    EXPECT_EQ(box.text, L"Initialization Error");
    EXPECT_EQ(box.owner, nullptr);
    EXPECT_EQ(box.ButtonIds(), std::vector<int>{IDOK});
    EXPECT_NE(box.icon, test::BoxIcon::none);
    EXPECT_NE(box.caption, L"" CV_INSTALLER_NAME) << "no caption of the program's own";
    test::PressButton(box, IDOK);
    ASSERT_TRUE(installer.Wait());
    EXPECT_EQ(static_cast<LONG>(installer.ExitCode()), -11);
}

// Both skips cover Wine: it may not build the reduced token, or it may start the child with full
// rights anyway, which StartsAsAdministrator checks through count_holder.
TEST_F(Installer, UserWithoutAdministratorRightsIsRefused) {
    const cv::unique_handle token = test::TokenWithoutAdministrators();
    if (!token) GTEST_SKIP() << "Wine cannot make a token without the Administrators group";
    if (test::StartsAsAdministrator(token.get(), test::ProgramFolder() + L"count_holder.exe")) {
        GTEST_SKIP() << "Wine starts a process with the full token, whatever token it is handed";
    }
    const test::ChildProcess installer(test::InstallerPath(), {}, token.get());
    const test::MessageBoxView box = test::WaitForMessageBox(installer.id());
    SetLanguage(English);
    // The refusal speaks English, the language chosen on this Windows, under the full installer
    // title.
    EXPECT_EQ(box.text, LoadLocalizedString(msg::NeedAdministrator));
    EXPECT_EQ(box.caption, Title(English));
    EXPECT_EQ(box.ButtonIds(), std::vector<int>{IDOK});
    test::PressButton(box, IDOK);
    EXPECT_TRUE(installer.Wait());
}

struct StoredCase {
    DWORD stored;
    Language shown;
};

class StoredLanguage : public Installer, public ::testing::WithParamInterface<StoredCase> {};

// The box that asks to close the product speaks the language start-up chose.
TEST_P(StoredLanguage, DecidesTheLanguageOfStartUp) {
    {
        const cv::reg_key key = cv::reg_create_key(HKEY_LOCAL_MACHINE, UninstallKey);
        const DWORD value = GetParam().stored;
        ::RegSetValueExW(key.get(), L"CvLanguage", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
    }
    // A running product makes start-up show the close-the-product box, whose text and caption show
    // the language start-up chose.
    RunningProduct product;
    const test::ChildProcess installer(test::InstallerPath());
    const test::MessageBoxView box = test::WaitForMessageBox(installer.id());
    EXPECT_EQ(box.text, CloseProductText(GetParam().shown));
    EXPECT_EQ(box.caption, Title(GetParam().shown));
    test::PressButton(box, IDCANCEL);
    EXPECT_TRUE(installer.Wait());
}

// Stored 9 keeps Romanian. Stored 5 and 6 end in English, the user's language here.
INSTANTIATE_TEST_SUITE_P(App, StoredLanguage,
                         ::testing::Values(StoredCase{9, Romanian}, StoredCase{5, English}, StoredCase{6, English}));

}  // namespace
