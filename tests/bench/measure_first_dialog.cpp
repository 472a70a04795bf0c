// Times a GUI program from its start until its first dialog stands with its page shown, then
// leaves it as a user does (close, and Yes to a confirmation).
//
//   measure_first_dialog <program>
//
// Prints "first_dialog: seconds=<s>" on the standard error; exit code 0 when the dialog came.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/handles.h"

namespace {

constexpr DWORD PollPeriod = 2;  // milliseconds
constexpr DWORD Timeout = 60000;

bool IsDialog(HWND window) {
    wchar_t name[16] = {};
    ::GetClassNameW(window, name, 16);
    return std::wstring(name) == L"#32770";
}

BOOL CALLBACK Collect(HWND window, LPARAM found) {
    if (IsDialog(window) && ::IsWindowVisible(window)) reinterpret_cast<std::vector<HWND>*>(found)->push_back(window);
    return TRUE;
}

std::vector<HWND> VisibleDialogs(DWORD thread) {
    std::vector<HWND> dialogs;
    ::EnumThreadWindows(thread, Collect, reinterpret_cast<LPARAM>(&dialogs));
    return dialogs;
}

// A dialog without pages stands when it is visible; one with pages when one of them is.
bool Stands(HWND dialog) {
    bool pages = false;
    for (HWND child = ::GetWindow(dialog, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        if (!IsDialog(child)) continue;
        if (::IsWindowVisible(child)) return true;
        pages = true;
    }
    return !pages;
}

// A message box: a dialog with the static text control 0xFFFF.
bool IsMessageBox(HWND dialog) { return ::GetDlgItem(dialog, 0xFFFF) != nullptr; }

void Leave(HANDLE process, DWORD thread) {
    for (int attempt = 0; attempt < 200 && ::WaitForSingleObject(process, 50) == WAIT_TIMEOUT; ++attempt) {
        for (HWND dialog : VisibleDialogs(thread)) {
            if (IsMessageBox(dialog)) ::PostMessageW(dialog, WM_COMMAND, IDYES, 0);
            else if (attempt % 20 == 0) ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        }
    }
    if (::WaitForSingleObject(process, 0) == WAIT_TIMEOUT) ::TerminateProcess(process, 255);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: measure_first_dialog <program>\n");
        return 2;
    }
    std::wstring commandLine = L"\"" + std::wstring(argv[1]) + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION started = {};
    LARGE_INTEGER frequency{}, start{}, now{};
    ::QueryPerformanceFrequency(&frequency);
    ::QueryPerformanceCounter(&start);
    if (!::CreateProcessW(argv[1], commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started)) {
        std::fprintf(stderr, "first_dialog: the program could not be started\n");
        return 1;
    }
    const cv::unique_handle process(started.hProcess);
    const cv::unique_handle thread(started.hThread);
    bool stood = false;
    for (DWORD waited = 0; !stood && waited < Timeout; waited += PollPeriod) {
        for (HWND dialog : VisibleDialogs(started.dwThreadId)) stood = stood || (!IsMessageBox(dialog) && Stands(dialog));
        if (!stood) ::Sleep(PollPeriod);
    }
    ::QueryPerformanceCounter(&now);
    const double seconds = static_cast<double>(now.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
    Leave(process.get(), started.dwThreadId);
    if (!stood) {
        std::fprintf(stderr, "first_dialog: no dialog within %lu ms\n", Timeout);
        return 1;
    }
    std::fprintf(stderr, "first_dialog: seconds=%.3f\n", seconds);
    return 0;
}
