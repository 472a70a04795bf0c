// Programs that a test starts and watches: the real installer, helper processes.
#include "tests/common/child_process.h"

#include <stdexcept>

#include "release_identity.h"
#include "tests/common/test_environment.h"

namespace test {

std::wstring InstallerPath() {
    // Test programs live in tests/<area>/ of the build, the installer in app/.
    return ProgramFolder() + L"..\\..\\app\\" CV_INSTALLER_FILE_NAME;
}

// The program goes both as the application name and, quoted, as the first word of the command
// line, so a path with spaces reaches the child as one argument. With a token the child runs as
// that token's user, otherwise as this process's user.
ChildProcess::ChildProcess(const std::wstring& program, const std::wstring& arguments, HANDLE token) {
    std::wstring commandLine = L"\"" + program + L"\"";
    if (!arguments.empty()) commandLine += L" " + arguments;
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION started = {};
    const BOOL created =
        token ? ::CreateProcessAsUserW(token, program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                       nullptr, &startup, &started)
              : ::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                 &startup, &started);
    if (!created) throw std::runtime_error("the program could not be started");
    // The thread handle is not needed, so the scoped holder closes it on return. The process
    // handle stays open in process_, so Running, Wait and ExitCode work even after the child ends.
    const cv::unique_handle thread(started.hThread);
    process_.reset(started.hProcess);
    id_ = started.dwProcessId;
    threadId_ = started.dwThreadId;
}

// Exit code 255 marks a child that the test left running. The wait gives it time to end before
// process_ closes the handle.
ChildProcess::~ChildProcess() {
    if (Running()) {
        ::TerminateProcess(process_.get(), 255);
        ::WaitForSingleObject(process_.get(), 5000);
    }
}

bool ChildProcess::Running() const { return ::WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT; }

bool ChildProcess::Wait(DWORD timeoutMs) const { return ::WaitForSingleObject(process_.get(), timeoutMs) == WAIT_OBJECT_0; }

DWORD ChildProcess::ExitCode() const {
    // The system also reports STILL_ACTIVE for a running child, so callers check Running or Wait
    // first.
    DWORD code = STILL_ACTIVE;
    ::GetExitCodeProcess(process_.get(), &code);
    return code;
}

}  // namespace test
