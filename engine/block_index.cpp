// The block index's layout: the number of offsets (32 bits), then each offset (64 bits), all
// little-endian.
#include "engine/block_index.h"

#include <cstring>

namespace cv {

namespace {

constexpr std::uint64_t HeaderBits = 32;     // "BZh" and the block size digit
constexpr std::uint64_t MarkerBits = 48;     // a block's or the end's magic
constexpr std::uint64_t StreamEndBits = 80;  // the end's magic and the stream's CRC

template <typename T>
T little_endian(const unsigned char* bytes) {
    T value = 0;
    for (std::size_t i = sizeof(T); i-- != 0;) value = (value << 8) | bytes[i];
    return value;
}

}  // namespace

std::optional<block_index> read_block_index(const void* data, std::size_t size, std::uint64_t payload_size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    if (!bytes || size < 4) return std::nullopt;
    const auto count = little_endian<std::uint32_t>(bytes);
    if (count < 2 || (size - 4) / 8 != count || (size - 4) % 8 != 0) return std::nullopt;
    block_index index;
    index.offsets.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const auto offset = little_endian<std::uint64_t>(bytes + 4 + 8 * std::size_t{i});
        const std::uint64_t least = i == 0 ? HeaderBits : index.offsets.back() + MarkerBits;
        if (i == 0 ? offset != HeaderBits : offset < least) return std::nullopt;
        index.offsets.push_back(offset);
    }
    if (index.offsets.back() > payload_size * 8 ||
        (index.offsets.back() + StreamEndBits + 7) / 8 != payload_size)
        return std::nullopt;
    return index;
}

}  // namespace cv
