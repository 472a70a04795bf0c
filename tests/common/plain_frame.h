// A plain top-level window for the test programs that do their work in a window of their own,
// where the wizard frame would stand.
#pragma once

#include <windows.h>

#include "support/unique_any.h"

namespace test {

inline void DestroyWindowNow(HWND window) noexcept { ::DestroyWindow(window); }
using unique_window = cv::unique_null<HWND, &DestroyWindowNow>;

// A visible 560 by 420 window of the class className, registered on first use, titled title;
// empty when it cannot be made.
inline unique_window CreatePlainFrame(const wchar_t* className, const wchar_t* title) {
    WNDCLASSW frameClass = {};
    frameClass.lpfnWndProc = ::DefWindowProcW;
    frameClass.hInstance = ::GetModuleHandleW(nullptr);
    frameClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    frameClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    frameClass.lpszClassName = className;
    ::RegisterClassW(&frameClass);
    return unique_window(::CreateWindowExW(0, className, title, WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, 40, 40, 560,
                                           420, nullptr, nullptr, frameClass.hInstance, nullptr));
}

}  // namespace test
