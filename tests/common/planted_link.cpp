// Links planted through Wine's Unix side.
#include "tests/common/planted_link.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <initializer_list>
#include <memory>
#include <vector>

#include "support/library_function.h"

namespace test {

namespace {

using UnixFileName = char*(CDECL*)(const wchar_t*);
using UnixSpawn = LONG(WINAPI*)(char* const argv[], int wait);

struct HeapText {
    void operator()(char* text) const { ::HeapFree(::GetProcessHeap(), 0, text); }
};
using unix_path = std::unique_ptr<char, HeapText>;

unix_path UnixPath(const std::wstring& path) {
    const auto unixFileName =
        cv::library_function<UnixFileName>(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name");
    return unix_path(unixFileName ? unixFileName(path.c_str()) : nullptr);
}

// Runs a Unix program with its arguments and waits for it; true when it could be started.
bool RunUnix(std::initializer_list<const char*> arguments) {
    const auto spawn = cv::library_function<UnixSpawn>(::GetModuleHandleW(L"ntdll.dll"), "__wine_unix_spawnvp");
    if (!spawn) return false;
    std::vector<char*> argv;
    for (const char* argument : arguments) argv.push_back(const_cast<char*>(argument));
    argv.push_back(nullptr);
    return spawn(argv.data(), 1) == 0;
}

}  // namespace

void PlantLink(const std::wstring& linkPath, const std::wstring& targetPath) {
    const unix_path link = UnixPath(linkPath);
    const unix_path target = UnixPath(targetPath);
    ASSERT_TRUE(link && target) << "Wine names no Unix path for the link or its target";
    ASSERT_TRUE(RunUnix({"/bin/ln", "-sfn", target.get(), link.get()})) << "ln could not be run";
    // Wine 8 shows a link to a folder as a reparse point, not one to a file.
    const DWORD target_attributes = ::GetFileAttributesW(targetPath.c_str());
    if (target_attributes == INVALID_FILE_ATTRIBUTES || !(target_attributes & FILE_ATTRIBUTE_DIRECTORY)) return;
    ASSERT_NE(::GetFileAttributesW(linkPath.c_str()) & FILE_ATTRIBUTE_REPARSE_POINT, 0u)
        << "the planted link does not read as a reparse point";
}

void RemoveLink(const std::wstring& linkPath) {
    const unix_path link = UnixPath(linkPath);
    ASSERT_TRUE(link) << "Wine names no Unix path for the link";
    ASSERT_TRUE(RunUnix({"/bin/rm", "-f", link.get()})) << "rm could not be run";
}

}  // namespace test
