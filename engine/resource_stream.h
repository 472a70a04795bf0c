// A resource of this program as a seekable read-only stream of its bytes.
#pragma once

#include <istream>
#include <memory>

namespace cv {

// Looks in the current language's resource module first, then in the executable; an empty,
// failed stream when neither holds the resource. The bytes are read from the module's file
// where it can be opened, so that reading them all keeps none of them in memory; else the
// stream reads the loaded image.
std::unique_ptr<std::istream> open_resource_stream(unsigned type, unsigned name);

}  // namespace cv
