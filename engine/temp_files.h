// The private temporary folder of one installation run and the files written into it.
#pragma once

#include <string>
#include <vector>

#include "support/held_folder.h"

// Made new for Administrators and SYSTEM only, and held open so that nobody can rename or
// replace it while the run writes, loads and restores from it. Its path is where it really is,
// resolved when it was made: a link on the way of the name it was made by, retargeted later,
// leads nothing of the run elsewhere. Removes its files, then the folder (when empty), each
// opened without following a link, at the end of its life, on every path. Removal failures
// are not reported.
class TempFolder {
public:
    // Throws std::system_error when the folder cannot be made new (something already stands
    // at path).
    explicit TempFolder(const std::wstring& path);
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::wstring& path() const { return folder_.place(); }
    const cv::held_folder& folder() const { return folder_; }
    // A file written into the folder, to be removed with it.
    void Add(std::wstring file) { files_.push_back(std::move(file)); }

private:
    cv::held_folder folder_;
    std::vector<std::wstring> files_;  // in extraction order
};
