// The product's registration runs, started and waited for.
#include "records/product_unregistration.h"

#include <shlobj.h>

#include "support/handles.h"

namespace {

constexpr DWORD RunTimeoutMs = 120000;

DWORD RunProduct(const std::wstring& program, const wchar_t* switches, DWORD& exitCode) {
    std::wstring commandLine = L"\"" + program + L"\" " + switches;
    const std::wstring folder = program.substr(0, program.find_last_of(L'\\'));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNOACTIVATE;
    PROCESS_INFORMATION created{};
    if (!::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                          &startup, &created)) {
        return ::GetLastError();
    }
    const cv::unique_handle process(created.hProcess);
    const cv::unique_handle thread(created.hThread);
    if (::WaitForSingleObject(process.get(), RunTimeoutMs) != WAIT_OBJECT_0) return ERROR_TIMEOUT;
    exitCode = 0;
    ::GetExitCodeProcess(process.get(), &exitCode);
    ::SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_FLUSH, nullptr, nullptr);
    return ERROR_SUCCESS;
}

}  // namespace

DWORD RunProductUnregistration(const std::wstring& program, DWORD& exitCode) {
    return RunProduct(program, L"/Unregister /Background", exitCode);
}

DWORD RunProductRegistration(const std::wstring& program, DWORD& exitCode) {
    return RunProduct(program, L"/Register /Background", exitCode);
}
