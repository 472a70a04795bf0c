// The installer's application object: the initialization phase and the install context.
#include "app/install_app.h"

#include <shlobj.h>
#include <shlwapi.h>

#include <stdexcept>
#include <system_error>

#include "app/language.h"
#include "app/message_ids.h"
#include "app/product.h"
#include "engine/interrupted_installation.h"
#include "engine/payload_check.h"
#include "framework/message_box.h"
#include "records/earlier_log.h"
#include "records/log_confinement.h"
#include "resources/resource_ids.h"
#include "support/error_text.h"
#include "support/gdi_handles.h"
#include "support/paths.h"
#include "support/registry.h"
#include "support/security.h"
#include "support/uninstall_key.h"
#include "support/ui_hooks.h"
#include "support/version_info.h"
#include "wizard/install_dlg.h"

// Written only by CheckProcessor, before the application object exists; RunStartupChecks reads it
// first and refuses to go on while it is false.
bool processorSupported = false;

namespace {

// Icon 128 at the resource's own size, loaded once and kept for the process.
HICON ApplicationIcon() {
    // A function-local static, so the image is loaded on the first call only and every later call
    // returns the same handle; without LR_DEFAULTSIZE a width and height of 0 take the size stored
    // in the resource.
    static const cv::unique_hicon icon(static_cast<HICON>(
        ::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_APPLICATION_ICON), IMAGE_ICON, 0, 0,
                     LR_DEFAULTCOLOR)));
    return icon.get();
}

// The language an earlier installation recorded, when it is a product language.
void ApplyStoredLanguage() {
    DWORD language = 0;
    DWORD size = sizeof(language);
    const std::wstring key = cv::uninstall_key_path(product_key_name(productId));
    // A missing key, a value of another type or a code outside the product's languages leaves the
    // current language as it is.
    if (::RegGetValueW(HKEY_LOCAL_MACHINE, key.c_str(), L"CvLanguage", RRF_RT_REG_DWORD, nullptr, &language, &size) ==
            ERROR_SUCCESS &&
        IsProductLanguage(static_cast<std::int32_t>(language))) {
        SetLanguage(static_cast<std::int32_t>(language));
    }
}

// A shell folder (not created) followed by the maker's name and the product key name.
bool ProductFolder(int csidl, std::wstring& out) {
    wchar_t path[MAX_PATH] = {};
    // FALSE asks the shell not to create the folder; a failure returns false so that the caller
    // can try another folder.
    if (!::SHGetSpecialFolderPathW(nullptr, path, csidl, FALSE)) return false;
    // A path that no longer fits MAX_PATH after either append ends as ERROR_FILENAME_EXCED_RANGE
    // instead of counting as a missing folder.
    if (!::PathAppendW(path, MakerName) || !::PathAppendW(path, product_key_name(productId).c_str())) {
        throw std::system_error(ERROR_FILENAME_EXCED_RANGE, std::system_category());
    }
    out = path;
    return true;
}

}  // namespace

// The mutex name depends on applicationId, which InitializeApplication sets before the object is
// built; productId is set here, before InstalledProgramPath first reads and caches it.
CInstallApp::CInstallApp() : InstallContext(applicationId + InstallerMutexSuffix) {
    productId = VeltranoProductId;
    // The support layer gets the loader rather than a handle, so the icon is loaded on its first
    // use.
    cv::ui_hooks::get().icon = ApplicationIcon;
}

CInstallApp::~CInstallApp() = default;

// The cast holds only because the process's application object is a CInstallApp.
CInstallApp& InstallApp() { return *static_cast<CInstallApp*>(AfxGetApp()); }

BOOL CInstallApp::InitInstance() {
    try {
        if (!RunStartupChecks()) return FALSE;
        // Started before detection and the wizard, so the check can run while the user reads the
        // pages.
        StartPayloadCheck();
        // Detection comes before SetDefaultFolders, so folders taken from an earlier
        // installation's log win over the defaults, which fill only what is still empty.
        DetectEarlierInstallation(InstalledProgramPath());
        SetDefaultFolders();
        createMenuShortcut = 1;
        createDesktopShortcut = 1;
        advancedInstall = 0;
        RunWizard();
    } catch (const std::system_error& error) {
        // A system error shows its own code and any other exception shows E_FAIL; either way the
        // function then returns FALSE, as it does after a normal run.
        cv::show_error(static_cast<DWORD>(error.code().value()));
    } catch (const std::exception&) {
        cv::show_error(static_cast<DWORD>(E_FAIL));
    }
    return FALSE;
}

void CInstallApp::StartPayloadCheck() {
    try {
        // Any exception while opening the payload or starting its check leaves payloadCheck null
        // instead of ending start-up.
        payloadCheck = std::make_shared<cv::payload_check>(cv::open_payload(installerFile.get()));
    } catch (const std::exception&) {
        // The installation checks the payload itself then.
        payloadCheck.reset();
    }
}

void CInstallApp::RunWizard() {
    CInstallDlg wizard(*this);
    wizard.DoModal();
    // Once DoModal returns, the wizard's window is gone, so the framework's main-window handle is
    // cleared.
    m_hMainWnd = nullptr;
}

// Processor, second installer, language, rights, running product; false when start-up ends.
bool CInstallApp::RunStartupChecks() {
    // The processor comes first, then the single-installer mutex, which stays held for the run,
    // and only then the framework's own initialization; a second installer stops with ERROR_BUSY.
    if (!processorSupported) {
        cv::show_error(static_cast<DWORD>(E_UNEXPECTED));
        return false;
    }
    if (!installerMutex.TryLock()) {
        cv::show_error(ERROR_BUSY);
        return false;
    }
    CWinApp::InitInstance();

    // The user's default language limited to the product's languages, then any language an earlier
    // installation stored, then English when the chosen one has no installer texts; the
    // application name follows the result.
    SetLanguage(LanguageFromUser(ProductLanguageMask));
    ApplyStoredLanguage();
    if (!HasInstallerTexts(CurrentLanguage())) SetLanguage(English);
    UpdateAppName();

    // The warning already appears in the language just chosen; without administrator rights
    // start-up ends here.
    if (!cv::is_user_admin()) {
        AfxMessageBox(LoadLocalizedString(msg::NeedAdministrator), MB_OK | MB_ICONWARNING);
        return false;
    }
    // Each Retry checks again; any other answer ends start-up.
    while (RunningCount() > 1) {
        const std::wstring text = FormatLocalized(msg::CloseProduct, ProductTitle(true));
        if (AfxMessageBox(text, MB_RETRYCANCEL | MB_ICONWARNING) != IDRETRY) return false;
    }
    RecoverInterruptedRun();
    return true;
}

void CInstallApp::RecoverInterruptedRun() {
    const Recovery recovery = RecoverInterruptedInstallation(uninstallLog.product.keyName);
    // Only an undone or a refused recovery is reported; every other outcome stays silent.
    switch (recovery.outcome) {
    case Recovery::Outcome::undone:
        AfxMessageBox(FormatLocalized(msg::InterruptedUndone, ProductTitle(false)), MB_OK | MB_ICONINFORMATION);
        break;
    case Recovery::Outcome::refused:
        AfxMessageBox(FormatLocalized(msg::JournalRefused, recovery.place,
                                      cv::system_message(recovery.reason, LanguageId(CurrentLanguage()))),
                      MB_OK | MB_ICONWARNING);
        break;
    default:
        break;
    }
}

void CInstallApp::DetectEarlierInstallation(const std::wstring& programPath) {
    // Reset first, so a repeated call keeps no version values from an earlier one.
    installedVersionText.clear();
    installedVersion = 0;
    if (programPath.empty()) {
        previousState = NoneInstalled;
    } else {
        const cv::version_info info = cv::version_info::from_file(programPath.c_str());
        const std::uint64_t version = info.file_version();
        // A program without fixed version data counts as this version; a lower version gives
        // OlderVersion and keeps both its text and its number, and a higher one keeps only its
        // text.
        if (!info.fixed_info() || version == ProductVersion) {
            previousState = SameVersion;
        } else if (version > ProductVersion) {
            previousState = NewerVersion;
            installedVersionText = info.display_string();
        } else {
            previousState = OlderVersion;
            installedVersionText = info.display_string();
            installedVersion = version;
        }
    }

    // A newer program's log is never read, so its folders are never offered.
    if (previousState == SameVersion || previousState == OlderVersion) {
        const RecordedFolders folders =
            uninstallLog.Load(FindEarlierLog(uninstallLog.product.keyName, InstalledProgramPath()));
        // The folders a log names are offered only where the earlier installation can have put
        // its program and its links: a program group of the Start menu, none of its own folders.
        const std::wstring programFolder = programPath.substr(0, programPath.find_last_of(L'\\'));
        // For a program at C:\Apps\X\x.exe the compared folder is C:\Apps\X; a path without a
        // backslash is compared whole, and a recorded folder anywhere else is dropped so the
        // default applies.
        if (!folders.installFolder.empty() && cv::same_path(folders.installFolder, programFolder)) {
            installFolder = folders.installFolder;
        }
        if (IsProgramGroup(folders.startMenuFolder)) startMenuFolder = folders.startMenuFolder;
    }
}

void CInstallApp::SetDefaultFolders() {
    // Program Files is the only source for the install folder; when it cannot be found, start-up
    // ends with ERROR_PATH_NOT_FOUND through InitInstance.
    if (installFolder.empty() && !ProductFolder(CSIDL_PROGRAM_FILES, installFolder)) {
        throw std::system_error(ERROR_PATH_NOT_FOUND, std::system_category());
    }
    // The all-users program group is tried first, then the current user's; start-up ends only when
    // both fail.
    if (startMenuFolder.empty() && !ProductFolder(CSIDL_COMMON_PROGRAMS, startMenuFolder) &&
        !ProductFolder(CSIDL_PROGRAMS, startMenuFolder)) {
        throw std::system_error(ERROR_PATH_NOT_FOUND, std::system_category());
    }
}

PreviousInstall CInstallApp::GetPreviousState(std::wstring* versionText) const {
    // versionText may be null and is left untouched when nothing or the same version is installed.
    if (versionText && (previousState == OlderVersion || previousState == NewerVersion)) {
        *versionText = installedVersionText;
    }
    return previousState;
}
