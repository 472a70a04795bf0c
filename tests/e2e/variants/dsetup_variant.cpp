// A DirectX setup library that reports the revision and the setup result it was built with.
// When the environment names a report file (E2E_DSETUP_REPORT), the setup writes there where
// it was loaded from: its own path, its folder's access list, the names in its folder and the
// staged "cv*.tmp" files directly in the temporary folder.
#include <windows.h>
#include <sddl.h>

#include <string>

#include "demo/dsetup/dsetup.h"

namespace {

std::wstring Names(const std::wstring& pattern) {
    std::wstring names;
    WIN32_FIND_DATAW found;
    const HANDLE search = ::FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..") names += L" " + name;
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    return names;
}

std::wstring AccessList(const std::wstring& folder) {
    // The first call, with no buffer, only reports the size of the descriptor. If that size is
    // zero, or the second call fails to fill the buffer, the result is "?".
    DWORD needed = 0;
    ::GetFileSecurityW(folder.c_str(), DACL_SECURITY_INFORMATION, nullptr, 0, &needed);
    std::string descriptor(needed, '\0');
    if (!needed || !::GetFileSecurityW(folder.c_str(), DACL_SECURITY_INFORMATION, descriptor.data(), needed, &needed))
        return L"?";
    wchar_t* text = nullptr;
    // Only the access list is turned into SDDL text. The system allocates that text, and LocalFree
    // releases it after it is copied.
    if (!::ConvertSecurityDescriptorToStringSecurityDescriptorW(descriptor.data(), SDDL_REVISION_1,
                                                               DACL_SECURITY_INFORMATION, &text, nullptr))
        return L"?";
    const std::wstring result = text;
    ::LocalFree(text);
    return result;
}

void Report() {
    wchar_t reportPath[MAX_PATH] = {};
    const DWORD length = ::GetEnvironmentVariableW(L"E2E_DSETUP_REPORT", reportPath, MAX_PATH);
    // Returns without a report when the variable is unset or empty, or when its value does not
    // fit, since the call then returns the size it needs, which is at least MAX_PATH.
    if (length == 0 || length >= MAX_PATH) return;
    HMODULE self = nullptr;
    ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         reinterpret_cast<LPCWSTR>(&Report), &self);
    wchar_t modulePath[MAX_PATH] = {};
    ::GetModuleFileNameW(self, modulePath, MAX_PATH);
    const std::wstring module = modulePath;
    const std::wstring folder = module.substr(0, module.rfind(L'\\'));
    wchar_t temp[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, temp);
    // The U+FEFF mark makes the report readable as UTF-16 text. It has four lines, each starting
    // with its label.
    const std::wstring text = L"\xFEFF" L"module " + module + L"\nacl " + AccessList(folder) + L"\nfolder" +
                              Names(folder + L"\\*") + L"\ntemp" + Names(std::wstring(temp) + L"cv*.tmp") + L"\n";
    // Each run replaces any earlier report.
    const HANDLE file = ::CreateFileW(reportPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    ::WriteFile(file, text.data(), static_cast<DWORD>(text.size() * sizeof(wchar_t)), &written, nullptr);
    ::CloseHandle(file);
}

}  // namespace

extern "C" __declspec(dllexport) INT WINAPI DirectXSetupGetVersion(DWORD* version, DWORD* revision) {
    // Null pointers are skipped, and the call returns 1 in every case.
    if (version) *version = 0x40009;
    if (revision) *revision = CV_RUNTIME_REVISION;
    return 1;
}

// The callback is ignored.
extern "C" __declspec(dllexport) INT WINAPI DirectXSetupSetCallback(DSETUP_CALLBACK) { return 0; }

extern "C" __declspec(dllexport) INT WINAPI DirectXSetupW(HWND, LPWSTR, DWORD) {
    Report();
    return CV_SETUP_RESULT;
}
