// The installation's DirectX step: the runtime set up silently when an earlier installation
// has not done it already.
#include <algorithm>

#include "app/language.h"
#include "app/message_ids.h"
#include "engine/directx_setup.h"
#include "engine/install_sequence.h"

void InstallSequence::DirectXRuntimeStep(const cv::held_folder& tempFolder) {
    CUninstallLog& log = m_context.uninstallLog;
    DirectXSetup setup(tempFolder);
    if (!setup.usable()) return;
    // When the same version is installed again, the step always runs. Otherwise, an earlier log
    // entry for the runtime with its flag set means the runtime was already set up, and nothing is
    // logged or shown.
    if (m_context.previousState != SameVersion) {
        const auto& earlier = log.earlierEntries;
        const bool done = std::any_of(earlier.begin(), earlier.end(), [](const UninstallLogEntry& entry) {
            return entry.kind == EntryKind::DirectXRuntime && entry.flag;
        });
        if (done) return;
    }

    // Recorded before the setup runs, so that CompleteLast closes this very entry with the setup's
    // result.
    log.AddDirectXRuntime();
    const std::wstring text = LoadLocalizedString(msg::DirectXUpdate);
    m_progress.Status(text);
    m_progress.Details(text);
    const bool ok = setup.Run(m_progress.OwnerWindow());
    log.CompleteLast(ok, text);
    m_progress.StepResult(ok);
}
