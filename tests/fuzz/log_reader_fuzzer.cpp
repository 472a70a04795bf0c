// Fuzz target of the uninstall log reader: bytes cut into lines, lines read as a log.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "records/log_text.h"

// The input stands for the log file's bytes, handed over in reads of every size.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::size_t offset = 0;
    std::size_t readSize = size == 0 ? 1 : data[0] % 97 + 1;
    LogLineSplitter lines(
        [&](char* buffer, std::size_t capacity) -> std::ptrdiff_t {
            const std::size_t take = std::min({capacity, readSize, size - offset});
            std::copy(data + offset, data + offset + take, buffer);
            offset += take;
            readSize = readSize % 4096 + 1;
            return static_cast<std::ptrdiff_t>(take);
        },
        [](const std::string& bytes) { return std::wstring(bytes.begin(), bytes.end()); });
    LogParser parser;
    std::wstring line;
    while (lines.Next(line)) {
        ParseEntryLine(line);
        if (!parser.Take(line)) break;
    }
    for (const UninstallLogEntry& entry : parser.log.entries) LogEntryLine(1, entry, L"Veltrano 7");
    return 0;
}
