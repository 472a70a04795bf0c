// The benchmarks' clock: the performance counter in seconds.
#pragma once

#include <windows.h>

namespace bench {

inline double SecondsNow() {
    LARGE_INTEGER count, frequency;
    ::QueryPerformanceCounter(&count);
    ::QueryPerformanceFrequency(&frequency);
    return static_cast<double>(count.QuadPart) / static_cast<double>(frequency.QuadPart);
}

}  // namespace bench
