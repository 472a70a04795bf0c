// A resource's bytes as the loader maps them with their module, found by type and name.
#pragma once

#include <windows.h>

namespace cv {

struct resource_bytes {
    const void* data = nullptr;  // null when the module has no such resource
    DWORD size = 0;
};

resource_bytes find_resource_bytes(HMODULE module, const wchar_t* type, const wchar_t* name);
// The resource in language first, else whichever FindResourceW finds.
resource_bytes find_resource_bytes(HMODULE module, const wchar_t* type, const wchar_t* name, LANGID language);

}  // namespace cv
