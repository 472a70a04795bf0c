// The whole text of a window or control, of this process or another.
#pragma once

#include <windows.h>

#include <string>

namespace test {

// WM_GETTEXT crosses to the window's thread and waits for it; only the messages themselves
// reach a window of another process, so the length is asked first.
inline std::wstring WindowText(HWND window) {
    std::wstring text(static_cast<size_t>(::SendMessageW(window, WM_GETTEXTLENGTH, 0, 0)) + 1, L'\0');
    text.resize(static_cast<size_t>(
        ::SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()))));
    return text;
}

}  // namespace test
