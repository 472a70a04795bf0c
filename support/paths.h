// Path services: identity and existence of files and folders, attributes, system libraries,
// the known folders and the maker's folders.
#pragma once

#include <windows.h>
#include <shlobj.h>

#include <cstdint>
#include <string>

namespace cv {

// Whether two paths name the same file or folder: same text, else the same file-system
// object, else (when neither can be opened) the same normalised absolute path, case ignored.
bool same_path(const std::wstring& a, const std::wstring& b);

// Lexical normalisation: "." dropped, ".." resolved, "/" made "\"; a rooted path with an
// unresolvable ".." comes back unchanged.
std::wstring normalize_path(const std::wstring& path);

// A folder typed by a user as one full path in the system's own form: "/" made "\\", "." and
// ".." resolved, repeated and trailing separators and trailing blanks dropped. Empty when the
// text does not name a folder below a drive's root or a share: a relative name, a drive-relative
// one ("C:Games", "\\Games"), a device path, a root itself.
std::wstring full_folder_path(const std::wstring& typed);

// The full path of a loaded module's file (null: the program's), of any length; empty on failure.
std::wstring module_path(HMODULE module = nullptr);

// The file's or folder's last-write time as a FILETIME count; 0 when it cannot be read.
std::uint64_t last_write_time(const std::wstring& path) noexcept;

// Whether the file or folder exists; a failing test (access denied, bad syntax) answers false.
bool path_exists(const std::wstring& path) noexcept;

// The path in double quotation marks when it has a blank, as a command line or a message
// shows it; at any length, where PathQuoteSpacesW gives up near MAX_PATH.
std::wstring quote_spaces(const std::wstring& path);

// Clears the read-only attribute of a regular file (of a link's target); errors are ignored.
void clear_read_only(const std::wstring& path) noexcept;

// LoadLibraryExW of a system library (a bare name: from System32) or of a library at a full
// path (its dependencies from its own folder and System32); the program's own folder and the
// current folder are never searched. Where the search flags are unknown, System32 is named
// explicitly. Null on failure.
HMODULE load_system_library(const wchar_t* name);

// A system library the process keeps for its lifetime: the module already loaded, else
// load_system_library; null on failure. Never freed.
HMODULE system_module(const wchar_t* name);

// The known folder's path, not created; a failing HRESULT throws std::system_error.
std::wstring known_folder(REFKNOWNFOLDERID folderId);

// Resolved once per process: ProgramData\Corvenna, roaming AppData\Corvenna, Documents.
std::wstring maker_common_data_folder();
std::wstring maker_user_data_folder();
std::wstring documents_folder();

}  // namespace cv
