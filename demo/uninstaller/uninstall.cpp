// The product's uninstaller: reads Uninstall.ulog beside itself and removes what the setup
// recorded there, newest first, keeping the user's data; ended at any instant, it is finished
// by its next run. The whole run, top to bottom.
//
//   Uninstall.exe [/S]      /S: silent, no questions and no messages; the exit code tells
//                           0 removed, 1 nothing removed (refused or cancelled), 2 some
//                           items stayed, the log or this program among them (listed in
//                           the report beside the log, when it could be written)
#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "app/instance_checks.h"
#include "app/language.h"
#include "app/product.h"
#include "app/static_phase.h"
#include "demo/uninstaller/log_check.h"
#include "demo/uninstaller/messages.h"
#include "demo/uninstaller/progress_window.h"
#include "demo/uninstaller/removal.h"
#include "demo/uninstaller/removal_mark.h"
#include "demo/uninstaller/removal_order.h"
#include "demo/uninstaller/self_removal.h"
#include "engine/interrupted_installation.h"
#include "records/log_file.h"
#include "records/log_text.h"
#include "support/error_text.h"
#include "support/handles.h"
#include "support/held_path.h"
#include "support/library_search.h"
#include "support/paths.h"
#include "support/security.h"
#include "support/step_hook.h"
#include "support/uninstall_key.h"
#include "support/unlinked_delete.h"

namespace {

enum ExitCode : int { Removed = 0, NothingRemoved = 1, PartlyRemoved = 2 };

constexpr const wchar_t* LogName = L"Uninstall.ulog";
constexpr const wchar_t* ReportName = L"Uninstall report.txt";
constexpr const wchar_t* ReportPendingName = L"Uninstall report.new";
// A log many times larger than any installation writes is not one.
constexpr DWORD MaxLogBytes = 4 << 20;

std::vector<std::wstring> Arguments() {
    int count = 0;
    wchar_t** arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    const cv::unique_local owner(arguments);
    std::vector<std::wstring> list;
    if (!arguments) return list;
    for (int i = 1; i < count; ++i) list.emplace_back(arguments[i]);
    return list;
}

std::wstring FolderOf(const std::wstring& path) { return path.substr(0, path.find_last_of(L'\\')); }

// Of folders, those that hold the program at ownPath: they can go only after it.
std::vector<std::wstring> Holding(const std::wstring& ownPath, const std::vector<std::wstring>& folders) {
    std::vector<std::wstring> holding;
    for (const std::wstring& folder : folders) {
        if (IsBelowFolder(ownPath, folder)) holding.push_back(folder);
    }
    return holding;
}

// The language the product was installed in, else the user's.
void ChooseLanguage() {
    DWORD code = 0;
    DWORD size = sizeof code;
    const std::wstring key = cv::uninstall_key_path(product_key_name(productId));
    if (::RegGetValueW(HKEY_LOCAL_MACHINE, key.c_str(), L"CvLanguage", RRF_RT_REG_DWORD, nullptr, &code, &size) ==
            ERROR_SUCCESS &&
        IsProductLanguage(static_cast<std::int32_t>(code))) {
        SetLanguage(static_cast<std::int32_t>(code));
    } else {
        SetLanguage(LanguageFromUser(ProductLanguageMask));
    }
}

class CUninstaller {
public:
    explicit CUninstaller(bool silent)
        : silent_(silent), title_(FormatLocalized(umsg::Title, ProductTitle(true))) {}

    int Run();

private:
    int Ask(const std::wstring& text, UINT type) const {
        return silent_ ? IDCANCEL : ::MessageBoxW(owner_, text.c_str(), title_.c_str(), type);
    }
    void Tell(const std::wstring& text, UINT type) const {
        if (!silent_) ::MessageBoxW(owner_, text.c_str(), title_.c_str(), type);
    }
    bool StartChecks(NamedMutex& installerMutex) const;
    std::optional<CheckedLog> ReadLog(const std::wstring& logPath) const;
    // Undoes what the log records, then hands the rest to End.
    int Remove(const std::wstring& ownPath, const LoadedLog& log, const std::wstring& entry);
    // Hands this program, the folders that hold it and the entry (none when empty) to the
    // copy that removes them, then reports what stayed.
    int End(const std::wstring& ownPath, const std::vector<std::wstring>& holding, const std::wstring& entry,
            std::vector<NotRemoved> failures) const;
    bool WriteReport(const std::wstring& folder, const std::vector<NotRemoved>& failures) const;

    bool silent_;
    std::wstring title_;
    HWND owner_ = nullptr;
};

bool CUninstaller::StartChecks(NamedMutex& installerMutex) const {
    if (!installerMutex.TryLock()) {
        Tell(cv::error_text(ERROR_BUSY), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    if (!cv::is_user_admin()) {
        Tell(FormatLocalized(umsg::NeedAdministrator, ProductTitle(true)), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    while (RunningCount() > 1) {
        if (Ask(FormatLocalized(umsg::CloseProduct, ProductTitle(true)), MB_RETRYCANCEL | MB_ICONEXCLAMATION) !=
            IDRETRY) {
            return false;
        }
    }
    return true;
}

std::optional<CheckedLog> CUninstaller::ReadLog(const std::wstring& logPath) const {
    std::string bytes;
    {
        const cv::unique_file file(::CreateFileW(logPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        LARGE_INTEGER size{};
        if (file && ::GetFileSizeEx(file.get(), &size) && size.QuadPart <= MaxLogBytes) {
            bytes.resize(static_cast<std::size_t>(size.QuadPart));
            DWORD read = 0;
            if (!::ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) ||
                read != bytes.size()) {
                bytes.clear();
            }
        }
        if (!file || bytes.empty()) {
            Tell(FormatLocalized(umsg::LogUnreadable, logPath), MB_OK | MB_ICONERROR);
            return std::nullopt;
        }
    }
    CheckedLog checked = CheckLogText(bytes, [](const std::string& line) {
        const int size = static_cast<int>(line.size());
        const int length = ::MultiByteToWideChar(CP_THREAD_ACP, MB_PRECOMPOSED, line.data(), size, nullptr, 0);
        std::wstring text(static_cast<std::size_t>(std::max(length, 0)), L'\0');
        if (length > 0) ::MultiByteToWideChar(CP_THREAD_ACP, MB_PRECOMPOSED, line.data(), size, text.data(), length);
        return text;
    });
    if (checked.fault == LogFault::none) {
        // The log lies in the installation folder, beside the uninstaller; its header is no
        // authority on where that is, and of the other places it records only what the machine
        // confirms counts.
        if (const auto outside =
                EntryOutside(checked.log.entries, InstallationFoldersOf(logPath, checked.log.places))) {
            checked.fault = LogFault::outside;
            checked.path = *outside;
        }
    }
    switch (checked.fault) {
    case LogFault::malformed:
        Tell(FormatLocalized(umsg::LogMalformed, logPath, std::to_wstring(checked.line)), MB_OK | MB_ICONERROR);
        return std::nullopt;
    case LogFault::outside:
        Tell(FormatLocalized(umsg::LogOutside, logPath, checked.path), MB_OK | MB_ICONERROR);
        return std::nullopt;
    case LogFault::none:
        break;
    }
    return checked;
}

bool CUninstaller::WriteReport(const std::wstring& folder, const std::vector<NotRemoved>& failures) const {
    std::vector<std::wstring> lines;
    for (const NotRemoved& failure : failures) lines.push_back(failure.item + L"\t" + failure.reason + L"\r\n");
    try {
        // Made new beside its place in this program's folder and renamed there: a link left
        // in its place is replaced, never written through.
        return WriteLinesInPlace(cv::held_folder(folder), ReportName, ReportPendingName, lines, FILE_ATTRIBUTE_NORMAL);
    } catch (const std::system_error&) {
        return false;
    }
}

int CUninstaller::Run() {
    NamedMutex installerMutex(applicationId + InstallerMutexSuffix, false, true);
    if (!StartChecks(installerMutex)) return NothingRemoved;
    // An installation that ended midway is undone before anything else changes the machine;
    // what it leaves is what there is to remove.
    const Recovery recovery = RecoverInterruptedInstallation(product_key_name(productId));
    if (recovery.outcome == Recovery::Outcome::refused) {
        Tell(FormatLocalized(umsg::InterruptedRefused, recovery.place, FailureReason(recovery.reason)),
             MB_OK | MB_ICONERROR);
        return NothingRemoved;
    }
    if (recovery.outcome == Recovery::Outcome::undone) {
        Tell(FormatLocalized(umsg::InterruptedUndone, ProductTitle(false)), MB_OK | MB_ICONINFORMATION);
    }

    const std::wstring ownPath = cv::module_path();
    const std::wstring logPath = FolderOf(ownPath) + L"\\" + LogName;
    const std::wstring entry = cv::uninstall_key_path(product_key_name(productId));
    if (!cv::path_exists(logPath)) {
        // The undone installation was the first: of it only this program's file is left, which
        // no running program can delete.
        if (recovery.outcome == Recovery::Outcome::undone) return End(ownPath, {}, {}, {});
        // A removal that ended after it deleted the log left this program, the folders that
        // hold it and the entry.
        if (const std::optional<std::vector<std::wstring>> left = LeftToRemove(entry)) {
            if (!silent_ &&
                Ask(FormatLocalized(umsg::Confirm, ProductTitle(false)), MB_YESNO | MB_ICONQUESTION) != IDYES) {
                return NothingRemoved;
            }
            return End(ownPath, Holding(ownPath, *left), entry, {});
        }
    }
    const std::optional<CheckedLog> checked = ReadLog(logPath);
    if (!checked) return NothingRemoved;
    if (!silent_ && Ask(FormatLocalized(umsg::Confirm, ProductTitle(false)), MB_YESNO | MB_ICONQUESTION) != IDYES) {
        return NothingRemoved;
    }
    return Remove(ownPath, checked->log, entry);
}

int CUninstaller::Remove(const std::wstring& ownPath, const LoadedLog& log, const std::wstring& entry) {
    const std::wstring folder = FolderOf(ownPath);
    const std::wstring logPath = folder + L"\\" + LogName;
    const std::uint64_t logWritten = cv::last_write_time(logPath);
    // The entry goes with this program, and keeps the removal's progress until then, only when
    // the installation recorded it.
    const bool recordsEntry = std::any_of(log.entries.begin(), log.entries.end(), [](const UninstallLogEntry& item) {
        return item.kind == EntryKind::UninstallKey;
    });
    const std::wstring ownEntry = recordsEntry ? entry : std::wstring();
    CRemovalMark mark(ownEntry, logWritten);
    if (!mark.Started()) mark.Start();

    const std::wstring program = ProductProgram(log.entries, folder);
    const std::vector<UninstallLogEntry> order = RemovalOrder(log.entries, program);
    std::optional<CProgressWindow> progress;
    if (!silent_) {
        progress.emplace(title_, FormatLocalized(umsg::Progress, ProductTitle(false)), static_cast<int>(order.size()));
        owner_ = progress->window();
    }
    // Where the installation's items may lie; no link below these folders is followed.
    const InstallationFolders places = InstallationFoldersOf(logPath, log.places);
    std::vector<std::wstring> roots;
    for (const std::vector<std::wstring>* list : {&places.installFolders, &places.programFolders, &places.desktops}) {
        roots.insert(roots.end(), list->begin(), list->end());
    }
    // Users may rename the maker's shared data folder itself: the walk starts above it.
    for (const std::wstring& data : places.dataFolders) roots.push_back(cv::parent_folder(data));
    std::vector<NotRemoved> failures;
    // The logs of the earlier installations that this one merged tell nothing this log does
    // not; they go first, so that their folders empty with the rest.
    for (auto earlier = places.installFolders.begin() + 1; earlier != places.installFolders.end(); ++earlier) {
        const std::wstring earlierLog = *earlier + L"\\" + LogName;
        const DWORD error = cv::delete_unlinked(*earlier, earlierLog, false);
        if (error == ERROR_SUCCESS) cv::step_done(cv::step_kind::changed);
        if (error != ERROR_SUCCESS && error != ERROR_FILE_NOT_FOUND) failures.push_back({earlierLog, FailureReason(error)});
    }
    CRemoval removal(ownPath, logWritten, program, roots, mark);
    for (const UninstallLogEntry& item : order) {
        if (progress) progress->AppendDetails(FormatLocalized(umsg::Removing, CRemoval::Describe(item)));
        const Outcome outcome = removal.Undo(item);
        const unsigned result = outcome == Outcome::removed ? umsg::StepOk
                                : outcome == Outcome::kept  ? umsg::StepKept
                                                            : umsg::StepFailed;
        if (progress) {
            progress->AppendDetails(LoadLocalizedString(result) + L"\r\n");
            progress->Step();
        }
    }
    failures.insert(failures.end(), removal.Failures().begin(), removal.Failures().end());

    // The log goes after everything it records but this program and the folders that hold it,
    // which the mark names from then on.
    const std::vector<std::wstring> holding = Holding(ownPath, removal.FoldersLeft());
    mark.SetLeftToRemove(holding);
    const DWORD logError = cv::delete_unlinked(folder, logPath, false);
    if (logError == ERROR_SUCCESS) cv::step_done(cv::step_kind::changed);
    if (logError != ERROR_SUCCESS && logError != ERROR_FILE_NOT_FOUND) {
        failures.push_back({logPath, FailureReason(logError)});
    }
    return End(ownPath, holding, ownEntry, std::move(failures));
}

int CUninstaller::End(const std::wstring& ownPath, const std::vector<std::wstring>& holding, const std::wstring& entry,
                      std::vector<NotRemoved> failures) const {
    // The copy that removes this program, its folders and the entry waits for this process, so
    // it starts before the last message, which then tells what is true; the report keeps its
    // own folder.
    const DWORD handOverError = HandOverSelfRemoval(ownPath, holding, entry);
    if (handOverError == ERROR_SUCCESS) cv::step_done(cv::step_kind::changed);
    else failures.push_back({ownPath, FailureReason(handOverError)});
    const std::wstring folder = FolderOf(ownPath);
    const std::wstring reportPath = folder + L"\\" + ReportName;
    const bool reported = !failures.empty() && WriteReport(folder, failures);

    if (failures.empty()) Tell(FormatLocalized(umsg::Removed, ProductTitle(false)), MB_OK | MB_ICONINFORMATION);
    else if (reported) Tell(FormatLocalized(umsg::NotRemoved, reportPath), MB_OK | MB_ICONWARNING);
    else Tell(LoadLocalizedString(umsg::NotListed), MB_OK | MB_ICONWARNING);
    return failures.empty() ? Removed : PartlyRemoved;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    cv::restrict_library_search();
    const std::vector<std::wstring> arguments = Arguments();
    if (!arguments.empty() && arguments.front() == FinishSwitch) {
        return FinishSelfRemoval(std::vector<std::wstring>(arguments.begin() + 1, arguments.end()));
    }
    try {
        SetUpProcessEnvironment();
        InitializeApplication();
    } catch (...) {
        InitializationError();
    }
    productId = VeltranoProductId;
    ChooseLanguage();
    const bool silent = !arguments.empty() && arguments.front() == L"/S";
    try {
        return CUninstaller(silent).Run();
    } catch (const std::system_error& error) {
        if (!silent) cv::show_error(static_cast<DWORD>(error.code().value()));
        return NothingRemoved;
    }
}
