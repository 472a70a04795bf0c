// A seekable read-only input stream over a range of a file's bytes, read in pieces with
// ReadFile, so that reading it keeps no more than one piece in the process's memory.
#pragma once

#include <cstdint>
#include <istream>
#include <streambuf>
#include <vector>

#include "support/handles.h"

namespace cv {

class file_range_buf : public std::streambuf {
public:
    // Reads through file, which it owns; not open (every read fails) without a file.
    file_range_buf(unique_file file, std::uint64_t offset, std::uint64_t size);

    bool is_open() const noexcept { return static_cast<bool>(file_); }

protected:
    int_type underflow() override;
    pos_type seekoff(off_type offset, std::ios_base::seekdir way,
                     std::ios_base::openmode which = std::ios_base::in) override;
    pos_type seekpos(pos_type position, std::ios_base::openmode which = std::ios_base::in) override;
    std::streamsize showmanyc() override;

private:
    // The position, within the range, of the next byte the reader gets.
    std::uint64_t current() const noexcept;

    unique_file file_;
    std::uint64_t offset_;
    std::uint64_t size_;
    std::uint64_t position_ = 0;  // of the first byte after the piece in the buffer
    std::vector<char> piece_;
};

namespace detail {
// Built before the stream base that points at it.
struct file_range_buf_holder {
    file_range_buf buffer;
};
}  // namespace detail

class file_range_stream : private detail::file_range_buf_holder, public std::istream {
public:
    // Not good without a file.
    file_range_stream(unique_file file, std::uint64_t offset, std::uint64_t size);

    file_range_stream(const file_range_stream&) = delete;
    file_range_stream& operator=(const file_range_stream&) = delete;
};

}  // namespace cv
