// The file a module's image was mapped from, held so that nobody can change it, rename it or
// put another file in its place while the program reads it.
#pragma once

#include <windows.h>

#include "support/handles.h"

namespace cv {

// Whether file is the very file the loader mapped as module's image: not a copy, not a file
// that took its path after it was loaded.
bool is_image_file(HMODULE module, HANDLE file) noexcept;

// The module's file opened for reading, sharing only reading, and confirmed to be the file of
// its image; empty when it cannot be opened so, or when what stands at its path is another
// file.
unique_file open_image_file(HMODULE module);

}  // namespace cv
