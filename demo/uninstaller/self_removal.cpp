// The uninstaller's own end, handed to a copy of itself in a private temporary folder.
#include "demo/uninstaller/self_removal.h"

#include <shlwapi.h>

#include <cstdint>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "support/handles.h"
#include "support/image_file.h"
#include "support/paths.h"
#include "support/private_folder.h"
#include "support/unlinked_delete.h"

namespace {

// How long the copy waits for the file system to let the original's file go.
constexpr int DeleteAttempts = 50;
constexpr DWORD DeleteRetryMs = 100;

std::wstring Quoted(const std::wstring& text) { return L"\"" + text + L"\""; }

std::wstring HandleText(HANDLE handle) { return std::to_wstring(reinterpret_cast<std::uintptr_t>(handle)); }

HANDLE HandleOf(const std::wstring& text) {
    try {
        return reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(std::stoull(text)));
    } catch (const std::logic_error&) {
        return nullptr;
    }
}

// Renames the file of the handle to path (a full path), through the handle.
void MoveByHandle(HANDLE file, const std::wstring& path) {
    const std::wstring name = L"\\??\\" + path;
    std::vector<BYTE> buffer(sizeof(FILE_RENAME_INFO) + name.size() * sizeof(wchar_t));
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    rename->ReplaceIfExists = FALSE;
    rename->RootDirectory = nullptr;
    rename->FileNameLength = static_cast<DWORD>(name.size() * sizeof(wchar_t));
    name.copy(rename->FileName, name.size());
    ::SetFileInformationByHandle(file, FileRenameInfo, rename, static_cast<DWORD>(buffer.size()));
}

std::wstring FolderOf(const std::wstring& path) { return path.substr(0, path.find_last_of(L'\\')); }

void LeaveForRestart(const std::wstring& program, const std::vector<std::wstring>& folders) {
    ::SetFileAttributesW(program.c_str(), FILE_ATTRIBUTE_NORMAL);
    ::MoveFileExW(program.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
    for (const std::wstring& folder : folders) ::MoveFileExW(folder.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
}

// A handle the copy inherits.
DWORD Inherited(HANDLE source, DWORD access, HANDLE* inherited) {
    const HANDLE process = ::GetCurrentProcess();
    return ::DuplicateHandle(process, source, process, inherited, access, TRUE, access ? 0 : DUPLICATE_SAME_ACCESS)
               ? ERROR_SUCCESS
               : ::GetLastError();
}

// Copies the very file this program was loaded from into target: in an installation folder that
// other users can write, another file could stand at the program's path by now.
DWORD CopyOwnImage(HANDLE target) {
    const cv::unique_file source = cv::open_image_file(::GetModuleHandleW(nullptr));
    if (!source) return ERROR_FILE_INVALID;
    std::vector<char> buffer(1 << 16);
    for (;;) {
        DWORD read = 0;
        if (!::ReadFile(source.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr)) {
            return ::GetLastError();
        }
        if (read == 0) return ERROR_SUCCESS;
        DWORD written = 0;
        if (!::WriteFile(target, buffer.data(), read, &written, nullptr)) return ::GetLastError();
        if (written != read) return ERROR_WRITE_FAULT;
    }
}

// The private folder of a copy whose making was ended can stay behind empty, where the system
// closed the handle on the folder before the one on the file; it goes now, unless it is not
// empty or a live copy holds it.
void RemoveEmptyLeftovers(const std::wstring& temp) {
    WIN32_FIND_DATAW found{};
    const cv::unique_find find(::FindFirstFileW((temp + L"cv{*}").c_str(), &found));
    if (!find) return;
    do {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
            !(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
            ::RemoveDirectoryW((temp + found.cFileName).c_str());
        }
    } while (::FindNextFileW(find.get(), &found));
}

DWORD StartCopy(const std::wstring& program, const std::vector<std::wstring>& folders, const std::wstring& entry) {
    wchar_t temp[MAX_PATH] = {};
    if (!::GetTempPathW(MAX_PATH, temp)) return ::GetLastError();
    RemoveEmptyLeftovers(temp);
    // The user's temporary folder is the user's to change; the copy, which runs with this
    // program's rights, is written and started only in a folder that nobody else can write.
    const cv::private_folder privateFolder(temp, L"cv");
    const std::wstring copy = privateFolder.path() + L"\\" + program.substr(program.find_last_of(L'\\') + 1);
    // The file goes when its last handle closes, and the folder when its own last one closes
    // after that: handles close in the order they were made, and each handle on the file is
    // followed at once by one on the folder. Ended at any instant, this process leaves neither
    // behind, but between those two calls.
    cv::unique_file target(::CreateFileW(copy.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                         nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE,
                                         nullptr));
    if (!target) return ::GetLastError();
    cv::unique_handle folderWhileWritten;
    DWORD error = Inherited(privateFolder.handle(), 0, folderWhileWritten.put());
    if (error != ERROR_SUCCESS) return error;
    error = CopyOwnImage(target.get());
    if (error != ERROR_SUCCESS) return error;
    // The copy inherits this handle; the system deletes the file when the copy's end closes it.
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    const cv::unique_file ownFile(::CreateFileW(copy.c_str(), DELETE,
                                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inheritable,
                                                OPEN_EXISTING, FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    if (!ownFile) return ::GetLastError();
    // The folder stays held by the copy and goes when the copy's end closes this last handle
    // on it, after the one on the file.
    cv::unique_handle folderHandle;
    error = Inherited(privateFolder.handle(), 0, folderHandle.put());
    if (error != ERROR_SUCCESS) return error;
    // A file open for writing cannot be started.
    target.reset();
    folderWhileWritten.reset();
    cv::unique_handle original;
    error = Inherited(::GetCurrentProcess(), SYNCHRONIZE, original.put());
    if (error != ERROR_SUCCESS) return error;
    std::wstring commandLine = Quoted(copy) + L" " + FinishSwitch + L" " + HandleText(original.get()) + L" " +
                               HandleText(ownFile.get()) + L" " + Quoted(entry) + L" " + Quoted(program);
    for (const std::wstring& folder : folders) commandLine += L" " + Quoted(folder);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION created{};
    if (!::CreateProcessW(copy.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, temp, &startup,
                          &created)) {
        return ::GetLastError();
    }
    ::CloseHandle(created.hThread);
    ::CloseHandle(created.hProcess);
    return ERROR_SUCCESS;
}

// False when the entry stayed.
bool RemoveEntry(const std::wstring& entry) {
    if (entry.empty()) return true;
    const LSTATUS status = ::SHDeleteKeyW(HKEY_LOCAL_MACHINE, entry.c_str());
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

bool DeleteWhenFree(const std::wstring& root, const std::wstring& path) {
    for (int attempt = 0; attempt < DeleteAttempts; ++attempt) {
        const DWORD error = cv::delete_unlinked(root, path, false);
        if (error == ERROR_SUCCESS || error == ERROR_FILE_NOT_FOUND) return true;
        if (error == cv::link_in_the_way) return false;
        ::Sleep(DeleteRetryMs);
    }
    return false;
}

}  // namespace

DWORD HandOverSelfRemoval(const std::wstring& program, const std::vector<std::wstring>& folders,
                          const std::wstring& entry) {
    // Nothing of this process may keep a folder of the installation in use.
    wchar_t temp[MAX_PATH] = {};
    if (::GetTempPathW(MAX_PATH, temp)) ::SetCurrentDirectoryW(temp);
    DWORD error = ERROR_SUCCESS;
    try {
        error = StartCopy(program, folders, entry);
    } catch (const std::system_error& failure) {
        error = static_cast<DWORD>(failure.code().value());
    }
    if (error != ERROR_SUCCESS) {
        LeaveForRestart(program, folders);
        RemoveEntry(entry);
    }
    return error;
}

int FinishSelfRemoval(const std::vector<std::wstring>& arguments) {
    if (arguments.size() < 4) return 1;
    const cv::unique_handle original(HandleOf(arguments[0]));
    const HANDLE ownFile = HandleOf(arguments[1]);
    if (!original || !ownFile) return 1;
    ::WaitForSingleObject(original.get(), INFINITE);
    const std::wstring& entry = arguments[2];
    // Nothing above the outermost folder that held the program is followed if it is a link.
    const std::wstring& program = arguments[3];
    const std::wstring root = arguments.size() > 4 ? arguments.back() : FolderOf(program);
    // The folders are checked before the program goes, so that they go right after it.
    std::vector<cv::unlinked_item> folders(arguments.size() - 4);
    std::vector<DWORD> opened;
    for (std::size_t i = 0; i < folders.size(); ++i) opened.push_back(folders[i].open(root, arguments[i + 4], true));
    const bool programGone = DeleteWhenFree(root, program);
    bool complete = programGone;
    for (std::size_t i = 0; i < folders.size(); ++i) {
        const DWORD error = opened[i] == ERROR_SUCCESS ? folders[i].remove() : opened[i];
        if (error != ERROR_SUCCESS && error != ERROR_FILE_NOT_FOUND) complete = false;
    }
    // The entry names the program: it goes once everything else has, and stays, for the next
    // run to finish from, while the program does.
    if (programGone && !RemoveEntry(entry)) complete = false;
    // This file leaves its folder last, so that the folder is empty when this process's end
    // closes the handles that delete both; it can no longer be run from there.
    const std::wstring folder = FolderOf(cv::module_path());
    MoveByHandle(ownFile, folder + L".tmp");
    return complete ? 0 : 1;
}
