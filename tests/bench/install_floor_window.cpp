// The floor of the installer's design as a window program, for the install benchmark: a window
// with a progress bar stands before the work starts, and between the steps of both passes, and
// while it waits for its other threads, it processes its messages at the installer's pace; the
// bar follows the writing pass. Otherwise
// it does what the console floor does, and nothing else.
//
//   install_floor_window <folder>
//
// Exit code 0 when every file was written and its CRC-32 matched, 1 when not, 2 for a bad
// command line or a window that cannot be shown.
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <boost/filesystem/operations.hpp>

#include <exception>
#include <memory>

#include "engine/extraction_handlers.h"
#include "engine/failure_text.h"
#include "engine/pace.h"
#include "engine/pump_messages.h"
#include "tests/bench/floor_work.h"
#include "tests/common/plain_frame.h"

namespace {

test::unique_window CreateBar(HWND frame, HINSTANCE instance) {
    const INITCOMMONCONTROLSEX classes = {sizeof(classes), ICC_PROGRESS_CLASS};
    ::InitCommonControlsEx(&classes);
    return test::unique_window(::CreateWindowExW(0, PROGRESS_CLASSW, nullptr, WS_CHILD | WS_VISIBLE | PBS_SMOOTH, 20,
                                                 300, 500, 20, frame, nullptr, instance, nullptr));
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    int count = 0;
    const std::unique_ptr<wchar_t*, decltype(&::LocalFree)> arguments(::CommandLineToArgvW(::GetCommandLineW(), &count),
                                                                       &::LocalFree);
    if (!arguments || count != 2) return 2;
    const test::unique_window frame = test::CreatePlainFrame(L"CvFloorWindow", L"Install floor");
    const test::unique_window bar = frame ? CreateBar(frame.get(), instance) : test::unique_window();
    if (!bar) return 2;
    ::UpdateWindow(frame.get());
    PumpMessages();

    Pace pump(CExtractionHandlers::PumpPeriod);
    int percent = -1;
    const auto step = [&](bool writing, std::uint64_t done, std::uint64_t total) {
        const int now = writing && total != 0 ? ProgressPercent(done, total) : 0;
        // A bar set to where it stands still costs a message.
        if (now != percent) ::SendMessageW(bar.get(), PBM_SETPOS, static_cast<WPARAM>(now), 0);
        percent = now;
        if (!pump.Due()) return;
        PumpMessages();
        pump.Kept();
    };
    // As the installer waits for its other threads: serving the window meanwhile.
    const auto wait = [&](HANDLE ready) {
        const auto period = static_cast<DWORD>(CExtractionHandlers::PumpPeriod.count());
        if (::MsgWaitForMultipleObjects(1, &ready, FALSE, period, QS_ALLINPUT) == WAIT_OBJECT_0) return;
        PumpMessages();
        pump.Kept();
    };
    try {
        bench::InstallFloor(boost::filesystem::absolute(arguments.get()[1]), step, wait);
        return 0;
    } catch (const std::exception&) {
        return 1;
    }
}
