// Fuzz target of the payload's table of contents: header, records and source file names.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <system_error>

#include "engine/archive_format.h"

// The input stands for the decompressed archive; the reader sees its table as the sink does.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view archive(reinterpret_cast<const char*>(data), size);
    try {
        if (archive.size() < cv::archive_header_size) return 0;
        const std::uint64_t tocEnd = cv::read_toc_end(archive.substr(0, cv::archive_header_size));
        if (tocEnd > archive.size()) return 0;
        for (const cv::archive_entry& entry : cv::parse_table(archive.substr(0, static_cast<std::size_t>(tocEnd))))
            cv::source_file_name(entry.source);
    } catch (const std::system_error&) {
        // Refused as damaged: what the reader does with any inconsistency.
    }
    return 0;
}
