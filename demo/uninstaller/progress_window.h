// The small window that shows the removal: a status line, a progress bar and the details.
#pragma once

#include <windows.h>

#include <string>

class CProgressWindow {
public:
    // Shows the window with title and status; total is the number of steps.
    CProgressWindow(const std::wstring& title, const std::wstring& status, int total);
    ~CProgressWindow();
    CProgressWindow(const CProgressWindow&) = delete;
    CProgressWindow& operator=(const CProgressWindow&) = delete;

    // Adds text to the details; a line ends where the caller puts CR LF.
    void AppendDetails(const std::wstring& text);
    // Moves the bar one step on and lets the window paint.
    void Step();
    HWND window() const { return window_; }

private:
    HWND window_ = nullptr;
};
