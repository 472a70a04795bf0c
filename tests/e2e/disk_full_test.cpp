// An update onto a drive that fills up during the extraction: the run fails with the disk-full
// code, rolls back, and the earlier installation is there again byte for byte.
#include <gtest/gtest.h>

#include <windows.h>

#include "tests/common/test_environment.h"
#include "tests/e2e/host_run.h"
#include "tests/e2e/installation_checks.h"
#include "tests/e2e/machine_state.h"
#include "tests/e2e/payload_table.h"

namespace {

using namespace e2e;

// The small drive is mounted and mapped by the script that runs this program.
TEST(DiskFull, UpdateOntoAFullDriveGivesTheEarlierInstallationBack) {
    const std::wstring drive = test::Environment(L"CV_SMALL_DRIVE");
    if (drive.empty()) GTEST_SKIP() << "no small drive was mounted for this run (CV_SMALL_DRIVE is unset)";
    ASSERT_NE(::GetDriveTypeW((drive + L"\\").c_str()), static_cast<UINT>(DRIVE_NO_ROOT_DIR)) << "the small drive is not mapped";
    const std::wstring folder = drive + L"\\Corvenna\\Veltrano 7";
    const std::vector<std::wstring> onSmallDrive = {L"/language", L"1", L"/folder", folder, L"/no-desktop", L"/no-menu"};

    std::vector<std::wstring> earlierRun = onSmallDrive;
    earlierRun.insert(earlierRun.end(), {L"/payload", VariantPayloadPath(L"programs_only")});
    const HostResult earlier = RunHost(earlierRun);
    ASSERT_EQ(earlier.exitCode, 0u) << earlier.output;
    const std::string earlierLog = ReadBytes(folder + L"\\Uninstall.ulog");
    ASSERT_FALSE(earlierLog.empty());

    const MachineState before = TakeSnapshot({drive});
    std::vector<std::wstring> updateRun = onSmallDrive;
    updateRun.insert(updateRun.end(), {L"/payload", VariantPayloadPath(L"programs_large")});
    const HostResult update = RunHost(updateRun);
    const MachineState after = TakeSnapshot({drive});

    EXPECT_EQ(update.exitCode, 1u) << update.output;
    EXPECT_EQ(update.Status(), L"Installation failed (Error Code 1:00000070).") << update.output;
    std::wstring differences;
    for (const std::wstring& line : Differences(before, after)) differences += line + L"\n";
    EXPECT_TRUE(differences.empty()) << testing::PrintToString(differences);
    EXPECT_EQ(ReadBytes(folder + L"\\Uninstall.ulog"), earlierLog);
}

}  // namespace
