// The private temporary folder of one installation run and the files written into it.
#pragma once

#include <string>
#include <vector>

// Removes its files, then the folder (when empty), at the end of its life, on every path.
// Removal failures are not reported.
class TempFolder {
public:
    explicit TempFolder(std::wstring path) : path_(std::move(path)) {}
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::wstring& path() const { return path_; }
    // A file written into the folder, to be removed with it.
    void Add(std::wstring file) { files_.push_back(std::move(file)); }

private:
    std::wstring path_;
    std::vector<std::wstring> files_;  // in extraction order
};
