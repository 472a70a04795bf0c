// The uninstall log as the uninstaller takes it: read whole and well-formed, or refused.
#pragma once

#include <cstddef>
#include <string>

#include "records/log_confinement.h"
#include "records/log_text.h"

enum class LogFault { none, malformed, outside };

struct CheckedLog {
    LogFault fault = LogFault::none;
    // The first line that departs from the format, counted from 1 (malformed).
    std::size_t line = 0;
    // The path of the entry that lies outside the installation's folders (outside).
    std::wstring path;
    LoadedLog log;
};

// Reads a log's bytes to the end. Unlike an update, which takes what it can, removal needs
// the whole record: an incomplete header, a line that does not parse, a line too long or
// bytes after the last line make the log malformed. decodeAnsi turns a line of an ANSI log
// into text.
CheckedLog CheckLogText(const std::string& bytes, const LogLineSplitter::DecodeAnsi& decodeAnsi);
