// The installed product's own registration run, started once at the end of an installation.
#include <windows.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <vector>

#include "app/mutex_released.h"
#include "engine/install_sequence.h"
#include "engine/registration_command.h"
#include "framework/wait_cursor.h"
#include "support/handles.h"

namespace {
// What the product answers when it registered itself.
constexpr DWORD RegisteredExitCode = static_cast<DWORD>(-10);
}

bool InstallSequence::LaunchProductRegistration() {
    const std::wstring& programPath = m_programs.programPath;
    std::wstring commandLine = RegistrationCommandLine(programPath, m_context.installedVersion);
    wchar_t folder[MAX_PATH] = {};
    if (programPath.size() < MAX_PATH) {
        programPath.copy(folder, programPath.size());
        ::PathRemoveFileSpecW(folder);
    }

    DWORD exitCode = 0;
    {
        // A second installer may start while the product runs; it must see the product, not us.
        const MutexReleased released(m_context.installerMutex);

        STARTUPINFOW startup = {};
        startup.cb = sizeof(startup);
        startup.dwFlags = STARTF_USESHOWWINDOW;
        startup.wShowWindow = SW_SHOWNOACTIVATE;
        PROCESS_INFORMATION process = {};
        std::vector<wchar_t> writable(commandLine.begin(), commandLine.end());
        writable.push_back(L'\0');
        const BOOL started = ::CreateProcessW(nullptr, writable.data(), nullptr, nullptr, FALSE, HIGH_PRIORITY_CLASS,
                                              nullptr, folder[0] ? folder : nullptr, &startup, &process);
        // Held since its check, so that the name started the very file that was written.
        m_programs.program.reset();
        if (!started) {
            m_context.uninstallLog.CompleteLast(false);
            return false;
        }
        const cv::unique_handle processHandle(process.hProcess);
        const cv::unique_handle threadHandle(process.hThread);
        // The window goes on answering while the product registers itself.
        for (;;) {
            const DWORD waited = ::MsgWaitForMultipleObjects(1, &process.hProcess, FALSE, INFINITE, QS_ALLINPUT);
            if (waited == WAIT_OBJECT_0) break;
            if (waited == WAIT_FAILED) {
                ::WaitForSingleObject(process.hProcess, INFINITE);
                break;
            }
            m_progress.PumpMessages();
        }
        if (!::GetExitCodeProcess(process.hProcess, &exitCode)) exitCode = 0;
    }

    const bool success = exitCode == RegisteredExitCode;
    m_context.uninstallLog.CompleteLast(success);
    if (success) {
        const CWaitCursor wait;
        ::SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_FLUSH, nullptr, nullptr);
    }
    return success;
}
