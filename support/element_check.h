// Whether an element of a path is what its text names: judged from what its path and a handle
// opened on it (without following a link there) report.
#pragma once

#include <windows.h>

#include <string>

namespace cv {

// ERROR_REPARSE_POINT_ENCOUNTERED, which the toolchain's headers lack: what the installation
// reports for an element that is a link or stands somewhere else than its path says.
constexpr DWORD error_reparse_point_encountered = 4395;

// Whether name is one plain element as the file system keeps it: not empty, no separator,
// stream, wildcard or control character, no trailing dot or blank that the system would drop
// ("." and ".." among them).
bool is_plain_name(const std::wstring& name);

struct element_facts {
    // GetFileAttributesW: shows a link itself, also where a handle is opened on its target (Wine).
    DWORD attributesByPath = INVALID_FILE_ATTRIBUTES;
    // GetFileInformationByHandle on a handle opened with FILE_FLAG_OPEN_REPARSE_POINT.
    DWORD attributesByHandle = 0;
    DWORD links = 1;
    // GetFinalPathNameByHandleW of the element's handle and of its parent folder's.
    std::wstring finalPath;
    std::wstring parentFinalPath;
    // The element's name in the path's text.
    std::wstring name;
};

enum class element_verdict {
    sound,        // a plain file or folder, right inside the folder its text names
    link,         // a reparse point: junction, symbolic link, mount point
    elsewhere,    // its handle names another place than its parent's with its name
    hard_linked,  // a file with more than one name: writing it writes another too
};

element_verdict judge_element(const element_facts& facts);

// A final path in the form a path is written: "\\?\C:\x" -> "C:\x", "\\?\UNC\server\share" ->
// "\\server\share"; trailing separators dropped but for a drive's root ("C:\").
std::wstring plain_final_path(std::wstring path);

// Whether two final paths (as GetFinalPathNameByHandleW gives them, "\\?\" prefix or not)
// name the same place, letter case ignored.
bool same_final_path(const std::wstring& a, const std::wstring& b);

}  // namespace cv
