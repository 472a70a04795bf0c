// The uninstall log on disk: reading an earlier one, putting a new one safely in place.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "records/log_text.h"
#include "support/held_folder.h"

// Attributes of a written log: read-only, archive, not content-indexed.
inline constexpr unsigned long LogFileAttributes = 0x2021;

// The lines of an open log file, from where it stands, as far as they follow the format.
LoadedLog ReadLogFile(HANDLE file);

// Writes lines, in the log's encoding, to a file made new as pendingName inside folder and puts
// it in place of name with attributes (cv::write_in_place); false when it is not in place.
// ready runs as cv::write_in_place runs it.
bool WriteLinesInPlace(const cv::held_folder& folder, const std::wstring& name, const std::wstring& pendingName,
                       const std::vector<std::wstring>& lines, unsigned long attributes,
                       const std::function<void(const std::wstring&)>& ready = {});

// Writes lines to a file made new beside logName inside folder and, only when every write
// succeeded, puts it in place of logName with the log's attributes, through its handle;
// otherwise the earlier file stays as it was. ready runs as cv::write_in_place runs it.
bool WriteLogFile(const cv::held_folder& folder, const std::wstring& logName, const std::vector<std::wstring>& lines,
                  const std::function<void(const std::wstring&)>& ready = {});

// The name WriteLogFile writes to before the log is put in place: its extension made ".new".
std::wstring PendingLogPath(const std::wstring& logPath);
