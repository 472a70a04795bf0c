// The install sequence: the one operation that changes the machine, readable top to bottom.
#include "engine/install_sequence.h"

#include <shlwapi.h>

#include <optional>
#include <system_error>

#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid_io.hpp>

#include "app/language.h"
#include "app/message_ids.h"
#include "app/product.h"
#include "engine/extract_payload.h"
#include "engine/failure_text.h"
#include "engine/journal_place.h"
#include "engine/shell_folder.h"
#include "engine/temp_files.h"
#include "engine/undo_roots.h"
#include "framework/wait_cursor.h"
#include "records/log_confinement.h"
#include "records/rollback_guard.h"
#include "support/paths.h"

namespace {

// Leaves room under MAX_PATH for "corvenna_{uuid}" and the names inside it.
constexpr DWORD LongestTempPath = 246;

// The record stages its backups in the run's private folder, acts below the run's roots and
// journals every change there, while the run lasts.
class StagingScope {
public:
    StagingScope(CUninstallLog& log, const TempFolder& folder, const InstallContext& context) : log_(log) {
        log_.stagingFolder = folder.folder().duplicate();
        log_.undoRoots = UndoRoots(context.installFolder, context.startMenuFolder, folder.path());
        log_.journal = CJournal(folder.folder(), {context.installFolder, context.startMenuFolder, log_.undoRoots});
    }
    ~StagingScope() {
        log_.journal.Discard();
        log_.stagingFolder = cv::held_folder();
        log_.undoRoots.clear();
    }
    StagingScope(const StagingScope&) = delete;
    StagingScope& operator=(const StagingScope&) = delete;

private:
    CUninstallLog& log_;
};

// Through the file as it was checked, never by its name.
void MakeReadOnly(HANDLE file) {
    FILE_BASIC_INFO basic = {};
    if (!::GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic)) return;
    const DWORD kept = basic.FileAttributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL);
    basic = {};  // times of 0 stay as they are
    basic.FileAttributes = kept | FILE_ATTRIBUTE_READONLY;
    ::SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof basic);
}

// The checked program files are let go when the run ends, before a rollback deletes them.
class ProgramsHeld {
public:
    explicit ProgramsHeld(ExtractedPrograms& programs) : programs_(programs) {}
    ~ProgramsHeld() {
        programs_.program.reset();
        programs_.uninstaller.reset();
    }
    ProgramsHeld(const ProgramsHeld&) = delete;
    ProgramsHeld& operator=(const ProgramsHeld&) = delete;

private:
    ExtractedPrograms& programs_;
};

// The uninstall log's place, beside the uninstaller; empty when that path cannot hold it.
std::wstring LogPathBeside(const std::wstring& uninstallerPath) {
    wchar_t logPath[MAX_PATH] = {};
    if (uninstallerPath.size() >= MAX_PATH) return {};
    uninstallerPath.copy(logPath, uninstallerPath.size());
    if (!::PathRemoveFileSpecW(logPath) || !::PathAppendW(logPath, L"Uninstall.ulog")) return {};
    return logPath;
}

// The samples folder of the given name where the extraction puts it; empty without a desktop.
std::wstring SamplesFolder(const std::wstring& name) {
    try {
        return cv::sample_desktop() + L"\\" + name;
    } catch (const std::system_error&) {
        return {};
    }
}

}  // namespace

InstallSequence::InstallSequence(InstallContext& context, InstallProgress& progress, PayloadSource payloadSource)
    : m_context(context), m_progress(progress), m_payloadSource(std::move(payloadSource)) {}

cv::payload InstallSequence::OpenPayload() const {
    if (m_payloadSource) return m_payloadSource();
    return cv::open_payload(m_context.installerFile.get());
}

bool InstallSequence::PreparationFailed(DWORD error, const wchar_t* call) {
    return Stopped(FormatLocalized(msg::Failed, StepErrorText(error, call)));
}

bool InstallSequence::Stopped(const std::wstring& text) {
    m_progress.Status(text);
    m_progress.Details(text + L"\r\n");
    return false;
}

bool InstallSequence::Run() {
    CUninstallLog& log = m_context.uninstallLog;
    log.notUndone.clear();
    bool installed = false;
    // Whatever a step throws, the guard below has rolled back by the time it arrives here;
    // the user is told, as for any other failure.
    try {
        installed = Install();
    } catch (const std::system_error& error) {
        m_progress.Status(FormatLocalized(msg::Failed, ExtractionErrorText(error.code())));
    } catch (...) {
        m_progress.Status(FormatLocalized(msg::Failed, L"-1"));
    }
    // What the rollback left rather than follow a link to it is named, each on a line of its own.
    for (const std::wstring& path : log.notUndone) {
        m_progress.Details(path + L"...");
        m_progress.StepResult(false);
    }
    return installed;
}

bool InstallSequence::Install() {
    CUninstallLog& log = m_context.uninstallLog;
    m_programs = {};
    m_progress.Separator();
    const CWaitCursor wait;
    m_progress.Status(LoadLocalizedString(msg::Preparing));
    // The preparation takes tens of milliseconds: the window answers before and after it.
    m_progress.PumpMessages();

    // Whatever the folder came from, the log records it in the one form the uninstaller takes.
    const std::wstring installFolder = cv::full_folder_path(m_context.installFolder);
    if (installFolder.empty()) return PreparationFailed(ERROR_BAD_PATHNAME, L"GetFullPathName");
    m_context.installFolder = installFolder;

    wchar_t temp[MAX_PATH] = {};
    const DWORD length = ::GetTempPathW(MAX_PATH, temp);
    if (length == 0 || length > LongestTempPath) return PreparationFailed(::GetLastError(), L"GetTempPath");
    const std::wstring name = L"corvenna_{" + boost::uuids::to_wstring(boost::uuids::random_generator()()) + L"}";
    // A name that does not fit would leave the folder empty and the temporary files, the
    // DirectX library among them, in the installation folder.
    if (!::PathAppendW(temp, name.c_str())) {
        const DWORD error = ::GetLastError();
        return PreparationFailed(error != ERROR_SUCCESS ? error : ERROR_FILENAME_EXCED_RANGE, L"PathAppend");
    }
    const std::wstring samplesFolder = FormatLocalized(msg::Examples, ProductTitle(true));

    // Destroyed in reverse: the payload closed, the changes undone unless committed, then
    // the temporary files removed, the journal's place last. Everything that is later loaded
    // or restored (the DirectX setup, the staged earlier files, the saved Uninstall key, the
    // journal) lives in this folder, which the unelevated user cannot write.
    std::optional<JournalPlace> journalPlace;
    try {
        journalPlace.emplace(log.product.keyName, temp);
    } catch (const std::system_error& error) {
        return PreparationFailed(static_cast<DWORD>(error.code().value()), L"RegSetValueEx");
    }
    std::optional<TempFolder> made;
    try {
        made.emplace(temp);
    } catch (const std::system_error& error) {
        return PreparationFailed(static_cast<DWORD>(error.code().value()), L"CreateDirectory");
    }
    TempFolder& tempFolder = *made;
    if (!cv::same_path(tempFolder.path(), temp)) journalPlace->Moved(tempFolder.path());
    m_progress.PumpMessages();
    const StagingScope staging(log, tempFolder, m_context);
    RollbackGuard undo(log);
    // Held until the run ends: let go before a rollback removes them.
    cv::unique_file installFolderHeld;
    const ProgramsHeld programsHeld(m_programs);
    if (!HoldInstallFolder(installFolderHeld)) return false;
    m_progress.Percent(0);
    cv::payload payload = OpenPayload();
    CExtractionHandlers handlers(m_context, m_progress, payload, m_programs, tempFolder);
    const auto serving = [&handlers](HANDLE ready) { handlers.WaitServing(ready); };
    if (!cv::extract_payload(payload, m_context.decodeWorkers, serving, m_context.installFolder, samplesFolder,
                             tempFolder.path(),
                             [&handlers](const cv::notification& event) { return handlers(event); })) {
        return false;
    }

    // Between the steps that follow, the window processes what waited, as it does between
    // the extraction's notifications: each step takes tens of milliseconds.
    MakeReadOnly(m_programs.program.get());
    MakeReadOnly(m_programs.uninstaller.get());
    if (m_context.createMenuShortcut || m_context.createDesktopShortcut) {
        ShortcutStep();
        m_progress.PumpMessages();
    }
    DirectXRuntimeStep(tempFolder.folder());
    m_progress.PumpMessages();

    const std::wstring registryText = LoadLocalizedString(msg::RegistryWriting);
    m_progress.Status(registryText);
    m_progress.Details(registryText);
    const bool registryWritten = WriteUninstallKey();
    m_progress.PumpMessages();
    if (!WriteProductPath()) {
        m_progress.StepResult(false);
        m_progress.Status(FormatLocalized(msg::Failed, L"-1"));
        return false;
    }
    log.AddClassesRoot(m_programs.programPath);
    const bool registered = LaunchProductRegistration();
    m_progress.StepResult(registryWritten && registered);
    m_progress.PumpMessages();

    const std::wstring dataText = LoadLocalizedString(msg::InstallationDataWriting);
    m_progress.Status(dataText);
    m_progress.Details(dataText);
    // Past this point the installation stands, whether or not its log could be written.
    undo.Dismiss();
    // The uninstaller trusts the samples only in their own folder, and the per-user folders of
    // the accounts that installed, whoever removes the product.
    AddPlace(log.places.samplesFolders, SamplesFolder(samplesFolder));
    AddThisAccount(log.places);
    const std::wstring logPath = LogPathBeside(m_programs.uninstallerPath);
    const bool committed = !logPath.empty() && log.Commit(logPath, m_context.installFolder, m_context.startMenuFolder);
    m_progress.StepResult(committed);

    m_progress.Status(FormatLocalized(msg::ClickToContinue, LoadLocalizedString(msg::Next)));
    return true;
}
