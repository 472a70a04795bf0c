// A resource of this program as a seekable read-only stream of its bytes.
#pragma once

#include <windows.h>

#include <istream>
#include <memory>

namespace cv {

// Looks in the current language's resource module first, then in the executable; an empty,
// failed stream when neither holds the resource. A resource of the executable is read through
// executableFile, the executable's own file held since start-up (cv::open_image_file), so that
// reading it all keeps none of it in memory; without that file, and for a language module,
// the stream reads the loaded image.
std::unique_ptr<std::istream> open_resource_stream(unsigned type, unsigned name,
                                                   HANDLE executableFile = INVALID_HANDLE_VALUE);

}  // namespace cv
