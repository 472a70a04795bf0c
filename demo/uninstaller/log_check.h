// The uninstall log as the uninstaller takes it: read whole and well-formed, or refused.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "records/log_text.h"

enum class LogFault { none, malformed, outside };

struct CheckedLog {
    LogFault fault = LogFault::none;
    // The first line that departs from the format, counted from 1 (malformed).
    std::size_t line = 0;
    // The File entry's path that lies outside the installation's folders (outside).
    std::wstring path;
    LoadedLog log;
};

// Reads a log's bytes to the end. Unlike an update, which takes what it can, removal needs
// the whole record: an incomplete header, a line that does not parse, a line too long or
// bytes after the last line make the log malformed. decodeAnsi turns a line of an ANSI log
// into text.
CheckedLog CheckLogText(const std::string& bytes, const LogLineSplitter::DecodeAnsi& decodeAnsi);

// The folders that File entries may lie in: installation folders of any kind of file, and
// folders whose subfolders may hold samples (the desktops).
struct InstallationFolders {
    std::vector<std::wstring> files;
    std::vector<std::wstring> sampleParents;
};

// The first entry that would remove a file outside what the installation made: a File entry
// outside the folders, a shortcut entry that is not a link. None when there is none.
std::optional<std::wstring> FileOutside(const LoadedLog& log, const InstallationFolders& folders);

// Whether path lies below folder: both absolute, nothing in path to fold ("." or ".."
// elements, forward slashes), case ignored.
bool IsBelowFolder(const std::wstring& path, const std::wstring& folder);
