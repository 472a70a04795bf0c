// Folders made with a security of their own in one step; private ones for Administrators and SYSTEM.
#include "support/private_folder.h"

#include <aclapi.h>
#include <sddl.h>
#include <winternl.h>

#include "support/security.h"
#include "support/system_error.h"

namespace cv {

namespace {

// Owner Administrators; Administrators and SYSTEM full control, inherited by files and
// folders below; protected from the parent's entries.
constexpr const wchar_t* PrivateDescriptor = L"O:BAD:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)";
constexpr int NameAttempts = 16;

template <typename Fn>
Fn* advapi(const char* name) {
    return reinterpret_cast<Fn*>(reinterpret_cast<void*>(advapi_function(name)));
}

std::wstring random_name(const std::wstring& prefix) {
    GUID guid{};
    if (FAILED(::CoCreateGuid(&guid))) throw_win32(ERROR_GEN_FAILURE);
    wchar_t text[40] = {};
    ::StringFromGUID2(guid, text, 40);
    return prefix + text;
}

// The name in the form the kernel takes: "\??\C:\..." or "\??\UNC\server\...".
std::wstring nt_name(const std::wstring& folder) {
    if (folder.rfind(L"\\\\", 0) == 0) return L"\\??\\UNC\\" + folder.substr(2);
    return L"\\??\\" + folder;
}

// Creates the folder with the descriptor (SDDL) and opens it in one step, so that the handle is
// on the folder made and not on whatever another user could put under its name a moment
// later. Null when anything already stands there.
unique_file create_held(const std::wstring& folder, const wchar_t* security, DWORD access, ULONG options) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!advapi<decltype(::ConvertStringSecurityDescriptorToSecurityDescriptorW)>(
            "ConvertStringSecurityDescriptorToSecurityDescriptorW")(security, SDDL_REVISION_1, &descriptor,
                                                                    nullptr)) {
        throw_win32(::GetLastError());
    }
    const unique_local held(descriptor);
    const std::wstring name = nt_name(folder);
    UNICODE_STRING text{};
    ::RtlInitUnicodeString(&text, name.c_str());
    OBJECT_ATTRIBUTES attributes;
    InitializeObjectAttributes(&attributes, &text, OBJ_CASE_INSENSITIVE, nullptr, descriptor);
    IO_STATUS_BLOCK status{};
    HANDLE created = nullptr;
    const NTSTATUS result = ::NtCreateFile(
        &created, access | READ_CONTROL | WRITE_DAC | WRITE_OWNER | SYNCHRONIZE, &attributes, &status, nullptr,
        FILE_ATTRIBUTE_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE, FILE_CREATE,
        options | FILE_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT | FILE_SYNCHRONOUS_IO_NONALERT, nullptr, 0);
    if (result == static_cast<NTSTATUS>(0xC0000035L)) return {};  // STATUS_OBJECT_NAME_COLLISION
    if (!NT_SUCCESS(result)) throw_win32(::RtlNtStatusToDosError(result));
    unique_file handle(created);
    // Some file systems take no descriptor at creation; the handle is the folder made, so
    // setting it now is no race.
    PSID owner = nullptr;
    PACL list = nullptr;
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    advapi<decltype(::GetSecurityDescriptorOwner)>("GetSecurityDescriptorOwner")(descriptor, &owner, &defaulted);
    advapi<decltype(::GetSecurityDescriptorDacl)>("GetSecurityDescriptorDacl")(descriptor, &present, &list,
                                                                               &defaulted);
    const DWORD error = advapi<decltype(::SetSecurityInfo)>("SetSecurityInfo")(
        handle.get(), SE_FILE_OBJECT,
        OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, owner, nullptr,
        list, nullptr);
    if (error != ERROR_SUCCESS) throw_win32(error);
    return handle;
}

}  // namespace

bool create_private_folder(const std::wstring& folder) {
    return static_cast<bool>(create_held(folder, PrivateDescriptor, 0, 0));
}

unique_file hold_new_folder(const std::wstring& folder, const wchar_t* descriptor) {
    // Sharing binds only a handle that may read, write or delete: listing access makes it hold.
    return create_held(folder, descriptor, FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES, 0);
}

unique_file hold_new_private_folder(const std::wstring& folder) { return hold_new_folder(folder, PrivateDescriptor); }

private_folder::private_folder(const std::wstring& parent, const std::wstring& prefix) {
    std::wstring base = parent;
    if (!base.empty() && base.back() == L'\\') base.pop_back();
    for (int attempt = 0; attempt < NameAttempts && !handle_; ++attempt) {
        path_ = base + L"\\" + random_name(prefix);
        handle_ = create_held(path_, PrivateDescriptor, DELETE | FILE_READ_ATTRIBUTES, FILE_DELETE_ON_CLOSE);
    }
    if (!handle_) throw_win32(ERROR_ALREADY_EXISTS);
}

}  // namespace cv
