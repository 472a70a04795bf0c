// The tests' archive writer and notification recorder.
#include "tests/engine/archive_builder.h"

#include <windows.h>

#include <bzlib.h>
#include <gtest/gtest.h>

#include <boost/filesystem.hpp>
#include <boost/filesystem/fstream.hpp>

#include <iterator>

#include "engine/crc32.h"

namespace test {

namespace {

// Writes the low `width` bytes of value, least significant first, and drops any higher bytes. For
// example, 0x0102 with width 4 becomes 02 01 00 00.
void put(std::string& out, std::uint64_t value, int width) {
    for (int i = 0; i < width; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Writes a 4-byte count of UTF-16 units, then each unit in 2 bytes. For example, "ab" becomes 02
// 00 00 00 61 00 62 00.
void put_text(std::string& out, const std::wstring& text) {
    put(out, text.size(), 4);
    for (wchar_t unit : text) put(out, static_cast<std::uint16_t>(unit), 2);
}

}  // namespace

// Builds the table from an 8-byte total length (12 header bytes plus the records), a 4-byte entry
// count and one record per entry. Each record holds the source, destination, 4-byte kind, 8-byte
// size and 4-byte CRC. An entry with empty texts gives a 24-byte record and a total of 36.
std::string TableBytes(const std::vector<TestEntry>& entries) {
    std::string records;
    for (const auto& entry : entries) {
        put_text(records, entry.source);
        put_text(records, entry.destination);
        put(records, entry.kind, 4);
        // An explicit size or CRC replaces the value taken from the body, so a table can disagree
        // with its data.
        put(records, entry.size.value_or(entry.body.size()), 8);
        cv::crc32 crc;
        crc.update(entry.body.data(), entry.body.size());
        put(records, entry.crc.value_or(crc.value()), 4);
    }
    std::string table;
    put(table, 12 + records.size(), 8);
    put(table, entries.size(), 4);
    return table + records;
}

std::string ArchiveBytes(const std::vector<TestEntry>& entries) {
    std::string archive = TableBytes(entries);
    // The bodies follow the table in entry order, with nothing between them.
    for (const auto& entry : entries) archive += entry.body;
    return archive;
}

std::string Bzip2(const std::string& bytes) {
    // Extra space of 1% plus 600 bytes is the bound that libbzip2 documents for its output. For
    // example, 1000 input bytes get a 1610-byte buffer.
    std::string out(bytes.size() + bytes.size() / 100 + 600, '\0');
    auto length = static_cast<unsigned>(out.size());
    const int result = BZ2_bzBuffToBuffCompress(out.data(), &length, const_cast<char*>(bytes.data()),
                                                static_cast<unsigned>(bytes.size()), 9, 0, 0);
    EXPECT_EQ(result, BZ_OK);
    out.resize(length);
    return out;
}

// The event's index is the notification's position in the variant. Finished and progress fill the
// two counts, entry begin and end give the path, and an error gives its code and path. Any other
// alternative carries only the index.
Event ToEvent(const cv::notification& message) {
    Event event{static_cast<int>(message.value.index()), {}};
    std::visit(
        [&](const auto& value) {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, cv::notification::finished>) {
                event.first = value.read;
                event.second = value.total;
            } else if constexpr (std::is_same_v<T, cv::notification::progress>) {
                event.first = value.processed;
                event.second = value.total;
            } else if constexpr (std::is_same_v<T, cv::notification::entry_begin> ||
                                 std::is_same_v<T, cv::notification::entry_end>) {
                event.path = value.entry.destination;
            } else if constexpr (std::is_same_v<T, cv::notification::error>) {
                event.code = value.code;
                event.path = value.path;
            }
        },
        message.value);
    return event;
}

cv::extract_callback Recorder::Callback() {
    // The callback captures this, so the Recorder must outlive every use of it. Each notification
    // is recorded before answer_ is asked, and without answer_ the result is proceed.
    return [this](const cv::notification& message) {
        events_.push_back(ToEvent(message));
        return answer_ ? answer_(events_.back()) : cv::notification::result::proceed;
    };
}

std::vector<int> Recorder::Indexes() const {
    std::vector<int> indexes;
    for (const auto& event : events_) indexes.push_back(event.index);
    return indexes;
}

const Event& Recorder::Error() const {
    // When there is no error event, a nonfatal failure is added and a static placeholder with
    // index -1 is returned, so callers can still read a result.
    static const Event none{-1, L"(no error notification)"};
    for (const auto& event : events_)
        if (event.index == test::Error) return event;
    ADD_FAILURE() << "no error notification";
    return none;
}

std::string ReadFile(const std::wstring& path) {
    // Reads the whole file as raw bytes. A file that cannot be opened reads as empty.
    boost::filesystem::ifstream in(boost::filesystem::path(path), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}


}  // namespace test
