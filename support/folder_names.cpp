// Listing a folder through its handle, never by its name.
#include "support/folder_names.h"

#include <windows.h>

#include <cstddef>

#include "support/system_error.h"

namespace cv {

std::vector<std::wstring> folder_names(const held_folder& folder) {
    std::vector<std::wstring> names;
    alignas(8) BYTE buffer[16 * 1024];
    // The restart class makes the first call list from the beginning even if this handle was
    // listed before; the later calls continue from where the previous one stopped.
    FILE_INFO_BY_HANDLE_CLASS request = FileIdBothDirectoryRestartInfo;
    while (::GetFileInformationByHandleEx(folder.handle(), request, buffer, sizeof buffer)) {
        request = FileIdBothDirectoryInfo;
        for (std::size_t offset = 0;;) {
            const auto* entry = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(buffer + offset);
            // FileNameLength is in bytes and the name has no terminator, so the length is divided
            // by the character size.
            const std::wstring name(entry->FileName, entry->FileNameLength / sizeof(wchar_t));
            if (name != L"." && name != L"..") names.push_back(name);
            // A NextEntryOffset of 0 marks the last entry in the buffer; otherwise it is the byte
            // distance to the next entry.
            if (entry->NextEntryOffset == 0) break;
            offset += entry->NextEntryOffset;
        }
    }
    // The loop ends only when the call fails; ERROR_NO_MORE_FILES is the normal end, and any other
    // error is thrown.
    const DWORD error = ::GetLastError();
    if (error != ERROR_NO_MORE_FILES) throw_win32(error);
    return names;
}

}  // namespace cv
