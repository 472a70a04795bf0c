// Runs one program and prints its wall time, peak working set and peak private bytes, read from
// outside.
//
//   measure_process <program> [arguments...]
//
// The peaks are read while the program runs and once more after it ends: Wine answers zeros for
// a process that has ended, and the peak never falls, so the highest reading holds. Wine keeps
// no peak of the private bytes (it answers the current commit as the peak), so the highest
// sample of the current value counts too.
//
// Meanwhile a second thread sends WM_NULL to the program's first visible top-level window every
// few milliseconds and keeps the longest round trip: how long a user's click could have gone
// unanswered. A round trip that times out goes on counting until the window answers.
//
// Prints "measure: seconds=<s> peak_working_set=<bytes> peak_private_bytes=<bytes> exit=<code>
// longest_gap_ms=<ms> longest_gap_at=<s>" on the standard error (the gap -1 when the program
// showed no window; at: when the message that waited longest was sent, from the start); exit
// code 0 when the program ran and ended with 0.
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <thread>

#include "support/handles.h"
#include "tests/bench/seconds_now.h"

namespace {

constexpr DWORD SamplePeriod = 20;  // milliseconds
constexpr DWORD ProbePeriod = 5;    // milliseconds
// Long enough that a stalled window shows its whole stall in one round trip.
constexpr UINT ProbeTimeout = 5000;  // milliseconds

// The command line after our own program's name, exactly as it was given.
const wchar_t* ChildCommandLine() {
    const wchar_t* line = ::GetCommandLineW();
    const bool quoted = *line == L'"';
    if (quoted) ++line;
    while (*line && (quoted ? *line != L'"' : *line != L' ' && *line != L'\t')) ++line;
    if (quoted && *line) ++line;
    while (*line == L' ' || *line == L'\t') ++line;
    return line;
}

struct WindowSearch {
    DWORD process;
    HWND found;
};

BOOL CALLBACK FindVisibleWindow(HWND window, LPARAM search) {
    auto& wanted = *reinterpret_cast<WindowSearch*>(search);
    DWORD owner = 0;
    ::GetWindowThreadProcessId(window, &owner);
    if (owner != wanted.process || !::IsWindowVisible(window)) return TRUE;
    wanted.found = window;
    return FALSE;
}

HWND VisibleWindowOf(DWORD process) {
    WindowSearch search{process, nullptr};
    ::EnumWindows(FindVisibleWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

struct Gap {
    double seconds = -1;  // -1 when the process never showed a window
    double at = 0;        // when the message that waited longest was sent
};

// The longest time that a window of the process took to answer, until stop is set.
Gap LongestGap(DWORD process, const std::atomic<bool>& stop) {
    Gap longest;
    HWND window = nullptr;
    double asked = 0;
    bool waiting = false;
    for (; !stop; ::Sleep(ProbePeriod)) {
        if (!window && !(window = VisibleWindowOf(process))) continue;
        if (!waiting) asked = bench::SecondsNow();
        DWORD_PTR answer = 0;
        if (::SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, ProbeTimeout, &answer)) {
            if (bench::SecondsNow() - asked > longest.seconds) longest = {bench::SecondsNow() - asked, asked};
            waiting = false;
        } else if (::GetLastError() == ERROR_TIMEOUT && ::IsWindow(window)) {
            waiting = true;
        } else {
            window = nullptr;
            waiting = false;
        }
    }
    if (waiting && bench::SecondsNow() - asked > longest.seconds) longest = {bench::SecondsNow() - asked, asked};
    return longest;
}

}  // namespace

int wmain() {
    std::wstring command = ChildCommandLine();
    if (command.empty()) {
        std::fprintf(stderr, "usage: measure_process <program> [arguments...]\n");
        return 2;
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started = {};
    const double start = bench::SecondsNow();
    if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &started)) {
        std::fprintf(stderr, "measure: cannot start %ls (error %lu)\n", command.c_str(), ::GetLastError());
        return 2;
    }
    const cv::unique_handle process(started.hProcess), thread(started.hThread);
    std::atomic<bool> ended{false};
    Gap longestGap;
    std::thread prober([&] { longestGap = LongestGap(started.dwProcessId, ended); });
    SIZE_T peak = 0;
    SIZE_T peakPrivate = 0;
    bool known = false;
    const auto sample = [&] {
        PROCESS_MEMORY_COUNTERS_EX counters{};
        counters.cb = sizeof counters;
        if (!::GetProcessMemoryInfo(process.get(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                                    sizeof counters))
            return;
        known = true;
        peak = std::max(peak, counters.PeakWorkingSetSize);
        peakPrivate = std::max({peakPrivate, counters.PeakPagefileUsage, counters.PrivateUsage});
    };
    while (::WaitForSingleObject(process.get(), SamplePeriod) == WAIT_TIMEOUT) sample();
    const double seconds = bench::SecondsNow() - start;
    ended = true;
    prober.join();
    sample();
    DWORD exitCode = 0;
    ::GetExitCodeProcess(process.get(), &exitCode);
    std::fprintf(stderr,
                 "measure: seconds=%.3f peak_working_set=%lld peak_private_bytes=%lld exit=%ld longest_gap_ms=%.1f "
                 "longest_gap_at=%.3f\n",
                 seconds, known ? static_cast<long long>(peak) : -1LL, known ? static_cast<long long>(peakPrivate) : -1LL,
                 static_cast<long>(exitCode), longestGap.seconds < 0 ? -1.0 : longestGap.seconds * 1000,
                 longestGap.seconds < 0 ? 0.0 : longestGap.at - start);
    return exitCode == 0 ? 0 : 1;
}
