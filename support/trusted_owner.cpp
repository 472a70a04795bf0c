// Owners compared with the well-known ones and with the shared root's.
#include "support/trusted_owner.h"

#include <aclapi.h>
#include <sddl.h>

#include <system_error>

#include "support/handles.h"

namespace cv {

namespace {


// The owner of the object and the descriptor that holds it.
PSID owner_of(HANDLE object, unique_local& descriptor) {
    // GetSecurityInfo allocates one descriptor buffer and sets owner to point inside it, so the
    // buffer goes to the caller's holder and the returned owner stays valid only while that holder
    // lives.
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR buffer = nullptr;
    const DWORD error = ::GetSecurityInfo(object, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr,
                                          nullptr, nullptr, &buffer);
    if (error != ERROR_SUCCESS) throw std::system_error(static_cast<int>(error), std::system_category());
    descriptor.reset(buffer);
    return owner;
}

}  // namespace

// Each text is converted to a fresh SID and compared; a text that does not convert is skipped,
// never counted as a match, and the holder frees each converted SID on every path, the early
// return included.
bool sid_among(PSID sid, std::initializer_list<const wchar_t*> texts) {
    for (const wchar_t* text : texts) {
        PSID known = nullptr;
        if (!::ConvertStringSidToSidW(text, &known)) continue;
        const unique_local holder(known);
        if (::EqualSid(sid, known)) return true;
    }
    return false;
}

bool system_trustee(PSID sid) {
    return sid_among(sid, {
                              L"S-1-5-18",      // LocalSystem
                              L"S-1-5-32-544",  // Administrators
                              L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464",  // TrustedInstaller
                          });
}

bool trusted_owner(PSID owner, PSID rootOwner) {
    // A missing or malformed owner is never trusted; a missing or malformed rootOwner only narrows
    // the test to the system trustees.
    if (!owner || !::IsValidSid(owner)) return false;
    if (system_trustee(owner)) return true;
    return rootOwner && ::IsValidSid(rootOwner) && ::EqualSid(owner, rootOwner);
}

bool trusted_owner_of(HANDLE object, HANDLE root) {
    // Both holders are declared first so that they outlive the owner pointers into their
    // descriptors until the comparison is done.
    unique_local objectDescriptor, rootDescriptor;
    const PSID owner = owner_of(object, objectDescriptor);
    return trusted_owner(owner, owner_of(root, rootDescriptor));
}

}  // namespace cv
