// The uninstaller's own end, handed to a copy of itself in the temporary folder.
#include "demo/uninstaller/self_removal.h"

#include <cstdint>
#include <stdexcept>

#include "support/handles.h"

namespace {

// How long the copy waits for the original, and for the file system to let its file go.
constexpr DWORD OriginalEndTimeoutMs = 60000;
constexpr int DeleteAttempts = 50;
constexpr DWORD DeleteRetryMs = 100;

std::wstring Quoted(const std::wstring& text) { return L"\"" + text + L"\""; }

void LeaveForRestart(const std::wstring& program, const std::vector<std::wstring>& folders) {
    ::SetFileAttributesW(program.c_str(), FILE_ATTRIBUTE_NORMAL);
    ::MoveFileExW(program.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
    for (const std::wstring& folder : folders) ::MoveFileExW(folder.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
}

bool StartCopy(const std::wstring& program, const std::vector<std::wstring>& folders) {
    wchar_t temp[MAX_PATH] = {};
    wchar_t copy[MAX_PATH] = {};
    if (!::GetTempPathW(MAX_PATH, temp) || !::GetTempFileNameW(temp, L"cv", 0, copy)) return false;
    if (!::CopyFileW(program.c_str(), copy, FALSE)) {
        ::DeleteFileW(copy);
        return false;
    }
    ::SetFileAttributesW(copy, FILE_ATTRIBUTE_NORMAL);
    // The copy inherits this handle; the system deletes the file when the copy's end closes it.
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    const cv::unique_file ownFile(::CreateFileW(copy, DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                                &inherited, OPEN_EXISTING, FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    if (!ownFile) {
        ::DeleteFileW(copy);
        return false;
    }
    HANDLE self = nullptr;
    if (!::DuplicateHandle(::GetCurrentProcess(), ::GetCurrentProcess(), ::GetCurrentProcess(), &self, SYNCHRONIZE,
                           TRUE, 0)) {
        return false;
    }
    const cv::unique_handle original(self);
    std::wstring commandLine = Quoted(copy) + L" " + FinishSwitch + L" " +
                               std::to_wstring(reinterpret_cast<std::uintptr_t>(self)) + L" " + Quoted(program);
    for (const std::wstring& folder : folders) commandLine += L" " + Quoted(folder);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION created{};
    if (!::CreateProcessW(copy, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, temp, &startup, &created)) {
        return false;
    }
    ::CloseHandle(created.hThread);
    ::CloseHandle(created.hProcess);
    return true;
}

bool DeleteWhenFree(const std::wstring& path) {
    ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    for (int attempt = 0; attempt < DeleteAttempts; ++attempt) {
        if (::DeleteFileW(path.c_str()) || ::GetLastError() == ERROR_FILE_NOT_FOUND) return true;
        ::Sleep(DeleteRetryMs);
    }
    return false;
}

}  // namespace

bool HandOverSelfRemoval(const std::wstring& program, const std::vector<std::wstring>& folders) {
    // Nothing of this process may keep a folder of the installation in use.
    wchar_t temp[MAX_PATH] = {};
    if (::GetTempPathW(MAX_PATH, temp)) ::SetCurrentDirectoryW(temp);
    if (StartCopy(program, folders)) return true;
    LeaveForRestart(program, folders);
    return false;
}

int FinishSelfRemoval(const std::vector<std::wstring>& arguments) {
    if (arguments.size() < 2) return 1;
    std::uintptr_t handle = 0;
    try {
        handle = static_cast<std::uintptr_t>(std::stoull(arguments[0]));
    } catch (const std::logic_error&) {
        return 1;
    }
    const cv::unique_handle original(reinterpret_cast<HANDLE>(handle));
    ::WaitForSingleObject(original.get(), OriginalEndTimeoutMs);
    bool complete = DeleteWhenFree(arguments[1]);
    for (std::size_t i = 2; i < arguments.size(); ++i) {
        if (!::RemoveDirectoryW(arguments[i].c_str()) && ::GetLastError() != ERROR_FILE_NOT_FOUND) complete = false;
    }
    return complete ? 0 : 1;
}
