// Folders that only Administrators and SYSTEM may use.
#include "support/private_folder.h"

#include <aclapi.h>
#include <sddl.h>

#include "support/security.h"
#include "support/system_error.h"

namespace cv {

namespace {

// Owner Administrators; Administrators and SYSTEM full control, inherited by files and
// folders below; protected from the parent's entries.
constexpr const wchar_t* PrivateDescriptor = L"O:BAD:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)";
constexpr int NameAttempts = 16;

std::wstring random_name(const std::wstring& prefix) {
    GUID guid{};
    if (FAILED(::CoCreateGuid(&guid))) throw_win32(ERROR_GEN_FAILURE);
    wchar_t text[40] = {};
    ::StringFromGUID2(guid, text, 40);
    return prefix + text;
}

bool owned_by_administrators(HANDLE folder) {
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const auto getSecurityInfo = reinterpret_cast<decltype(&::GetSecurityInfo)>(
        reinterpret_cast<void*>(advapi_function("GetSecurityInfo")));
    if (getSecurityInfo(folder, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                        &descriptor) != ERROR_SUCCESS) {
        return false;
    }
    const unique_local held(descriptor);
    const sid administrators(well_known_sid::administrators);
    const auto equalSid = reinterpret_cast<decltype(&::EqualSid)>(reinterpret_cast<void*>(advapi_function("EqualSid")));
    return owner && equalSid(owner, administrators.get());
}

}  // namespace

bool create_private_folder(const std::wstring& folder) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const auto convert = reinterpret_cast<decltype(&::ConvertStringSecurityDescriptorToSecurityDescriptorW)>(
        reinterpret_cast<void*>(advapi_function("ConvertStringSecurityDescriptorToSecurityDescriptorW")));
    if (!convert(PrivateDescriptor, SDDL_REVISION_1, &descriptor, nullptr)) throw_win32(::GetLastError());
    const unique_local held(descriptor);
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
    if (::CreateDirectoryW(folder.c_str(), &attributes)) return true;
    const DWORD error = ::GetLastError();
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) return false;
    throw_win32(error);
}

private_folder::private_folder(const std::wstring& parent, const std::wstring& prefix) {
    std::wstring base = parent;
    if (!base.empty() && base.back() == L'\\') base.pop_back();
    for (int attempt = 0; attempt < NameAttempts && path_.empty(); ++attempt) {
        const std::wstring candidate = base + L"\\" + random_name(prefix);
        if (create_private_folder(candidate)) path_ = candidate;
    }
    if (path_.empty()) throw_win32(ERROR_ALREADY_EXISTS);
    // Until this handle is open, a user who may delete in parent could put something else
    // under the name; what it opens must be a real folder that an administrator owns.
    handle_.reset(::CreateFileW(path_.c_str(), DELETE | READ_CONTROL | FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_DELETE_ON_CLOSE,
                                nullptr));
    if (!handle_) throw_win32(::GetLastError());
    BY_HANDLE_FILE_INFORMATION information{};
    if (!::GetFileInformationByHandle(handle_.get(), &information)) throw_win32(::GetLastError());
    if ((information.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) !=
            FILE_ATTRIBUTE_DIRECTORY ||
        !owned_by_administrators(handle_.get())) {
        throw_win32(ERROR_ACCESS_DENIED);
    }
}

}  // namespace cv
