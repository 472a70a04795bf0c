// The installation folder, made or judged before anything is written into it.
#include "engine/install_sequence.h"

#include "app/language.h"
#include "app/message_ids.h"
#include "support/open_in_place.h"
#include "support/open_to_others.h"
#include "support/paths.h"
#include "support/system_folders.h"

namespace {

// Owner Administrators; Administrators and SYSTEM full control, Users read and execute, carried
// down to everything inside; nothing taken from the parent: the rights Program Files gives.
constexpr const wchar_t* InstallFolderDescriptor = L"O:BAD:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1200a9;;;BU)";

}  // namespace

bool InstallSequence::HoldInstallFolder(cv::unique_file& held) {
    const std::wstring& folder = m_context.installFolder;
    // Inside a system folder a new folder takes the system's rights and the extraction makes it,
    // as ever; elsewhere it has rights of its own from its first moment.
    if (::GetFileAttributesW(folder.c_str()) == INVALID_FILE_ATTRIBUTES &&
        !cv::inside_folders(folder, cv::system_folders())) {
        held = m_context.uninstallLog.AddSecuredFolder(folder, InstallFolderDescriptor);
        if (held) return true;
    }
    // Nothing there, or a file: the extraction fails on it and reports it, as ever.
    const DWORD attributes = ::GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return true;
    // Not taken over: a take-over leaves every handle that another user opened before it with
    // its rights, the right to rewrite the list among them, and keeps what lies inside as it is.
    held = cv::open_in_place(folder, READ_CONTROL | FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES, OPEN_EXISTING,
                             FILE_SHARE_READ | FILE_SHARE_WRITE);
    if (!cv::open_to_others(held.get(), true)) return true;
    held.reset();
    return Stopped(FormatLocalized(msg::FolderOpenToOthers, cv::quote_spaces(folder)));
}
