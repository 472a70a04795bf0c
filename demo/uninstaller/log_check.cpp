// The uninstall log as the uninstaller takes it: read whole and well-formed, or refused.
#include "demo/uninstaller/log_check.h"

#include <algorithm>

namespace {

// Comment lines the writer puts before the first entry.
constexpr std::size_t HeaderLines = 6;

bool IsComment(const std::wstring& line) { return line.compare(0, 2, L"//") == 0; }

}  // namespace

CheckedLog CheckLogText(const std::string& bytes, const LogLineSplitter::DecodeAnsi& decodeAnsi) {
    CheckedLog checked;
    std::size_t offset = 0;
    std::size_t consumed = 0;
    bool ansi = false;
    LogLineSplitter lines(
        [&](char* buffer, std::size_t size) -> std::ptrdiff_t {
            const std::size_t count = std::min(size, bytes.size() - offset);
            std::copy_n(bytes.data() + offset, count, buffer);
            offset += count;
            return static_cast<std::ptrdiff_t>(count);
        },
        [&](const std::string& line) {
            ansi = true;
            consumed += line.size();
            return decodeAnsi(line);
        });
    LogParser parser;
    std::size_t comments = 0;
    bool entries = false;
    std::wstring line;
    std::size_t number = 0;
    const auto malformed = [&] {
        checked.fault = LogFault::malformed;
        checked.line = number;
        return checked;
    };
    while (lines.Next(line)) {
        ++number;
        if (!ansi) consumed += line.size() * sizeof(wchar_t);
        const bool comment = IsComment(line);
        // A comment among the entries or an entry inside the header is not the writer's.
        if (comment ? entries : comments < HeaderLines) return malformed();
        if (comment) ++comments;
        else entries = true;
        if (!parser.Take(line)) return malformed();
    }
    if (!ansi && consumed > 0) consumed += sizeof LogByteOrderMark;
    ++number;
    if (consumed != bytes.size() || comments < HeaderLines || !parser.log.installFolder || !parser.log.startMenuFolder) {
        return malformed();
    }
    checked.log = std::move(parser.log);
    return checked;
}
