// The product's registration run, elevated, starts the very program that the installation
// wrote and checked: one that another user swaps in once the files are written does not run.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/common/test_environment.h"
#include "tests/e2e/host_run.h"
#include "tests/e2e/installation_checks.h"
#include "tests/e2e/payload_table.h"

namespace {

using namespace e2e;

// Where the planted program leaves its mark when it runs.
const std::wstring PlantedMark = L"C:\\planted_program_ran";

TEST(RegistrationRun, AProgramSwappedInBeforeTheRunDoesNotRun) {
    const std::wstring program = DefaultInstallFolder() + L"\\Veltrano.exe";
    const std::wstring planted = test::FixturePath(L"e2e_planted_program.exe");
    const std::wstring beside = program + L".new";
    std::string written;
    DWORD overwritten = ERROR_SUCCESS;
    DWORD replaced = ERROR_SUCCESS;
    HostLaunch launch;
    // While the host shows "Registry Data Writing...", as another user would: the read-only mark
    // cleared by name, then the program written over, or else replaced by a file put beside it.
    launch.whileHeld = [&] {
        written = ReadBytes(program);
        ::SetFileAttributesW(program.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (!::CopyFileW(planted.c_str(), program.c_str(), FALSE)) overwritten = ::GetLastError();
        ASSERT_TRUE(::CopyFileW(planted.c_str(), beside.c_str(), FALSE));
        if (!::MoveFileExW(beside.c_str(), program.c_str(), MOVEFILE_REPLACE_EXISTING)) replaced = ::GetLastError();
    };
    const HostResult run = RunHost({L"/language", L"1", L"/no-menu", L"/no-desktop", L"/payload",
                                    VariantPayloadPath(L"programs_only"), L"/hold-at-registry"},
                                   launch);
    ASSERT_FALSE(written.empty()) << "the host never held at the registry step: " << run.output;
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_EQ(overwritten, static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_NE(replaced, static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(::GetFileAttributesW(PlantedMark.c_str()), INVALID_FILE_ATTRIBUTES) << "the planted program ran";
    EXPECT_TRUE(ReadBytes(program) == written) << "the written program was replaced";
    const std::vector<std::wstring> steps = run.Steps();
    EXPECT_NE(std::find(steps.begin(), steps.end(), L"Registry Data Writing...OK"), steps.end()) << run.output;
}

}  // namespace
