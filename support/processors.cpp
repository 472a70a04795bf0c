// The process's affinity mask counted: a process limited to one processor gets one.
#include "support/processors.h"

#include <windows.h>

namespace cv {

unsigned available_processors() noexcept {
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (!::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system)) return 1;
    unsigned count = 0;
    for (; process != 0; process &= process - 1) ++count;
    return count != 0 ? count : 1;
}

}  // namespace cv
