// The narrowed DLL search: a library beside the program is no longer found by its bare name.
#include <gtest/gtest.h>

#include <windows.h>

#include "support/handles.h"
#include "support/library_search.h"
#include "support/paths.h"
#include "tests/common/test_environment.h"

namespace {

constexpr const wchar_t* PlantedName = L"cv_planted.dll";

TEST(LibrarySearch, ALibraryBesideTheProgramIsNotLoadedOnceRestricted) {
    {
        // The build puts the library beside this program, where the default search looks.
        const cv::unique_module reachable(::LoadLibraryW(PlantedName));
        ASSERT_NE(reachable.get(), nullptr) << "the planted library is missing beside the test";
    }
    ASSERT_EQ(::GetModuleHandleW(PlantedName), nullptr);
    if (!::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories")) {
        GTEST_SKIP() << "SetDefaultDllDirectories is missing here";
    }
    ASSERT_TRUE(cv::restrict_library_search());

    EXPECT_EQ(::LoadLibraryW(PlantedName), nullptr);
    EXPECT_EQ(cv::load_system_library(PlantedName), nullptr);
    const cv::unique_module fromSystem(::LoadLibraryW(L"version.dll"));
    EXPECT_NE(fromSystem.get(), nullptr);
    // Named by its full path, a library still loads: the DirectX setup is loaded that way.
    const std::wstring fullPath = test::ProgramFolder() + PlantedName;
    const cv::unique_module named(cv::load_system_library(fullPath.c_str()));
    EXPECT_NE(named.get(), nullptr);
}

}  // namespace
