// A function of a library loaded at run time, typed by its caller.
#pragma once

#include <windows.h>

namespace cv {

// Null when the module is null or does not export the name.
template <typename Function>
Function library_function(HMODULE module, const char* name) {
    if (!module) return nullptr;
    return reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
}

}  // namespace cv
