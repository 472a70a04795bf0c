// The DirectX runtime's own setup library, loaded from the installation's temporary folder.
#include "engine/directx_setup.h"

#include <cwchar>

#include "engine/pump_messages.h"
#include "support/held_library.h"
#include "support/library_function.h"

namespace {

using GetVersionFunction = INT(WINAPI*)(DWORD* version, DWORD* revision);
using Callback = DWORD(WINAPI*)(DWORD reason, DWORD messageType, char* message, char* name, void* info);
using SetCallbackFunction = INT(WINAPI*)(Callback callback);
using SetupFunction = INT(WINAPI*)(HWND owner, LPWSTR rootPath, DWORD flags);

constexpr DWORD ProgressReason = 18;

// Keeps the wizard painting; every question of the setup is answered OK without a window.
DWORD WINAPI SetupCallback(DWORD reason, DWORD, char*, char*, void*) {
    if (reason == ProgressReason) PumpMessages();
    return IDOK;
}

}  // namespace

DirectXSetup::DirectXSetup(const cv::held_folder& held) : folder(held.place()) {
    // The library's full path is the folder, a backslash and the ten characters of its name, so a
    // folder of 249 characters gives 260, which reaches MAX_PATH: nothing is loaded and usable()
    // stays false.
    if (folder.size() + 1 + std::wcslen(L"DSetup.dll") >= MAX_PATH) return;
    cv::unique_module library = cv::load_held_library(held, L"DSetup.dll");
    if (!library) return;
    const auto getVersion = cv::library_function<GetVersionFunction>(library.get(), "DirectXSetupGetVersion");
    DWORD version = 0;
    DWORD revision = 0;
    // The call must succeed, and version and revision must each reach their own minimum; otherwise
    // module stays empty and the library loaded here goes out of scope.
    if (getVersion && getVersion(&version, &revision) && version >= MinimumVersion &&
        revision >= MinimumRevision) {
        module = std::move(library);
    }
}

bool DirectXSetup::Run(HWND ownerWindow) {
    if (!module) return false;
    const auto setCallback = cv::library_function<SetCallbackFunction>(module.get(), "DirectXSetupSetCallback");
    const auto setup = cv::library_function<SetupFunction>(module.get(), "DirectXSetupW");
    if (!setCallback || !setup) return false;
    // Set before the setup starts, so that its callbacks reach SetupCallback.
    setCallback(&SetupCallback);
    // A copy, because the setup takes a writable string and folder is not handed to it.
    std::wstring root = folder;
    const INT result = setup(ownerWindow, root.data(), SetupFlags);
    return result == 0 || result == 1;
}
