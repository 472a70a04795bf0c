// Runs the install host with its output on a pipe.
#include "tests/e2e/host_run.h"

#include <knownfolders.h>

#include <stdexcept>

#include "support/handles.h"
#include "support/paths.h"
#include "tests/common/child_process.h"
#include "tests/common/test_environment.h"
#include "tests/common/utf8_text.h"

namespace e2e {

namespace {

// Quotes only on a space or tab: a folder path containing a space gets quotes, while a single
// token such as /language stays bare.
std::wstring Quote(const std::wstring& argument) {
    return argument.find_first_of(L" \t") == std::wstring::npos ? argument : L"\"" + argument + L"\"";
}

// Needs more than three hyphens, so "----" counts as a separator and "---" does not.
bool AllHyphens(const std::wstring& line) {
    return line.size() > 3 && line.find_first_not_of(L'-') == std::wstring::npos;
}

}  // namespace

// Called before a snapshot so that Wine's first-use writes happen before the picture is taken.
// Each step is done only for its side effects.
void StartDisplay() {
    // Wine writes the profiles folder's value the first time a program asks for that folder.
    cv::known_folder(FOLDERID_UserProfiles);
    const HWND window = ::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    if (window) ::DestroyWindow(window);
    // Waits for the host's /usage run to end, so whatever that run writes lands before the
    // caller's snapshot.
    const test::ChildProcess host(test::FixturePath(L"install_host.exe"), L"/usage");
    host.Wait();
}

// Splits at LF and strips trailing CRs. Text ending in a newline gives no empty last line, and
// "a\r\n\nb" gives "a", "", "b". Empty text gives no lines.
std::vector<std::wstring> Lines(const std::wstring& text) {
    std::vector<std::wstring> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos) end = text.size();
        std::wstring line = text.substr(start, end - start);
        while (!line.empty() && line.back() == L'\r') line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// Looks only at the last line: "x\nstatus: done\n" gives "done". Anything else gives the
// placeholder text.
std::wstring HostResult::Status() const {
    const std::vector<std::wstring> lines = Lines(output);
    const std::wstring prefix = L"status: ";
    if (lines.empty() || lines.back().compare(0, prefix.size(), prefix) != 0) return L"<no status line>";
    return lines.back().substr(prefix.size());
}

// Drops a trailing status line. Then each hyphen separator clears what came before it, so only the
// lines after the last separator remain.
std::vector<std::wstring> HostResult::Steps() const {
    std::vector<std::wstring> lines = Lines(output);
    if (!lines.empty() && lines.back().rfind(L"status: ", 0) == 0) lines.pop_back();
    std::vector<std::wstring> steps;
    for (const std::wstring& line : lines) {
        if (AllHyphens(line)) steps.clear();
        else steps.push_back(line);
    }
    return steps;
}

HostResult RunHost(const std::vector<std::wstring>& arguments, const HostLaunch& launch) {
    // Both pipe ends are made inheritable, then the read end is excluded so the child inherits
    // only the write end.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    cv::unique_handle readEnd;
    cv::unique_handle writeEnd;
    {
        HANDLE read = nullptr;
        HANDLE write = nullptr;
        if (!::CreatePipe(&read, &write, &inherit, 0)) throw std::runtime_error("no pipe for the host's output");
        readEnd.reset(read);
        writeEnd.reset(write);
    }
    ::SetHandleInformation(readEnd.get(), HANDLE_FLAG_INHERIT, 0);

    const std::wstring program = launch.program.empty() ? test::FixturePath(L"install_host.exe") : launch.program;
    cv::unique_handle held;
    cv::unique_handle go;
    if (launch.whileHeld) {
        held.reset(::CreateEventW(nullptr, TRUE, FALSE, L"e2e_host_held"));
        go.reset(::CreateEventW(nullptr, TRUE, FALSE, L"e2e_host_go"));
        if (!held || !go) throw std::runtime_error("no events to hold the host");
    }
    std::wstring commandLine = L"\"" + program + L"\"";
    for (const std::wstring& argument : arguments) commandLine += L" " + Quote(argument);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd.get();
    startup.hStdError = writeEnd.get();
    startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION started = {};
    // Suspended only when a beforeStart action must run before any of the host's code.
    const DWORD creation = launch.beforeStart ? CREATE_SUSPENDED : 0;
    if (!::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, creation, nullptr, nullptr,
                          &startup, &started))
        throw std::runtime_error("the install host could not be started");
    const cv::unique_handle process(started.hProcess);
    const cv::unique_handle thread(started.hThread);
    // Closes this process's copy of the write end, so only the child, and what it passes the
    // handle on to, can still write.
    writeEnd.reset();
    // A host that the test's action leaves waiting is not left behind.
    const auto act = [&process](const std::function<void()>& action) {
        try {
            action();
        } catch (...) {
            ::TerminateProcess(process.get(), 255);
            throw;
        }
    };
    if (launch.beforeStart) {
        act(launch.beforeStart);
        ::ResumeThread(thread.get());
    }

    // Not read to the end of the pipe: a process that Wine starts on the host's behalf (its
    // desktop window) may inherit the write end and keep it open.
    std::string bytes;
    // Reads only as many bytes as PeekNamedPipe reports, so ReadFile never blocks on a pipe whose
    // write end stays open elsewhere.
    const auto drain = [&] {
        DWORD available = 0;
        while (::PeekNamedPipe(readEnd.get(), nullptr, 0, nullptr, &available, nullptr) && available != 0) {
            std::string block(available, '\0');
            DWORD read = 0;
            if (!::ReadFile(readEnd.get(), block.data(), available, &read, nullptr) || read == 0) return;
            bytes.append(block.data(), read);
        }
    };
    HostResult result;
    const DWORD startedAt = ::GetTickCount();
    // 300000 ms is the five-minute limit.
    const DWORD deadline = startedAt + 300000;
    // With endAfter set, polling every 5 ms lets the process be ended close to the requested time
    // instead of up to 50 ms late.
    while (::WaitForSingleObject(process.get(), launch.endAfter ? 5 : 50) == WAIT_TIMEOUT) {
        drain();
        // Repeated on each poll until the wait sees the end, giving exit code 9.
        if (launch.endAfter && ::GetTickCount() - startedAt >= *launch.endAfter) ::TerminateProcess(process.get(), 9);
        // The host signals the held event. The action runs, then go releases the host, and
        // resetting held makes the action run only once.
        if (held && ::WaitForSingleObject(held.get(), 0) == WAIT_OBJECT_0) {
            act(launch.whileHeld);
            ::SetEvent(go.get());
            held.reset();
        }
        // The signed difference survives tick-count wraparound: a deadline just past zero while
        // now is near 0xFFFFFFFF gives a negative value, so the deadline is not yet passed.
        if (static_cast<LONG>(::GetTickCount() - deadline) > 0) {
            ::TerminateProcess(process.get(), 255);
            throw std::runtime_error("the install host did not end");
        }
    }
    // A last drain after the exit picks up output written just before the end.
    drain();
    ::GetExitCodeProcess(process.get(), &result.exitCode);
    result.output = test::FromUtf8(bytes);
    return result;
}

}  // namespace e2e
