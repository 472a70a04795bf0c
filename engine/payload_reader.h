// The compressed payload read at any offset, from any thread: what the workers that decompress
// its blocks read it through.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "support/handles.h"

namespace cv {

class payload_reader {
public:
    virtual ~payload_reader() = default;
    virtual std::uint64_t size() const noexcept = 0;
    // Fills buffer with size bytes from offset; a range past the end or a failed read raises
    // std::ios_base::failure.
    virtual void read(std::uint64_t offset, char* buffer, std::size_t size) const = 0;
};

// Bytes in memory that outlive the reader, such as a mapped resource.
std::unique_ptr<payload_reader> memory_payload_reader(const void* data, std::size_t size);
// The size bytes at offset in file, which the reader owns.
std::unique_ptr<payload_reader> file_payload_reader(unique_file file, std::uint64_t offset, std::uint64_t size);

}  // namespace cv
