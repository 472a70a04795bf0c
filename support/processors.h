// How many processors this process may run on.
#pragma once

namespace cv {

// The processors of the process's affinity mask; at least 1.
unsigned available_processors() noexcept;

}  // namespace cv
