// The installed uninstaller run as a user runs it: its question answered Yes, its progress
// window watched to the end, its last message answered OK, a picture taken of each.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace demo {

struct UninstallerWalk {
    std::wstring question;
    std::wstring status;                // the progress window's line above the bar
    std::vector<std::wstring> details;  // its details, one line per step
    std::wstring end;
    DWORD exitCode = 0;
};

// Saves a picture of window under name; the demo decides where.
using SavePicture = std::function<void(HWND window, const wchar_t* name)>;

// Runs uninstaller and waits for it and for the copy that removes its file and folders;
// throws std::runtime_error when a window does not come or the program does not end.
UninstallerWalk WalkThroughUninstaller(const std::wstring& uninstaller, const SavePicture& save);

}  // namespace demo
