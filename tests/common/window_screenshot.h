// Saves the client area of a window as a PNG file, for looking at a dialog's layout.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace test {

// Saves the window's client area, children included, once it has painted; false on failure.
bool SaveWindowPng(HWND window, const std::wstring& path);

// The client area's pixels as the screen shows them now, without asking the window to repaint:
// what a user sees.
struct ClientPixels {
    int width = 0;
    int height = 0;
    std::vector<COLORREF> pixels;  // rows from the top

    // The share of the pixels inside area (client coordinates) that are not white.
    double NonWhiteShare(const RECT& area) const;
};

// Empty (0 by 0) on failure.
ClientPixels CaptureClient(HWND window);

}  // namespace test
