// The process-wide DLL search order, narrowed before anything loads a library by name.
#pragma once

namespace cv {

// Takes the current folder out of the DLL search and, where the system has
// SetDefaultDllDirectories, limits every later search to System32. True when the search is
// limited to System32; false on a system without SetDefaultDllDirectories.
bool restrict_library_search() noexcept;

}  // namespace cv
