// CRC-32 over tables built on first use, eight bytes a step (slicing by eight): the read-back of
// every written file runs through it on the thread that writes the files.
#include "engine/crc32.h"

#include <array>
#include <cstring>

namespace cv {

namespace {

using crc_tables = std::array<std::array<std::uint32_t, 256>, 8>;

// tables[0] is the classic byte table; tables[k] advances a byte's CRC over k more zero bytes.
const crc_tables& tables() {
    static const crc_tables built = [] {
        crc_tables t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[0][n] = c;
        }
        for (std::size_t k = 1; k < t.size(); ++k)
            for (std::uint32_t n = 0; n < 256; ++n) t[k][n] = (t[k - 1][n] >> 8) ^ t[0][t[k - 1][n] & 0xFF];
        return t;
    }();
    return built;
}

}  // namespace

void crc32::update(const void* data, std::size_t size) noexcept {
    const crc_tables& t = tables();
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::uint32_t c = state_;
    for (; size >= 8; size -= 8, bytes += 8) {
        // The bytes in little-endian order, as every Windows processor reads them.
        std::uint32_t low = 0;
        std::uint32_t high = 0;
        std::memcpy(&low, bytes, 4);
        std::memcpy(&high, bytes + 4, 4);
        low ^= c;
        c = t[7][low & 0xFF] ^ t[6][(low >> 8) & 0xFF] ^ t[5][(low >> 16) & 0xFF] ^ t[4][low >> 24] ^
            t[3][high & 0xFF] ^ t[2][(high >> 8) & 0xFF] ^ t[1][(high >> 16) & 0xFF] ^ t[0][high >> 24];
    }
    for (; size != 0; --size, ++bytes) c = t[0][(c ^ *bytes) & 0xFF] ^ (c >> 8);
    state_ = c;
}

}  // namespace cv
