// The file range stream: pieces read at their file offset, a seek inside the piece kept.
#include "support/file_range_stream.h"

#include <algorithm>
#include <system_error>

namespace cv {

namespace {

constexpr std::size_t piece_size = 64 * 1024;

}  // namespace

file_range_buf::file_range_buf(unique_file file, std::uint64_t offset, std::uint64_t size)
    : file_(std::move(file)), offset_(offset), size_(size), piece_(piece_size) {
    // The get area starts empty, so the first read calls underflow; position_ counts the bytes of
    // the range already fetched, not file offsets.
    setg(piece_.data(), piece_.data(), piece_.data());
}

std::uint64_t file_range_buf::current() const noexcept {
    // The read position is position_ less what the piece still holds: after a full 65536-byte
    // piece with 100 bytes taken, 65536 - 65436 = 100.
    return position_ - static_cast<std::uint64_t>(egptr() - gptr());
}

file_range_buf::int_type file_range_buf::underflow() {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    if (!file_ || position_ >= size_) return traits_type::eof();
    const auto wanted = static_cast<DWORD>(std::min<std::uint64_t>(piece_.size(), size_ - position_));
    // The range's offset is added and passed through OVERLAPPED, so each read names its own place
    // in the file.
    const std::uint64_t at = offset_ + position_;
    OVERLAPPED where = {};
    where.Offset = static_cast<DWORD>(at);
    where.OffsetHigh = static_cast<DWORD>(at >> 32);
    DWORD read = 0;
    // A range the file no longer holds is a read error, not an early end: the stream goes bad.
    if (!::ReadFile(file_.get(), piece_.data(), wanted, &read, &where)) {
        throw std::system_error(static_cast<int>(::GetLastError()), std::system_category(), "ReadFile");
    }
    // A short read means the file ended inside the range, and it also throws.
    if (read != wanted) throw std::system_error(ERROR_HANDLE_EOF, std::system_category(), "ReadFile");
    position_ += read;
    setg(piece_.data(), piece_.data(), piece_.data() + read);
    return traits_type::to_int_type(*gptr());
}

file_range_buf::pos_type file_range_buf::seekoff(off_type offset, std::ios_base::seekdir way,
                                                 std::ios_base::openmode which) {
    if (!(which & std::ios_base::in)) return pos_type(off_type(-1));
    off_type base = 0;
    if (way == std::ios_base::cur) base = static_cast<off_type>(current());
    else if (way == std::ios_base::end) base = static_cast<off_type>(size_);
    const off_type target = base + offset;
    // Seeking to size_ itself is allowed and lands at the end; a target beyond it or before 0
    // fails.
    if (target < 0 || static_cast<std::uint64_t>(target) > size_) return pos_type(off_type(-1));
    const auto wanted = static_cast<std::uint64_t>(target);
    const std::uint64_t pieceStart = position_ - static_cast<std::uint64_t>(egptr() - eback());
    // A target inside the piece already held, its end included, only moves gptr with no read; any
    // other target empties the piece so that the next underflow reads at position_.
    if (wanted >= pieceStart && wanted <= position_) {
        setg(eback(), eback() + (wanted - pieceStart), egptr());
    } else {
        position_ = wanted;
        setg(piece_.data(), piece_.data(), piece_.data());
    }
    return pos_type(target);
}

file_range_buf::pos_type file_range_buf::seekpos(pos_type position, std::ios_base::openmode which) {
    return seekoff(off_type(position), std::ios_base::beg, which);
}

std::streamsize file_range_buf::showmanyc() {
    if (!file_) return -1;
    const std::uint64_t left = size_ - current();
    // The bytes left are capped for the return type; -1 at the end tells callers that nothing more
    // will come.
    return left > 0 ? static_cast<std::streamsize>(std::min<std::uint64_t>(left, PTRDIFF_MAX)) : -1;
}

file_range_stream::file_range_stream(unique_file file, std::uint64_t offset, std::uint64_t size)
    : detail::file_range_buf_holder{{std::move(file), offset, size}}, std::istream(&this->buffer) {
    if (!this->buffer.is_open()) setstate(std::ios_base::failbit);
}

}  // namespace cv
