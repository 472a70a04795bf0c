// Rebuilding a block bit by bit, and its decompression.
#include "engine/block_decoder.h"

#include <new>

#include "engine/compress_error.h"

namespace cv {

namespace {

// The 48-bit markers bzip2 writes before each block and before the stream's final CRC; the index's
// offsets point at their first bits.
constexpr std::uint64_t BlockMagic = 0x314159265359;
constexpr std::uint64_t EndMagic = 0x177245385090;

// Appends bits to a byte vector, most significant first.
class bit_writer {
public:
    explicit bit_writer(std::vector<char>& out) : out_(out) {}
    // At most 7 bits wait in buffer_ between calls, so with count up to 24 it never holds more
    // than 31: 5 waiting bits plus 24 make 29, three bytes go out and 5 stay.
    void put(std::uint32_t value, int count) {  // count at most 24
        buffer_ = (buffer_ << count) | (value & ((1u << count) - 1));
        bits_ += count;
        while (bits_ >= 8) {
            bits_ -= 8;
            out_.push_back(static_cast<char>(buffer_ >> bits_));
        }
        buffer_ &= (1u << bits_) - 1;
    }
    void put48(std::uint64_t value) {
        put(static_cast<std::uint32_t>(value >> 24), 24);
        put(static_cast<std::uint32_t>(value), 24);
    }
    void flush() {
        // The last bits go out at the top of a byte, zero-padded, as a bzip2 stream ends on a
        // whole byte.
        if (bits_ != 0) out_.push_back(static_cast<char>(buffer_ << (8 - bits_)));
        bits_ = 0;
        buffer_ = 0;
    }

private:
    std::vector<char>& out_;
    std::uint32_t buffer_ = 0;
    int bits_ = 0;
};

std::uint64_t big_endian(const unsigned char* bytes, int count) {
    std::uint64_t value = 0;
    for (int i = 0; i < count; ++i) value = (value << 8) | bytes[i];
    return value;
}

}  // namespace

// Reads from the byte holding the end marker's first bit to the payload's end: marker and CRC, 80
// bits, take 10 bytes when the marker starts on a byte boundary and 11 when it does not.
std::uint32_t stream_crc(const payload_blocks& payload) {
    const std::uint64_t end = payload.index.offsets.back();
    unsigned char bytes[11] = {};
    const std::uint64_t first = end / 8;
    const auto count = static_cast<std::size_t>(payload.bytes->size() - first);
    if (count > sizeof bytes || count < 10) throw_compress(compress_errc::bzip2);
    payload.bytes->read(first, reinterpret_cast<char*>(bytes), count);
    std::uint64_t high = big_endian(bytes, 8);
    std::uint64_t low = big_endian(bytes + 8, 3) << 40;
    const int shift = static_cast<int>(end % 8);
    // Drops the last block's bits before the marker and pulls low's top bits into high: high then
    // holds the marker in its top 48 bits and the CRC's upper half below it, and low's top 16 bits
    // hold the lower half.
    if (shift != 0) high = (high << shift) | (low >> (64 - shift));
    low <<= shift;
    if ((high >> 16) != EndMagic) throw_compress(compress_errc::bzip2);
    return static_cast<std::uint32_t>(((high & 0xFFFF) << 16) | (low >> 48));
}

block_decoder::block_decoder(const payload_blocks& payload) : payload_(payload) {
    // These bytes open every rebuilt stream, so each block is decompressed with the payload's
    // block size.
    payload_.bytes->read(0, header_, sizeof header_);
    if (header_[0] != 'B' || header_[1] != 'Z' || header_[2] != 'h' || header_[3] < '1' || header_[3] > '9')
        throw_compress(compress_errc::bzip2);
}

block_decoder::~block_decoder() { end(); }

void block_decoder::end() noexcept {
    if (state_) BZ2_bzDecompressEnd(&*state_);
    state_.reset();
}

std::uint32_t block_decoder::start(std::size_t number) {
    end();
    const std::uint64_t begin = payload_.index.offsets[number];
    const std::uint64_t finish = payload_.index.offsets[number + 1];
    // The whole bytes covering the block's bits: a begin of 35 and a finish of 1000 read bytes 4
    // to 124.
    const std::uint64_t first = begin / 8;
    read_.resize(static_cast<std::size_t>((finish + 7) / 8 - first));
    payload_.bytes->read(first, read_.data(), read_.size());

    stream_.assign(header_, header_ + 4);
    stream_.reserve(4 + read_.size() + 11);
    bit_writer writer(stream_);
    std::uint64_t remaining = finish - begin;
    // The first byte gives only its bits after begin % 8, and the last only its top bits still
    // needed.
    int skip = static_cast<int>(begin % 8);
    for (std::size_t i = 0; remaining != 0; ++i) {
        const int available = 8 - skip;
        const int take = remaining < static_cast<std::uint64_t>(available) ? static_cast<int>(remaining) : available;
        const auto byte = static_cast<unsigned char>(read_[i]);
        writer.put((byte >> (available - take)) & ((1u << take) - 1), take);
        remaining -= take;
        skip = 0;
    }
    const auto* block = reinterpret_cast<const unsigned char*>(stream_.data()) + 4;
    if (stream_.size() < 4 + 10 || big_endian(block, 6) != BlockMagic) throw_compress(compress_errc::bzip2);
    // A one-block stream's CRC is its block's, as combine_crc(0, crc) is crc, so the end marker
    // repeats it.
    const auto crc = static_cast<std::uint32_t>(big_endian(block + 6, 4));
    writer.put48(EndMagic);
    writer.put(crc >> 16, 16);
    writer.put(crc & 0xFFFF, 16);
    writer.flush();

    state_.emplace();
    memory_.serve(*state_);
    // state_ is dropped on failure so end() never ends a decompressor that was never initialized.
    if (const int result = BZ2_bzDecompressInit(&*state_, 0, 0); result != BZ_OK) {
        state_.reset();
        if (result == BZ_MEM_ERROR) throw std::bad_alloc();
        throw_compress(compress_errc::bzip2);
    }
    state_->next_in = stream_.data();
    state_->avail_in = static_cast<unsigned>(stream_.size());
    return crc;
}

std::size_t block_decoder::read(char* buffer, std::size_t size, bool& ended) {
    bz_stream& stream = *state_;
    stream.next_out = buffer;
    stream.avail_out = static_cast<unsigned>(size);
    const int result = BZ2_bzDecompress(&stream);
    if (result == BZ_MEM_ERROR) throw std::bad_alloc();
    if (result != BZ_OK && result != BZ_STREAM_END) throw_compress(compress_errc::bzip2);
    const std::size_t produced = size - stream.avail_out;
    ended = result == BZ_STREAM_END;
    // A block that ends before its place in the index does, or needs bits past it.
    if ((ended && stream.avail_in != 0) || (!ended && produced == 0)) throw_compress(compress_errc::bzip2);
    return produced;
}

}  // namespace cv
