// Where bytes of a module that the loader mapped as an image lie in the module's file.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace cv {

// The file offset of the size bytes at data inside module's image; nothing when the module
// is loaded as a data file, or when the bytes are not all in one section's data in the file.
std::optional<std::uint64_t> image_file_offset(HMODULE module, const void* data, std::size_t size);

}  // namespace cv
