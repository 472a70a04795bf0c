// Owners and access lists of files and folders as tests read them.
#include "tests/common/file_security.h"

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include "support/handles.h"
#include "tests/common/scratch_folder.h"

namespace test {

// Reads only the owner and the access list and converts them to SDDL text. Both buffers are local
// allocations given to scoped holders, so they are freed on every return.
std::wstring SecurityText(const std::wstring& path) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    constexpr SECURITY_INFORMATION parts = OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
    if (::GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, parts, nullptr, nullptr, nullptr, nullptr,
                                &descriptor) != ERROR_SUCCESS) {
        return L"?";
    }
    const cv::unique_local held(descriptor);
    LPWSTR text = nullptr;
    if (!::ConvertSecurityDescriptorToStringSecurityDescriptorW(descriptor, SDDL_REVISION_1, parts, &text, nullptr)) {
        return L"?";
    }
    const cv::unique_local textOwner(text);
    return text;
}

bool KeepsAccessLists() {
    const ScratchFolder scratch;
    const std::wstring probe = scratch.Folder(L"probe");
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    // A protected list with one entry: full access for LocalSystem, inherited by files and
    // folders. The list counts as kept only if the same text is read back, and a list rebuilt from
    // Unix permissions reads differently.
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(A;OICI;FA;;;SY)", SDDL_REVISION_1, &descriptor,
                                                                nullptr)) {
        return false;
    }
    const cv::unique_local held(descriptor);
    return ::SetFileSecurityW(probe.c_str(), DACL_SECURITY_INFORMATION, descriptor) &&
           SecurityText(probe).find(L"D:P(A;OICI;FA;;;SY)") != std::wstring::npos;
}

// Counts only allow entries for Everyone (S-1-1-0) that grant every bit of rights; deny entries
// are not weighed. A missing list gives false. For example, an entry with FILE_ALL_ACCESS matches
// rights FILE_GENERIC_READ.
bool ShownToEveryone(const std::wstring& path, DWORD rights) {
    PACL list = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (::GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &list,
                                nullptr, &descriptor) != ERROR_SUCCESS)
        return false;
    const cv::unique_local held(descriptor);
    PSID everyone = nullptr;
    if (!::ConvertStringSidToSidW(L"S-1-1-0", &everyone)) return false;
    const cv::unique_local heldSid(everyone);
    for (DWORD index = 0; list && index < list->AceCount; ++index) {
        void* entry = nullptr;
        if (!::GetAce(list, index, &entry)) continue;
        // The cast is read only after the type check before it, thanks to short-circuiting.
        // SidStart is the first DWORD of the SID stored in the entry.
        const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(entry);
        if (allowed->Header.AceType == ACCESS_ALLOWED_ACE_TYPE && (allowed->Mask & rights) == rights &&
            ::EqualSid(const_cast<DWORD*>(&allowed->SidStart), everyone))
            return true;
    }
    return false;
}

}  // namespace test
