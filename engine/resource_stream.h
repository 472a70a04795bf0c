// A resource of this program as a seekable read-only stream of its bytes.
#pragma once

#include <windows.h>

#include <istream>
#include <memory>

#include "engine/payload_reader.h"
#include "support/resource_bytes.h"

namespace cv {

struct found_resource {
    HMODULE module = nullptr;
    resource_bytes bytes;  // no data when no module holds the resource
};

// Looks in the current language's resource module first, then in the executable.
found_resource find_resource(unsigned type, unsigned name);

// The found resource's bytes as a stream; an empty, failed stream when none was found. A
// resource of the executable is read through executableFile, the executable's own file held
// since start-up (cv::open_image_file), so that reading it all keeps none of it in memory;
// without that file, and for a language module, the stream reads the loaded image.
std::unique_ptr<std::istream> open_resource_stream(const found_resource& found,
                                                   HANDLE executableFile = INVALID_HANDLE_VALUE);
std::unique_ptr<std::istream> open_resource_stream(unsigned type, unsigned name,
                                                   HANDLE executableFile = INVALID_HANDLE_VALUE);

// The found resource's bytes for reads at any offset, from the same place the stream reads
// them; null when none was found.
std::unique_ptr<payload_reader> open_resource_reader(const found_resource& found,
                                                     HANDLE executableFile = INVALID_HANDLE_VALUE);

}  // namespace cv
