// The program's own file: confirmed by identity with the loaded image, and held so that it
// can be neither written, renamed nor deleted.
#include <gtest/gtest.h>

#include <windows.h>

#include "support/image_file.h"
#include "support/paths.h"
#include "tests/common/scratch_folder.h"

namespace {

cv::unique_file OpenForReading(const std::wstring& path) {
    return cv::unique_file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                         OPEN_EXISTING, 0, nullptr));
}

TEST(ImageFile, OnlyTheLoadedImagesOwnFileIsConfirmed) {
    const HMODULE self = ::GetModuleHandleW(nullptr);
    const std::wstring path = cv::module_path(self);
    test::ScratchFolder scratch;
    // The same bytes under another name: what an attacker would put at the program's path.
    const std::wstring copy = scratch / L"copy.exe";
    ASSERT_TRUE(::CopyFileW(path.c_str(), copy.c_str(), FALSE));
    const std::wstring system = cv::module_path(::GetModuleHandleW(L"kernel32.dll"));

    const struct {
        const wchar_t* what;
        std::wstring file;
        bool confirmed;
    } cases[] = {
        {L"its own file", path, true},
        {L"a copy of it", copy, false},
        {L"another module's file", system, false},
    };
    for (const auto& c : cases) {
        const cv::unique_file file = OpenForReading(c.file);
        ASSERT_TRUE(file) << c.what;
        EXPECT_EQ(cv::is_image_file(self, file.get()), c.confirmed) << c.what;
    }
    EXPECT_FALSE(cv::is_image_file(self, INVALID_HANDLE_VALUE));
}

TEST(ImageFile, HeldFileRefusesWritersAndDeletion) {
    const HMODULE self = ::GetModuleHandleW(nullptr);
    const std::wstring path = cv::module_path(self);
    const cv::unique_file held = cv::open_image_file(self);
    ASSERT_TRUE(held);
    const DWORD everything = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    for (const DWORD access : {static_cast<DWORD>(GENERIC_WRITE), static_cast<DWORD>(DELETE)}) {
        const cv::unique_file other(::CreateFileW(path.c_str(), access, everything, nullptr, OPEN_EXISTING, 0, nullptr));
        EXPECT_FALSE(other) << "access " << std::hex << access;
        EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION)) << "access " << std::hex << access;
    }
    // Still readable beside it, as the loader and the reader need.
    EXPECT_TRUE(static_cast<bool>(OpenForReading(path)));
}

}  // namespace
