// The private temporary folder of one installation run and the files written into it.
#pragma once

#include <string>
#include <vector>

#include "support/handles.h"

// Made new for Administrators and SYSTEM only, and held open so that nobody can rename or
// replace it while the run writes, loads and restores from it. Removes its files, then the
// folder (when empty), at the end of its life, on every path. Removal failures are not
// reported.
class TempFolder {
public:
    // Throws std::system_error when the folder cannot be made new (something already stands
    // at path).
    explicit TempFolder(std::wstring path);
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::wstring& path() const { return path_; }
    // A file written into the folder, to be removed with it.
    void Add(std::wstring file) { files_.push_back(std::move(file)); }

private:
    std::wstring path_;
    cv::unique_file held_;
    std::vector<std::wstring> files_;  // in extraction order
};
