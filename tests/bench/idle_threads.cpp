// What one more thread costs in private bytes where the benchmark runs, for the install
// benchmark's memory figures: starts the given number of threads that only wait, holds them for
// a second, and ends.
//
//   idle_threads <count>
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <vector>

#include "support/handles.h"

namespace {

DWORD WINAPI Wait(void* release) {
    ::WaitForSingleObject(static_cast<HANDLE>(release), INFINITE);
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: idle_threads <count>\n");
        return 2;
    }
    const cv::unique_handle release(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    std::vector<cv::unique_handle> threads;
    for (long count = std::wcstol(argv[1], nullptr, 10); count > 0; --count) {
        // The installer's workers' stack reservation.
        threads.emplace_back(::CreateThread(nullptr, 256 * 1024, Wait, release.get(), STACK_SIZE_PARAM_IS_A_RESERVATION,
                                            nullptr));
        if (!threads.back()) return 1;
    }
    ::Sleep(1000);
    ::SetEvent(release.get());
    for (const cv::unique_handle& thread : threads) ::WaitForSingleObject(thread.get(), INFINITE);
    return 0;
}
