// Narrowing the DLL search: a program run from a download folder must not load what lies there.
#include "support/library_search.h"

#include <windows.h>

#include "support/library_function.h"

namespace cv {

bool restrict_library_search() noexcept {
    ::SetDllDirectoryW(L"");
    // Windows 8, or Vista and 7 with the loader update; looked up because older ones lack it.
    using set_default_dll_directories = BOOL(WINAPI*)(DWORD);
    const auto setDefault = library_function<set_default_dll_directories>(
        ::GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories");
    return setDefault && setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32);
}

}  // namespace cv
