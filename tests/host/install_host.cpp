// A host for the install sequence, for the end-to-end tests and the benchmark: the install
// context built the way start-up builds it, the progress page in a real window, one Install().
//
//   install_host [/folder <path>] [/menu-folder <path>] [/no-menu] [/no-desktop]
//                [/language <code>] [/payload <file> [/blocks <file>]] [/workers <n>]
//                [/hold | /hold-at-registry] [/end-after recorded:<k> | /end-after changed:<k>]
//   install_host /recover-only
//
// /blocks gives the payload file's block index; /workers the number of threads that decompress
// blocks (1: the payload is read as one stream). Without /payload the embedded payload's check
// starts with the host, as it starts with the installer.
// With /hold, once start-up is done it sets the event "e2e_host_held" and waits for the event
// "e2e_host_go" (at most two minutes) before it installs, so that a test can act in between.
// With /hold-at-registry it holds the same way when the status line turns to "Registry Data
// Writing...": every file is written and checked, the product's registration run is to come.
// With /end-after the process ends itself with exit code 9 right after the k-th (from 1) journal
// record made durable (recorded) or the k-th change to the machine (changed), as an End task
// would end it there.
// Start-up undoes (or, once its log was committed, finishes) an interrupted installation as the
// installer's does and prints "recovery: undone", "recovery: finished" or "recovery: refused
// <place> <reason>" (nothing when it found none);
// with /recover-only the host does only that and exits with 0.
//
// Prints what the journal wrote, the details log and the final status line (UTF-8); exit code 0
// when the installation succeeded, 1 when it failed, 2 for a bad command line or a page that
// cannot be shown.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "app/install_app.h"
#include "app/language.h"
#include "app/message_ids.h"
#include "app/product.h"
#include "app/static_phase.h"
#include "engine/interrupted_installation.h"
#include "records/journal.h"
#include "resources/dialog_ids.h"
#include "support/handles.h"
#include "tests/common/end_after_step.h"
#include "tests/common/file_bytes.h"
#include "tests/common/plain_frame.h"
#include "wizard/dlg_install.h"

namespace {

struct Options {
    std::optional<std::wstring> folder;
    std::optional<std::wstring> menuFolder;
    bool menu = true;
    bool desktop = true;
    std::optional<int> language;
    std::optional<std::wstring> payload;
    std::optional<std::wstring> blocks;
    std::optional<unsigned> workers;
    bool hold = false;
    bool holdAtRegistry = false;
    std::optional<std::wstring> endAfter;
    bool recoverOnly = false;
};

bool Parse(int count, wchar_t** arguments, Options& options) {
    for (int i = 1; i < count; ++i) {
        const std::wstring argument = arguments[i];
        const bool hasValue = i + 1 < count;
        if (argument == L"/folder" && hasValue) options.folder = arguments[++i];
        else if (argument == L"/menu-folder" && hasValue) options.menuFolder = arguments[++i];
        else if (argument == L"/no-menu") options.menu = false;
        else if (argument == L"/no-desktop") options.desktop = false;
        else if (argument == L"/language" && hasValue) options.language = _wtoi(arguments[++i]);
        else if (argument == L"/payload" && hasValue) options.payload = arguments[++i];
        else if (argument == L"/blocks" && hasValue) options.blocks = arguments[++i];
        else if (argument == L"/workers" && hasValue) options.workers = static_cast<unsigned>(_wtoi(arguments[++i]));
        else if (argument == L"/hold") options.hold = true;
        else if (argument == L"/hold-at-registry") options.holdAtRegistry = true;
        else if (argument == L"/end-after" && hasValue) options.endAfter = arguments[++i];
        else if (argument == L"/recover-only") options.recoverOnly = true;
        else return false;
    }
    return !options.endAfter || test::EndAfterStep(*options.endAfter);
}

void Print(const std::wstring& text) {
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0,
                                           nullptr, nullptr);
    std::string bytes(static_cast<size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), bytes.data(), size, nullptr,
                          nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    std::fflush(stdout);
}

void PrintRecovery(const Recovery& recovery) {
    if (recovery.outcome == Recovery::Outcome::undone) Print(L"recovery: undone\n");
    if (recovery.outcome == Recovery::Outcome::finished) Print(L"recovery: finished\n");
    if (recovery.outcome == Recovery::Outcome::refused)
        Print(L"recovery: refused " + recovery.place + L" " + std::to_wstring(recovery.reason) + L"\n");
}

// A payload file, with the blocks of its index file when one is given.
cv::payload PayloadFile(const std::wstring& file, const std::optional<std::wstring>& indexFile) {
    cv::payload source;
    source.stream = std::make_unique<std::ifstream>(file.c_str(), std::ios::binary);
    if (!indexFile) return source;
    cv::unique_file opened(
        ::CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    LARGE_INTEGER size = {};
    const std::string index = test::ReadBytes(*indexFile);
    std::optional<cv::block_index> blocks;
    if (opened && ::GetFileSizeEx(opened.get(), &size))
        blocks = cv::read_block_index(index.data(), index.size(), static_cast<std::uint64_t>(size.QuadPart));
    // A run asked to read blocks must not quietly read the stream instead.
    if (!blocks) throw std::runtime_error("the block index does not fit the payload");
    const auto length = static_cast<std::uint64_t>(size.QuadPart);
    source.blocks = cv::payload_blocks{cv::file_payload_reader(std::move(opened), 0, length), std::move(*blocks)};
    return source;
}

void Hold() {
    const cv::unique_handle held(::OpenEventW(EVENT_MODIFY_STATE, FALSE, L"e2e_host_held"));
    const cv::unique_handle go(::OpenEventW(SYNCHRONIZE, FALSE, L"e2e_host_go"));
    if (!held || !go) return;
    ::SetEvent(held.get());
    ::WaitForSingleObject(go.get(), 120000);
}

// The status line's own procedure, and the text at which it holds the run once.
WNDPROC statusProcedure = nullptr;
std::wstring holdingStatus;

LRESULT CALLBACK WatchedStatus(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const LRESULT result = ::CallWindowProcW(statusProcedure, window, message, wParam, lParam);
    if (message == WM_SETTEXT && lParam && !holdingStatus.empty() &&
        holdingStatus == reinterpret_cast<const wchar_t*>(lParam)) {
        holdingStatus.clear();
        Hold();
    }
    return result;
}

class CHostApp : public CInstallApp {
public:
    BOOL InitInstance() override {
        int count = 0;
        const std::unique_ptr<wchar_t*, decltype(&::LocalFree)> arguments(
            ::CommandLineToArgvW(::GetCommandLineW(), &count), &::LocalFree);
        Options options;
        if (!arguments || !Parse(count, arguments.get(), options)) {
            Print(L"usage: install_host [/folder p] [/menu-folder p] [/no-menu] [/no-desktop] [/language n] "
                  L"[/payload file [/blocks file]] [/workers n] [/hold | /hold-at-registry]\n");
            exitCode = 2;
            return FALSE;
        }

        SetLanguage(options.language.value_or(LanguageFromUser(ProductLanguageMask)));
        installerMutex.TryLock();
        PrintRecovery(RecoverInterruptedInstallation(uninstallLog.product.keyName));
        if (options.recoverOnly) {
            exitCode = 0;
            return FALSE;
        }
        DetectEarlierInstallation(InstalledProgramPath());
        SetDefaultFolders();
        if (options.folder) installFolder = *options.folder;
        if (options.menuFolder) startMenuFolder = *options.menuFolder;
        createMenuShortcut = options.menu;
        createDesktopShortcut = options.desktop;

        const test::unique_window frame = test::CreatePlainFrame(L"CvInstallHost", L"Install host");
        CDlgInstall page(*this);
        if (options.workers) decodeWorkers = *options.workers;
        if (options.payload) {
            page.SetPayloadSource(
                [file = *options.payload, blocks = options.blocks] { return PayloadFile(file, blocks); });
        } else {
            StartPayloadCheck();
        }
        if (!frame || !page.Create(frame.get())) {
            Print(L"install_host: the progress page cannot be created\n");
            exitCode = 2;
            return FALSE;
        }
        m_hMainWnd = frame.get();
        page.UpdateData(false);
        page.ApplyTexts();
        page.ShowWindow(SW_SHOW);

        if (options.holdAtRegistry) {
            holdingStatus = LoadLocalizedString(msg::RegistryWriting);
            statusProcedure = reinterpret_cast<WNDPROC>(::SetWindowLongPtrW(
                ::GetDlgItem(page.m_hWnd, IDC_STATUS), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WatchedStatus)));
        }
        if (options.hold) Hold();
        installDone = page.Install();
        // Before the details log: the status line stays the last line.
        const JournalWrites& journal = JournalWritesSoFar();
        Print(L"journal: records=" + std::to_wstring(journal.records) + L" bytes=" + std::to_wstring(journal.bytes) +
              L" seconds=" + std::to_wstring(journal.seconds) + L"\n");
        Print(page.m_log.GetWindowText());
        Print(L"status: " + page.GetDlgItemText(IDC_STATUS) + L"\n");
        exitCode = installDone ? 0 : 1;
        m_hMainWnd = nullptr;
        return FALSE;
    }

    int exitCode = 2;
};

}  // namespace

int wmain() {
    std::optional<CHostApp> app;
    const int code = RunApplication(app);
    return app ? app->exitCode : code;
}
