// A file written whole beside its place inside a held folder, then put in place by its handle:
// never written through a link or a second name, and never half written where it is read.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "support/held_folder.h"

namespace cv {

// Makes pendingName new inside folder (a file of that name left from before goes first; where a
// link stands there, a numbered name beside it serves), lets write fill it through its handle,
// flushes it, and only when both succeeded puts it in place of name, renamed through its
// handle, with attributes: a link at name is replaced, never written through. Otherwise
// nothing of it stays and name is as it was. False when it is not in place.
// ready, when given, runs once the file is whole and flushed, before it is put in place, with
// the name it was written under; what it throws leaves name as it was.
bool write_in_place(const held_folder& folder, const std::wstring& name, const std::wstring& pendingName,
                    const std::function<bool(HANDLE file)>& write, DWORD attributes,
                    const std::function<void(const std::wstring& writtenName)>& ready = {}) noexcept;

// Puts file (opened with DELETE and FILE_WRITE_ATTRIBUTES, inside folder) in place of name with
// attributes, as write_in_place does once it is written. Throws std::system_error.
void put_in_place(const held_folder& folder, HANDLE file, const std::wstring& name, DWORD attributes);

}  // namespace cv
