// The process's TMP pointed elsewhere for one test; GetTempPath answers it without looking at the disk.
#pragma once

#include <windows.h>

#include <string>

namespace test {

class TempFolderOverride {
public:
    explicit TempFolderOverride(const std::wstring& folder) {
        wchar_t value[MAX_PATH] = {};
        had_ = ::GetEnvironmentVariableW(L"TMP", value, MAX_PATH) > 0;
        earlier_ = value;
        ::SetEnvironmentVariableW(L"TMP", folder.c_str());
    }
    ~TempFolderOverride() { ::SetEnvironmentVariableW(L"TMP", had_ ? earlier_.c_str() : nullptr); }
    TempFolderOverride(const TempFolderOverride&) = delete;
    TempFolderOverride& operator=(const TempFolderOverride&) = delete;

private:
    bool had_ = false;
    std::wstring earlier_;
};

}  // namespace test
