// The owner and every allowing entry of an access list compared with the system's own accounts.
#include "support/administrators_only.h"

#include <aclapi.h>

#include <system_error>

#include "support/handles.h"
#include "support/trusted_owner.h"

namespace cv {

namespace {

// Rights that change a file or folder, what it holds, or who may do so.
constexpr ACCESS_MASK ChangingRights = FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_WRITE_EA | FILE_WRITE_ATTRIBUTES |
                                       FILE_DELETE_CHILD | DELETE | WRITE_DAC | WRITE_OWNER | GENERIC_WRITE |
                                       GENERIC_ALL | MAXIMUM_ALLOWED;

bool leaves_others_out(const ACE_HEADER* header) {
    if (header->AceFlags & INHERIT_ONLY_ACE) return true;
    switch (header->AceType) {
    case ACCESS_DENIED_ACE_TYPE:
    case ACCESS_DENIED_OBJECT_ACE_TYPE:
    case ACCESS_DENIED_CALLBACK_ACE_TYPE:
    case ACCESS_DENIED_CALLBACK_OBJECT_ACE_TYPE:
    case SYSTEM_AUDIT_ACE_TYPE:
    case SYSTEM_ALARM_ACE_TYPE:
        return true;
    case ACCESS_ALLOWED_ACE_TYPE: {
        const auto* allowed = reinterpret_cast<const ACCESS_ALLOWED_ACE*>(header);
        if ((allowed->Mask & ChangingRights) == 0) return true;
        const PSID trustee = const_cast<DWORD*>(&allowed->SidStart);
        return trusted_owner(trustee, nullptr);
    }
    default:
        // Object, callback and compound entries grant by rules of their own: none of them may
        // grant a changing right. Every kind keeps its mask right after the header.
        return (reinterpret_cast<const ACCESS_ALLOWED_ACE*>(header)->Mask & ChangingRights) == 0;
    }
}

}  // namespace

bool admits_only_administrators(PSECURITY_DESCRIPTOR descriptor) noexcept {
    if (!descriptor || !::IsValidSecurityDescriptor(descriptor)) return false;
    PSID owner = nullptr;
    BOOL ownerDefaulted = FALSE;
    if (!::GetSecurityDescriptorOwner(descriptor, &owner, &ownerDefaulted) || !trusted_owner(owner, nullptr)) {
        return false;
    }
    BOOL present = FALSE;
    BOOL daclDefaulted = FALSE;
    PACL list = nullptr;
    if (!::GetSecurityDescriptorDacl(descriptor, &present, &list, &daclDefaulted) || !present || !list) return false;
    for (DWORD index = 0; index < list->AceCount; ++index) {
        void* entry = nullptr;
        if (!::GetAce(list, index, &entry) || !leaves_others_out(static_cast<const ACE_HEADER*>(entry))) return false;
    }
    return true;
}

bool only_administrators_write(HANDLE object) {
    PSECURITY_DESCRIPTOR buffer = nullptr;
    const DWORD error =
        ::GetSecurityInfo(object, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, nullptr,
                          nullptr, nullptr, nullptr, &buffer);
    if (error != ERROR_SUCCESS) throw std::system_error(static_cast<int>(error), std::system_category());
    const unique_local held(buffer);
    return admits_only_administrators(buffer);
}

}  // namespace cv
