// How many threads decompress the payload's blocks while the installing thread writes the files.
#pragma once

#include "support/processors.h"

namespace cv {

// Two when there is a second processor: with two, the writing sets the pace, and each thread
// more only costs memory. None on a single processor, where the payload is read as one stream.
inline unsigned decode_workers() noexcept { return available_processors() > 1 ? 2 : 0; }

}  // namespace cv
