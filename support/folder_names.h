// The names of the elements a held folder holds, read through its handle.
#pragma once

#include <string>
#include <vector>

#include "support/held_folder.h"

namespace cv {

// Every element's name in folder (opened with FILE_LIST_DIRECTORY), "." and ".." left out.
// Throws std::system_error.
std::vector<std::wstring> folder_names(const held_folder& folder);

}  // namespace cv
