// Positional reads: from memory by copying, from a file by ReadFile at an offset, which needs no
// shared file position and so serves several threads at once.
#include "engine/payload_reader.h"

#include <windows.h>

#include <cstring>
#include <ios>

namespace cv {

namespace {

// The end is tested as size > total - offset rather than offset + size > total, so the sum can
// never wrap; offset > total is tested first so that the subtraction cannot underflow. With total
// 100, offset 90 and size 20, 20 > 10 throws, while offset 100 with size 0 passes as an empty read
// at the end.
void check_range(std::uint64_t offset, std::size_t size, std::uint64_t total) {
    if (offset > total || size > total - offset) throw std::ios_base::failure("a read past the payload's end");
}

// Keeps only a pointer to the bytes, so whoever created it must keep them alive for as long as the
// reader is used.
class memory_reader final : public payload_reader {
public:
    memory_reader(const void* data, std::size_t size) : data_(static_cast<const char*>(data)), size_(size) {}
    std::uint64_t size() const noexcept override { return size_; }
    void read(std::uint64_t offset, char* buffer, std::size_t size) const override {
        check_range(offset, size, size_);
        std::memcpy(buffer, data_ + offset, size);
    }

private:
    const char* data_;
    std::size_t size_;
};

class file_reader final : public payload_reader {
public:
    file_reader(unique_file file, std::uint64_t offset, std::uint64_t size)
        : file_(std::move(file)), offset_(offset), size_(size) {}
    std::uint64_t size() const noexcept override { return size_; }
    void read(std::uint64_t offset, char* buffer, std::size_t size) const override {
        check_range(offset, size, size_);
        // ReadFile may return fewer bytes than asked for, so the loop goes on until the whole
        // range is filled. Each pass computes its file position from offset_, where the payload
        // starts in the file, plus the offset already reached.
        while (size != 0) {
            const std::uint64_t at = offset_ + offset;
            OVERLAPPED position = {};
            position.Offset = static_cast<DWORD>(at);
            position.OffsetHigh = static_cast<DWORD>(at >> 32);
            // Each request is capped at 0x10000000 bytes so that the 64-bit size fits ReadFile's
            // DWORD count; a larger read simply takes more passes.
            const DWORD wanted = size > 0x10000000 ? 0x10000000 : static_cast<DWORD>(size);
            DWORD read = 0;
            // A read of zero bytes means the file ended before the range was filled; without this
            // test the loop would spin forever.
            if (!::ReadFile(file_.get(), buffer, wanted, &read, &position) || read == 0)
                throw std::ios_base::failure("the payload could not be read");
            buffer += read;
            offset += read;
            size -= read;
        }
    }

private:
    unique_file file_;
    std::uint64_t offset_;
    std::uint64_t size_;
};

}  // namespace

std::unique_ptr<payload_reader> memory_payload_reader(const void* data, std::size_t size) {
    return std::make_unique<memory_reader>(data, size);
}

std::unique_ptr<payload_reader> file_payload_reader(unique_file file, std::uint64_t offset, std::uint64_t size) {
    return std::make_unique<file_reader>(std::move(file), offset, size);
}

}  // namespace cv
