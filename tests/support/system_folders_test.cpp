// The system's folders as the machine names them, and which folders lie inside them.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/system_folders.h"

namespace {

// The buffer starts zeroed, so a failed shell call yields an empty string.
std::wstring Shell(int csidl) {
    wchar_t path[MAX_PATH] = {};
    ::SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path);
    return path;
}

// Whole-string, case-insensitive ordinal comparison: a folder counts only if it is listed exactly,
// with no prefix matching.
bool Named(const std::vector<std::wstring>& folders, const std::wstring& folder) {
    return std::any_of(folders.begin(), folders.end(), [&](const std::wstring& named) {
        return ::CompareStringOrdinal(named.c_str(), -1, folder.c_str(), -1, TRUE) == CSTR_EQUAL;
    });
}

TEST(SystemFolders, NameProgramFilesAndTheWindowsFolder) {
    const std::vector<std::wstring> folders = cv::system_folders();
    // The shell answers this 32-bit program with the 32-bit view's Program Files.
    EXPECT_TRUE(Named(folders, Shell(CSIDL_PROGRAM_FILES))) << folders.size();
    EXPECT_TRUE(Named(folders, Shell(CSIDL_WINDOWS)));
}

// A path lies inside a folder when it equals the folder or continues after a backslash, ignoring
// case. "Program Files2" and "C:\Program" share a prefix but are not inside. Another drive, or a
// "Program Files" nested elsewhere, is not inside either.
TEST(SystemFolders, WhatLiesInsideThem) {
    const std::vector<std::wstring> folders = {L"C:\\Program Files", L"C:\\Program Files (x86)", L"C:\\Windows"};
    const struct {
        const wchar_t* folder;
        bool inside;
    } cases[] = {
        {L"C:\\Program Files", true},
        {L"C:\\Program Files\\Corvenna\\Veltrano 7", true},
        {L"c:\\program files (x86)\\Corvenna\\Veltrano 7", true},
        {L"C:\\Windows\\Temp\\Veltrano 7", true},
        {L"C:\\Program Files2\\Veltrano 7", false},
        {L"C:\\Program", false},
        {L"C:\\Apps\\Veltrano 7", false},
        {L"D:\\Program Files\\Veltrano 7", false},
        {L"C:\\Users\\Public\\Program Files\\Veltrano 7", false},
    };
    for (const auto& c : cases) EXPECT_EQ(cv::inside_folders(c.folder, folders), c.inside) << c.folder;
}

}  // namespace
