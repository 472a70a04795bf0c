// A library loaded from a held folder only when the file its path opens is the one the folder
// holds: the loader takes a path, never a handle.
#pragma once

#include <string>

#include "support/handles.h"
#include "support/held_folder.h"

namespace cv {

// Loads name from folder by the path where folder really is (held_folder::place), after the
// file that path opens was confirmed to be the element name inside folder's handle; that file
// stays open, neither written nor deleted nor renamed by anyone, until it is loaded. Null when
// it is missing, another file or cannot be loaded.
unique_module load_held_library(const held_folder& folder, const std::wstring& name) noexcept;

// Whether two open files are one file: same volume, same file index.
bool same_file(HANDLE a, HANDLE b) noexcept;

}  // namespace cv
