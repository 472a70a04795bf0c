// The install sequence: the one operation that changes the machine, from the payload to the
// committed record, reported through its progress interface.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/install_context.h"
#include "engine/extraction_handlers.h"
#include "engine/install_progress.h"
#include "engine/payload.h"
#include "support/handles.h"
#include "support/held_folder.h"

// Where the sequence reads the payload from; empty: the executable's payload resource.
using PayloadSource = std::function<cv::payload()>;

class InstallSequence {
public:
    InstallSequence(InstallContext& context, InstallProgress& progress, PayloadSource payloadSource = {});

    // The whole installation; true when it succeeded. Every other exit, an exception included,
    // leaves the machine as it found it.
    bool Run();

private:
    // The steps in their order; may throw, and every throw after the extraction started
    // rolls back.
    bool Install();
    cv::payload OpenPayload() const;
    // Message 1121 with the failed call's code and name, for a run that cannot start; false.
    bool PreparationFailed(DWORD error, const wchar_t* call);
    // Shows why the run stops in the status line and the details log; false.
    bool Stopped(const std::wstring& text);
    // Makes the installation folder where no system folder protects it, with the rights Program
    // Files gives, or judges the one that stands there; held holds it until the run ends. False,
    // reported, for a folder that other users can change.
    bool HoldInstallFolder(cv::unique_file& held);
    // The steps after the extraction; each reports its own result and never stops the run.
    void ShortcutStep();
    void DirectXRuntimeStep(const cv::held_folder& tempFolder);
    // The product's Uninstall entry; true when its name and removal command were written.
    bool WriteUninstallKey();
    // The program's path under the maker's key; true when it was written.
    bool WriteProductPath();
    // The product's own registration run; true when it ended with its success code.
    bool LaunchProductRegistration();

    InstallContext& m_context;
    InstallProgress& m_progress;
    PayloadSource m_payloadSource;
    ExtractedPrograms m_programs;
};
