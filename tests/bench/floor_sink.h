// The floor programs' writer: the archive as it streams out of the decompressor, the table
// first, then one body after another, each file read back for its CRC-32 once written.
#pragma once

#include <boost/filesystem/path.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/archive_format.h"
#include "engine/entry_file.h"

namespace bench {

// Each destination's placeholder becomes a subfolder of folder ("<InstallPath>\Lang" is
// <folder>\InstallPath\Lang).
class FloorSink {
public:
    explicit FloorSink(boost::filesystem::path folder) : folder_(std::move(folder)) {}

    std::size_t Write(const char* data, std::size_t size);
    // The empty entries that end the archive get no byte to be written by.
    void Finish() { WriteEmpty(); }

    std::size_t files() const noexcept { return files_; }
    // The archive's bytes taken so far, and its length once its table is read (0 before).
    std::uint64_t processed() const noexcept { return processed_; }
    std::uint64_t total() const noexcept { return total_; }
    bool complete() const noexcept { return !entries_.empty() && current_ == entries_.size(); }

private:
    std::size_t WriteTable(const char* data, std::size_t size);
    boost::filesystem::path Target(const cv::archive_entry& entry) const;
    void Open(const cv::archive_entry& entry);
    // Empty files are complete as soon as they exist.
    void WriteEmpty();
    void Close(const cv::archive_entry& entry);

    boost::filesystem::path folder_;
    std::string table_;
    std::uint64_t tocEnd_ = 0;
    std::vector<cv::archive_entry> entries_;
    std::size_t current_ = 0;
    std::uint64_t remaining_ = 0;
    std::optional<cv::entry_file> output_;
    std::size_t files_ = 0;
    std::uint64_t processed_ = 0;
    std::uint64_t total_ = 0;
};

}  // namespace bench
