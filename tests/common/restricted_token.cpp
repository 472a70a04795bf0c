// A user who is no administrator: a restricted token, and a probe of what the system makes of it.
#include "tests/common/restricted_token.h"

#include "support/security.h"

namespace test {

// Opens this process's token and passes the Administrators SID as the single SID to disable, so
// CreateRestrictedToken keeps the group only as deny-only: it can still deny access but no longer
// grants it. An empty handle comes back if either call fails.
cv::unique_handle TokenWithoutAdministrators() {
    cv::unique_handle process;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_ALL_ACCESS, process.put())) return {};
    const cv::sid administrators(cv::well_known_sid::administrators);
    SID_AND_ATTRIBUTES disabled = {administrators.get(), 0};
    cv::unique_handle restricted;
    if (!::CreateRestrictedToken(process.get(), 0, 1, &disabled, 0, nullptr, 0, nullptr, restricted.put())) return {};
    return restricted;
}

bool StartsAsAdministrator(HANDLE token, const std::wstring& program) {
    // The quotes keep a program path with spaces as one argument, and the non-const string gives
    // CreateProcessAsUserW the writable command line it needs.
    std::wstring commandLine = L"\"" + program + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION started = {};
    if (!::CreateProcessAsUserW(token, nullptr, commandLine.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr,
                                nullptr, &startup, &started)) {
        // A program that cannot be started counts as an administrator, so a test that expects a
        // non-administrator fails instead of passing.
        return true;
    }
    const cv::unique_handle process(started.hProcess);
    const cv::unique_handle thread(started.hThread);
    cv::unique_handle primary;
    cv::unique_handle identification;
    BOOL member = TRUE;
    const cv::sid administrators(cv::well_known_sid::administrators);
    // CheckTokenMembership needs an impersonation token, hence the duplicate at identification
    // level; a failure anywhere in this chain also answers true.
    if (!::OpenProcessToken(process.get(), TOKEN_QUERY | TOKEN_DUPLICATE, primary.put()) ||
        !::DuplicateToken(primary.get(), SecurityIdentification, identification.put()) ||
        !::CheckTokenMembership(identification.get(), administrators.get(), &member)) {
        member = TRUE;
    }
    ::TerminateProcess(process.get(), 0);
    ::WaitForSingleObject(process.get(), 5000);
    return member != FALSE;
}

}  // namespace test
