// An owner and the allow entries of an access list weighed against the trustees that may change things.
#include "support/open_to_others.h"

#include <aclapi.h>

#include <vector>

#include "support/handles.h"
#include "support/system_error.h"
#include "support/trusted_owner.h"

namespace cv {

namespace {

// Writing, adding, deleting, and changing the owner or the list, in specific and generic form.
constexpr ACCESS_MASK Changes = FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_WRITE_EA | FILE_DELETE_CHILD |
                                FILE_WRITE_ATTRIBUTES | DELETE | WRITE_DAC | WRITE_OWNER | GENERIC_WRITE |
                                GENERIC_ALL;

// CREATOR OWNER stands for whoever makes an object inside, OWNER RIGHTS for the owner, who is
// judged on its own.
bool stand_in(PSID sid) { return sid_among(sid, {L"S-1-3-0", L"S-1-3-4"}); }

// Whether one entry of an access list lets an untrusted trustee change something.
bool grants_others(const ACE_HEADER* header, PSID account) {
    switch (header->AceType) {
    case ACCESS_ALLOWED_ACE_TYPE:
    case ACCESS_ALLOWED_CALLBACK_ACE_TYPE: {
        const auto* allowed = reinterpret_cast<const ACCESS_ALLOWED_ACE*>(header);
        if (!(allowed->Mask & Changes)) return false;
        const PSID trustee = const_cast<DWORD*>(&allowed->SidStart);
        return !trusted_owner(trustee, account) && !stand_in(trustee);
    }
    case ACCESS_ALLOWED_COMPOUND_ACE_TYPE:
    case ACCESS_ALLOWED_OBJECT_ACE_TYPE:
    case ACCESS_ALLOWED_CALLBACK_OBJECT_ACE_TYPE:
        // Allow entries of forms that files do not use are not read: distrusted.
        return true;
    default:
        return false;  // deny and audit entries grant nothing
    }
}

// The user of this process's token, in buffer.
PSID process_user(std::vector<BYTE>& buffer) {
    unique_handle token;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, token.put())) throw_win32(::GetLastError());
    DWORD needed = 0;
    ::GetTokenInformation(token.get(), TokenUser, nullptr, 0, &needed);
    buffer.assign(needed, 0);
    if (!::GetTokenInformation(token.get(), TokenUser, buffer.data(), needed, &needed))
        throw_win32(::GetLastError());
    return reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
}

}  // namespace

bool open_to_others(PSECURITY_DESCRIPTOR descriptor, PSID account) {
    PSID owner = nullptr;
    BOOL defaulted = FALSE;
    if (!::GetSecurityDescriptorOwner(descriptor, &owner, &defaulted) || !trusted_owner(owner, account)) return true;
    BOOL present = FALSE;
    PACL list = nullptr;
    if (!::GetSecurityDescriptorDacl(descriptor, &present, &list, &defaulted) || !present || !list) return true;
    for (DWORD index = 0; index < list->AceCount; ++index) {
        void* entry = nullptr;
        if (!::GetAce(list, index, &entry) || grants_others(static_cast<const ACE_HEADER*>(entry), account))
            return true;
    }
    return false;
}

bool open_to_others(HANDLE object, bool thisAccount) {
    PSECURITY_DESCRIPTOR buffer = nullptr;
    const DWORD error = ::GetSecurityInfo(object, SE_FILE_OBJECT,
                                          OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                          nullptr, nullptr, &buffer);
    if (error != ERROR_SUCCESS) throw_win32(error);
    const unique_local descriptor(buffer);
    std::vector<BYTE> user;
    return open_to_others(buffer, thisAccount ? process_user(user) : nullptr);
}

}  // namespace cv
