// The uninstall log on disk: reading an earlier one, putting a new one safely in place.
#include "records/log_file.h"

#include <windows.h>

#include "support/handles.h"
#include "support/write_in_place.h"

namespace {

std::wstring DecodeAnsi(const std::string& bytes) {
    if (bytes.empty()) return {};
    const int size = static_cast<int>(bytes.size());
    const int length =
        ::MultiByteToWideChar(CP_THREAD_ACP, MB_PRECOMPOSED, bytes.data(), size, nullptr, 0);
    if (length <= 0) return {};
    std::wstring text(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_THREAD_ACP, MB_PRECOMPOSED, bytes.data(), size, text.data(), length);
    return text;
}

}  // namespace

LoadedLog ReadLogFile(HANDLE file) {
    LogLineSplitter lines(
        [file](char* buffer, std::size_t size) -> std::ptrdiff_t {
            DWORD read = 0;
            if (!::ReadFile(file, buffer, static_cast<DWORD>(size), &read, nullptr)) return -1;
            return static_cast<std::ptrdiff_t>(read);
        },
        DecodeAnsi);
    LogParser parser;
    std::wstring line;
    while (lines.Next(line) && parser.Take(line)) {
    }
    return std::move(parser.log);
}

std::wstring PendingLogPath(const std::wstring& logPath) {
    // Never longer than the log's own name, so that it fits wherever the log fits.
    const std::size_t name = logPath.find_last_of(L"\\/");
    const std::size_t dot = logPath.rfind(L'.');
    const bool hasExtension = dot != std::wstring::npos && (name == std::wstring::npos || dot > name);
    return (hasExtension ? logPath.substr(0, dot) : logPath) + L".new";
}

bool WriteLinesInPlace(const cv::held_folder& folder, const std::wstring& name, const std::wstring& pendingName,
                       const std::vector<std::wstring>& lines, unsigned long attributes,
                       const std::function<void(const std::wstring&)>& ready) {
    return cv::write_in_place(
        folder, name, pendingName,
        [&lines](HANDLE file) {
            return WriteLogBytes(lines, [file](const std::string& bytes) {
                DWORD done = 0;
                return ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr) &&
                       done == bytes.size();
            });
        },
        attributes, ready);
}

bool WriteLogFile(const cv::held_folder& folder, const std::wstring& logName, const std::vector<std::wstring>& lines,
                  const std::function<void(const std::wstring&)>& ready) {
    return WriteLinesInPlace(folder, logName, PendingLogPath(logName), lines, LogFileAttributes, ready);
}
