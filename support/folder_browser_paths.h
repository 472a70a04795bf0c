// The path arithmetic of the folder selection dialog: the suffix kept behind the chosen folder,
// paths relative to the parent of the tree's root, and the check of a typed text. Every path
// passes through buffers of MAX_PATH characters; a path that does not fit is answered as said.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>

namespace cv {

// How many components of `relative` the path ends with (case ignored), when all of them match
// and the path has at least one component before them; 0 otherwise, and 0 when either does not
// fit a MAX_PATH buffer. C:\A\B against A\B is 2, against B is 1; A\B against A\B is 0.
std::size_t trailing_match(const std::wstring& path, const std::wstring& relative);

// Whether every character may stand in a path: no invalid and no wildcard characters.
bool is_valid_path_text(const std::wstring& text);

// The path with the suffix behind it: kept when it already ends with the whole suffix, else
// only the part of the suffix that the path does not already end with is appended. The path
// comes back unchanged when the suffix is empty or the result would not fit MAX_PATH.
std::wstring with_suffix(const std::wstring& path, const std::wstring& suffix);

// The path without the suffix components it ends with; the path itself when it ends with none.
std::wstring base_path(const std::wstring& path, const std::wstring& suffix);

// The path relative to `parent`, canonical (no leading ".\"); empty when it is `parent`
// itself; the path unchanged when `parent` is empty or no relative path can be made.
std::wstring relative_path(const std::wstring& path, const std::wstring& parent);

// Checks a text typed into the dialog's edit box and qualifies it to a full path, relative
// names taken against `rootParent` when it is given (else the current directory), which the
// result must then lie in. 0 with `qualified` set on success; otherwise the error to show:
// the HRESULT of ERROR_FILENAME_EXCED_RANGE for a text longer than MAX_PATH allows,
// ERROR_BAD_PATHNAME for a text that names no valid path, or the failure of the current
// directory's look-up or change.
DWORD qualify_typed_path(const std::wstring& text, const std::wstring& rootParent, std::wstring& qualified);

}  // namespace cv
