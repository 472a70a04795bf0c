// What the install sequence tells whoever shows its progress: the progress page, or a test.
#pragma once

#include <windows.h>

#include <string>

class InstallProgress {
public:
    // The status line under the details log.
    virtual void Status(const std::wstring& text) = 0;
    // The status line naming a file: its path shortened to fit the line.
    virtual void FileStatus(const std::wstring& text) = 0;
    // Text appended to the details log as given, line ends included.
    virtual void Details(const std::wstring& text) = 0;
    // A separator line across the details log.
    virtual void Separator() = 0;
    // Ends the current details line with the step's result.
    virtual void StepResult(bool succeeded) = 0;
    // While held, the texts of Details and StepResult may wait and reach the log together when
    // the hold ends: each append has the log lay its text out again. By default they never wait.
    virtual void HoldDetails(bool) {}
    // The progress bar, shown from the first call on.
    virtual void Percent(int percent) = 0;
    // Lets the window process its waiting messages between two steps.
    virtual void PumpMessages() = 0;
    // The window that owns what a step shows; null for none.
    virtual HWND OwnerWindow() const = 0;

protected:
    ~InstallProgress() = default;
};
