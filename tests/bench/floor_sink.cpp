// The floor programs' writer.
#include "tests/bench/floor_sink.h"

#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <stdexcept>

namespace bench {

namespace fs = boost::filesystem;

// Answers how many bytes were taken, which can be fewer than size: table bytes stop at the table's
// end and body bytes stop at the current entry's end.
std::size_t FloorSink::Write(const char* data, std::size_t size) {
    if (entries_.empty()) {
        const std::size_t taken = WriteTable(data, size);
        processed_ += taken;
        return taken;
    }
    // Zero-length entries before the current one are created here, since no byte would ever reach
    // them.
    WriteEmpty();
    if (current_ == entries_.size()) throw std::runtime_error("data after the last entry");
    const auto& entry = entries_[current_];
    if (!output_) Open(entry);
    // With size 4096 and remaining_ 100, only 100 bytes are written, the file is closed, and 100
    // is returned.
    const auto take = static_cast<std::size_t>(std::min<std::uint64_t>(size, remaining_));
    output_->write(data, take);
    remaining_ -= take;
    processed_ += take;
    if (remaining_ == 0) Close(entry);
    return take;
}

std::size_t FloorSink::WriteTable(const char* data, std::size_t size) {
    // The header is gathered first; once it is complete, gathering goes on up to tocEnd_.
    const std::uint64_t wanted = table_.size() < cv::archive_header_size ? cv::archive_header_size : tocEnd_;
    const auto take = static_cast<std::size_t>(std::min<std::uint64_t>(size, wanted - table_.size()));
    table_.append(data, take);
    // tocEnd_ is read once, at the moment the header is exactly complete.
    if (table_.size() == cv::archive_header_size && tocEnd_ == 0) tocEnd_ = cv::read_toc_end(table_);
    if (tocEnd_ != 0 && table_.size() == tocEnd_) {
        entries_ = cv::parse_table(table_);
        // total_ is the table's length plus every entry's size.
        total_ = tocEnd_;
        for (const cv::archive_entry& entry : entries_) total_ += entry.size;
    }
    return take;
}

fs::path FloorSink::Target(const cv::archive_entry& entry) const {
    std::wstring destination;
    // Angle brackets are dropped, so "<InstallPath>" becomes the subfolder "InstallPath".
    for (wchar_t c : entry.destination)
        if (c != L'<' && c != L'>') destination += c;
    return folder_ / destination / cv::source_file_name(entry.source);
}

void FloorSink::Open(const cv::archive_entry& entry) {
    const fs::path path = Target(entry);
    fs::create_directories(path.parent_path());
    output_.emplace(path.wstring());
    remaining_ = entry.size;
}

void FloorSink::WriteEmpty() {
    while (!output_ && current_ < entries_.size() && entries_[current_].size == 0) {
        Open(entries_[current_]);
        Close(entries_[current_]);
    }
}

void FloorSink::Close(const cv::archive_entry& entry) {
    output_.reset();
    // The output is closed before the CRC check so that every byte is on disk, then the count and
    // the position advance.
    cv::verify_file(Target(entry).wstring(), entry.crc);
    ++files_;
    ++current_;
}

}  // namespace bench
