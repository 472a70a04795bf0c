// One block of the payload's bzip2 stream decompressed apart from the others: rebuilt as a
// stream of its own (the payload's header, the block's bits moved to a byte boundary, an end
// marker carrying the block's CRC), so that bzip2 checks it as it checks any stream.
#pragma once

#include <bzlib.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/block_pump.h"
#include "engine/bzip2_memory.h"

namespace cv {

// The stream's CRC from its end marker, checked to be one; code 6 of compress_category()
// when the payload does not end with a marker where its index says.
std::uint32_t stream_crc(const payload_blocks& payload);

// The stream's CRC as its blocks' CRCs, taken in order, make it.
inline std::uint32_t combine_crc(std::uint32_t combined, std::uint32_t block) noexcept {
    return ((combined << 1) | (combined >> 31)) ^ block;
}

class block_decoder {
public:
    // Reads the payload's header; code 6 of compress_category() when it is no bzip2 header.
    explicit block_decoder(const payload_blocks& payload);
    ~block_decoder();
    block_decoder(const block_decoder&) = delete;
    block_decoder& operator=(const block_decoder&) = delete;

    // Starts on block number: reads it, rebuilds it and answers its CRC.
    std::uint32_t start(std::size_t number);
    // Up to size decompressed bytes of the block into buffer; at its end, ended is set. Damaged
    // data, or a block that ends before its place in the index does or needs bits past it,
    // raise code 6 of compress_category().
    std::size_t read(char* buffer, std::size_t size, bool& ended);

private:
    void end() noexcept;

    const payload_blocks& payload_;
    char header_[4] = {};
    bzip2_memory memory_;
    std::vector<char> read_;    // the block's bytes as they lie in the payload
    std::vector<char> stream_;  // the block as a stream of its own
    std::optional<bz_stream> state_;
};

}  // namespace cv
