// The installer's application object: start-up's checks and the install context it owns.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "app/install_context.h"
#include "app/language.h"
#include "framework/win_app.h"

// Set by the static phase when the processor has what the product needs.
extern bool processorSupported;

// The application object owns the install context for the whole process.
class CInstallApp : public CWinApp, public InstallContext {
public:
    CInstallApp();
    ~CInstallApp() override;

    // The whole initialization phase; always false, so the framework runs no loop of its own.
    BOOL InitInstance() override;

    // previousState; versionText receives installedVersionText for an older or newer program.
    PreviousInstall GetPreviousState(std::wstring* versionText = nullptr) const;

    // Classifies the program recorded by an earlier installation (empty: none) and loads its
    // log; fills previousState, installedVersionText, installedVersion and, from the log,
    // installFolder when it is the program's folder and startMenuFolder when it is a program
    // group of the Start menu.
    void DetectEarlierInstallation(const std::wstring& programPath);
    // Fills installFolder and startMenuFolder where they are still empty.
    void SetDefaultFolders();
    // Names the application by the installer title with the product, in the current language.
    void UpdateAppName() { SetAppName(InstallerTitle(true)); }
    // Starts checking the payload in the background, while the user reads the wizard's pages.
    void StartPayloadCheck();

private:
    bool RunStartupChecks();
    // Undoes what an installation that ended before its end left, and tells the user.
    void RecoverInterruptedRun();
    // The wizard frame, modally; it ends when the user leaves it.
    void RunWizard();
};

// The process's application object.
CInstallApp& InstallApp();
