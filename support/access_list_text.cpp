// Access lists read as SDDL and written back from it.
#include "support/access_list_text.h"

#include <aclapi.h>
#include <sddl.h>

#include "support/handles.h"
#include "support/system_error.h"

namespace cv {

std::wstring access_list_text(HANDLE object) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    // Only the access list is asked for, but the descriptor still carries its control bits, so a
    // protected list comes out as "D:P" in the text and its protection survives the round trip.
    const DWORD error = ::GetSecurityInfo(object, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                          nullptr, nullptr, &descriptor);
    if (error != ERROR_SUCCESS) throw_win32(error);
    // GetSecurityInfo allocates the descriptor, and owner frees it on every exit, throws included.
    const unique_local owner(descriptor);
    wchar_t* text = nullptr;
    if (!::ConvertSecurityDescriptorToStringSecurityDescriptorW(descriptor, SDDL_REVISION_1,
                                                                DACL_SECURITY_INFORMATION, &text, nullptr))
        throw_win32(::GetLastError());
    const unique_local textOwner(text);
    // The returned string is built from text before textOwner frees it.
    return text;
}

void set_access_list_text(HANDLE object, const std::wstring& text) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(text.c_str(), SDDL_REVISION_1, &descriptor, nullptr))
        throw_win32(::GetLastError());
    const unique_local owner(descriptor);
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL list = nullptr;
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    if (!::GetSecurityDescriptorDacl(descriptor, &present, &list, &defaulted) ||
        !::GetSecurityDescriptorControl(descriptor, &control, &revision))
        throw_win32(::GetLastError());
    // The protection bit picks the flag: protected keeps the parent's inherited entries out, and
    // unprotected lets them flow in again, so the object ends up as the text says.
    const SECURITY_INFORMATION which = DACL_SECURITY_INFORMATION | ((control & SE_DACL_PROTECTED)
                                                                        ? PROTECTED_DACL_SECURITY_INFORMATION
                                                                        : UNPROTECTED_DACL_SECURITY_INFORMATION);
    const DWORD error = ::SetSecurityInfo(object, SE_FILE_OBJECT, which, nullptr, nullptr, present ? list : nullptr, nullptr);
    if (error != ERROR_SUCCESS) throw_win32(error);
}

}  // namespace cv
