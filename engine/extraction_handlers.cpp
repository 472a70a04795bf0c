// The installer's answers to the payload reader: the rules per entry kind, the verification
// of the payload, and the progress fed during the extraction.
#include "engine/extraction_handlers.h"

#include <shlwapi.h>

#include <optional>
#include <type_traits>

#include "app/language.h"
#include "app/message_ids.h"
#include "engine/compress_error.h"
#include "engine/failure_text.h"
#include "engine/payload_check.h"
#include "engine/users_grants.h"
#include "records/sample_owner.h"
#include "support/open_in_place.h"
#include "support/paths.h"
#include "support/security.h"
#include "support/step_hook.h"

namespace {

using result = cv::notification::result;

// Through the file itself, never a link at its place: the reader holds its folders, checked,
// while it asks about the entry. The reader reports a failed grant as an extraction failure.
void GrantUserData(const std::wstring& path) {
    const cv::unique_file file = cv::open_in_place(path, READ_CONTROL | WRITE_DAC);
    cv::grant_users_access(file.get(), cv::user_data_grant.mask, cv::user_data_grant.inheritance);
    cv::step_done(cv::step_kind::changed);
}

// A second handle on a checked file: the file stays shared as the check opened it while it lives.
cv::unique_file KeptAsChecked(HANDLE file) {
    cv::unique_file kept;
    const HANDLE process = ::GetCurrentProcess();
    if (!::DuplicateHandle(process, file, process, kept.put(), 0, FALSE, DUPLICATE_SAME_ACCESS))
        throw std::system_error(static_cast<int>(::GetLastError()), std::system_category());
    return kept;
}

}  // namespace

result CExtractionHandlers::operator()(const cv::notification& event) {
    const result answer = std::visit(
        [this](const auto& value) -> result {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, cv::notification::started>) return OnStarted();
            if constexpr (std::is_same_v<T, cv::notification::entry_begin>) return OnEntryBegin(value.entry);
            if constexpr (std::is_same_v<T, cv::notification::entry_end>)
                return OnEntryEnd(value.entry, value.file);
            if constexpr (std::is_same_v<T, cv::notification::progress>) return OnProgress(value.processed, value.total);
            if constexpr (std::is_same_v<T, cv::notification::finished>) return OnFinished(value.read, value.total);
            if constexpr (std::is_same_v<T, cv::notification::error>) return OnError(value.code, value.path);
        },
        event.value);
    const bool block = std::holds_alternative<cv::notification::progress>(event.value) ||
                       std::holds_alternative<cv::notification::entry_begin>(event.value) ||
                       std::holds_alternative<cv::notification::entry_end>(event.value);
    const bool hold = block && !detailsPace_.Due();
    progress_.HoldDetails(hold);
    if (!hold) detailsPace_.Kept();
    if (!block || pumpPace_.Due()) {
        progress_.PumpMessages();
        pumpPace_.Kept();
    }
    return answer;
}

result CExtractionHandlers::OnStarted() {
    const std::wstring text = LoadLocalizedString(msg::Preparing);
    progress_.Status(text);
    progress_.Details(text);

    // The whole payload is checked before the first file is touched: a damaged payload must
    // fail here, not half way through the installation. The check that started with the
    // program serves when it read this very payload; it has usually ended by now.
    std::optional<cv::payload_check> own;
    cv::payload_check* check = context_.payloadCheck.get();
    if (!check || !payload_.identity || check->identity() != payload_.identity) {
        own.emplace(payload_);
        check = &*own;
    }
    // This thread decompresses blocks beside the check's while any are left, a block at a time.
    while (::WaitForSingleObject(check->done(), 0) != WAIT_OBJECT_0) {
        if (!check->help()) {
            WaitServing(check->done());
        } else if (pumpPace_.Due()) {
            progress_.PumpMessages();
            pumpPace_.Kept();
        }
    }
    if (!check->good()) cv::throw_compress(cv::compress_errc::unknown);

    progress_.StepResult(true);
    return result::proceed;
}

void CExtractionHandlers::WaitServing(HANDLE ready) {
    const auto period = static_cast<DWORD>(PumpPeriod.count());
    if (::MsgWaitForMultipleObjects(1, &ready, FALSE, period, QS_ALLINPUT) != WAIT_OBJECT_0) {
        progress_.PumpMessages();
        pumpPace_.Kept();
    }
}

result CExtractionHandlers::OnEntryBegin(const cv::archive_entry& entry) {
    CUninstallLog& log = context_.uninstallLog;
    const std::wstring& destination = entry.destination;
    bool copyBackup = false;
    switch (entry.kind) {
    case cv::program:
        programs_.programPath = destination;
        break;
    case cv::uninstaller:
        programs_.uninstallerPath = destination;
        break;
    case cv::user_data:
        copyBackup = true;
        if (context_.previousState != NoneInstalled && log.IsEarlierFile(destination)) {
            // A file the user deleted since stays deleted; there is nothing to grant on.
            if (::PathFileExistsW(destination.c_str())) {
                log.AddRights(destination);
                GrantUserData(destination);
            }
            return result::skip;
        }
        if (::PathFileExistsW(destination.c_str())) {
            // A user's file that no earlier installation recorded: keep it, and record it kept.
            log.AddKeptFile(destination, cv::user_data);
            log.AddRights(destination);
            GrantUserData(destination);
            return result::skip;
        }
        break;
    case cv::sample:
        if (context_.previousState == OlderVersion) return result::skip;
        if (IsUsersSample(log.IsEarlierFile(destination), cv::last_write_time(destination), log.earlierWritten)) {
            // The user's version stays as it is and unrecorded; the payload's is not written.
            progress_.Details(FormatLocalized(msg::KeepingOwnFile, cv::quote_spaces(destination)));
            progress_.StepResult(true);
            return result::skip;
        }
        break;
    case cv::temporary:
        tempFolder_.Add(destination);
        break;
    default:
        break;
    }

    const std::wstring text = FormatLocalized(msg::CopyingFile, cv::quote_spaces(destination));
    progress_.FileStatus(text);
    progress_.Details(text);
    // An earlier file that cannot be set aside fails here, on its own line, before it is touched.
    if (entry.kind != cv::temporary) {
        log.AddFile(destination, static_cast<std::int32_t>(entry.kind), copyBackup);
    }
    return result::proceed;
}

result CExtractionHandlers::OnEntryEnd(const cv::archive_entry& entry, HANDLE file) {
    if (entry.kind == cv::program) programs_.program = KeptAsChecked(file);
    if (entry.kind == cv::uninstaller) programs_.uninstaller = KeptAsChecked(file);
    if (entry.kind == cv::user_data) GrantUserData(entry.destination);
    if (entry.kind != cv::temporary) context_.uninstallLog.CompleteLast(true);
    progress_.StepResult(true);
    return result::proceed;
}

result CExtractionHandlers::OnProgress(std::uint64_t done, std::uint64_t total) {
    // A bar set to where it stands still costs a message.
    const int percent = ProgressPercent(done, total);
    if (percent != percent_) progress_.Percent(percent);
    percent_ = percent;
    return result::proceed;
}

result CExtractionHandlers::OnFinished(std::uint64_t, std::uint64_t) { return result::proceed; }

result CExtractionHandlers::OnError(const std::error_code& code, const std::wstring&) {
    CUninstallLog& log = context_.uninstallLog;
    if (log.pending) log.CompleteLast(false);
    progress_.StepResult(false);
    progress_.Status(FormatLocalized(msg::Failed, ExtractionErrorText(code)));
    return result::abort;
}
