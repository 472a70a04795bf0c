// Where the blocks of the payload's bzip2 stream start, as the packer indexed them beside it:
// what lets the blocks be decompressed apart.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace cv {

struct block_index {
    // Bit offsets from the stream's start: every block's, then the end-of-stream marker's.
    std::vector<std::uint64_t> offsets;

    std::size_t blocks() const noexcept { return offsets.size() - 1; }
};

// The index in data when it can describe a single stream of payload_size bytes: offsets that
// rise from the first block after the stream's header to an end marker whose CRC ends the
// payload. Nothing for anything else; the blocks themselves are checked as they are decoded.
std::optional<block_index> read_block_index(const void* data, std::size_t size, std::uint64_t payload_size);

}  // namespace cv
