// The file range stream: a range larger than one read piece, seeks inside and outside the
// piece in the buffer, and the failures that must not pass for an early end.
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "support/file_range_stream.h"
#include "tests/common/scratch_folder.h"

namespace {

// Bytes whose value tells their position, so that a byte from the wrong place shows.
std::string Pattern(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xff);
    return bytes;
}

cv::unique_file Open(const std::wstring& path) {
    return cv::unique_file(
        ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
}

std::string Rest(std::istream& stream) {
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

class FileRangeStream : public ::testing::Test {
protected:
    test::ScratchFolder folder_;
    const std::string content_ = Pattern(300000);
    const std::wstring path_ = folder_.File(L"range.bin", content_);
};

TEST_F(FileRangeStream, ReadsExactlyItsRangeAcrossPieces) {
    cv::file_range_stream stream(Open(path_), 1000, 200000);
    ASSERT_TRUE(stream.good());
    EXPECT_EQ(Rest(stream), content_.substr(1000, 200000));
}

TEST_F(FileRangeStream, SeeksInsideAndOutsideTheBufferedPiece) {
    cv::file_range_stream stream(Open(path_), 5, 250000);
    char block[4096];
    stream.read(block, sizeof block);
    ASSERT_EQ(stream.gcount(), 4096);

    stream.seekg(10);  // inside the piece read
    EXPECT_EQ(stream.get(), static_cast<unsigned char>(content_[15]));
    stream.seekg(150000);  // beyond it
    EXPECT_EQ(static_cast<std::streamoff>(stream.tellg()), 150000);
    EXPECT_EQ(stream.get(), static_cast<unsigned char>(content_[150005]));
    stream.seekg(-2, std::ios_base::end);
    EXPECT_EQ(Rest(stream), content_.substr(250003, 2));

    stream.clear();
    stream.seekg(0);
    EXPECT_EQ(Rest(stream), content_.substr(5, 250000));
    stream.clear();
    stream.seekg(250001);
    EXPECT_TRUE(stream.fail());
}

TEST_F(FileRangeStream, MissingFileIsNotGood) {
    cv::file_range_stream stream(Open(folder_ / L"missing.bin"), 0, 10);
    EXPECT_FALSE(stream.good());
    EXPECT_EQ(stream.get(), std::char_traits<char>::eof());
}

// A file shorter than its range was cut: that is a read error, not the end of the data.
TEST_F(FileRangeStream, RangeBeyondTheFileMakesTheStreamBad) {
    cv::file_range_stream stream(Open(path_), 299000, 5000);
    char block[4096];
    stream.read(block, sizeof block);
    EXPECT_TRUE(stream.bad());
}

}  // namespace
