// The payload comes from the very program that was started and approved: another file put
// at the installer's path, before its start-up or after it, is never what gets installed.
#include <gtest/gtest.h>

#include <windows.h>

#include "release_identity.h"
#include "tests/common/scratch_folder.h"
#include "tests/common/test_environment.h"
#include "tests/e2e/first_installation_checks.h"
#include "tests/e2e/host_run.h"
#include "tests/e2e/installation_checks.h"

namespace {

using namespace e2e;

// The installer as the user downloaded it, and what a process without administrator rights
// puts in its place: a file with the program's headers and other bytes after them, so that
// the payload resource's place in the file holds another payload.
class InstallerFile : public ::testing::Test {
protected:
    void SetUp() override {
        StartDisplay();
        ASSERT_TRUE(::CopyFileW(test::FixturePath(L"install_host.exe").c_str(), installer.c_str(), FALSE));
        std::string bytes = ReadBytes(installer);
        ASSERT_GT(bytes.size(), 4096u);
        for (std::size_t i = 4096; i < bytes.size(); ++i) bytes[i] = static_cast<char>(~bytes[i]);
        other = bytes;
    }

    // Renames the installer away and puts the other program at its path; false when the
    // rename is refused.
    bool Replace() const {
        if (!::MoveFileW(installer.c_str(), (installer + L".old").c_str())) return false;
        WriteBytes(installer, other);
        return true;
    }

    void ExpectTheApprovedPayloadInstalled(const std::vector<std::wstring>& arguments, const HostLaunch& launch) {
        const FirstInstallation expected(DefaultInstallFolder(), DefaultMenuFolder(), true, 1);
        const HostResult run = RunHost(arguments, launch);
        ASSERT_EQ(run.exitCode, 0u) << run.output;
        EXPECT_EQ(run.Status(), L"Click on 'Next' to continue.");
        expected.ExpectOnTheMachine();
    }

    test::ScratchFolder downloads;
    const std::wstring installer = downloads / L"" CV_INSTALLER_FILE_NAME;
    std::string other;
};

// Replaced after the elevation was approved but before the program's first instruction ran.
TEST_F(InstallerFile, ReplacedBeforeStartUp) {
    bool replaced = false;
    HostLaunch launch;
    launch.program = installer;
    launch.beforeStart = [&] { replaced = Replace(); };
    ExpectTheApprovedPayloadInstalled({L"/language", L"1"}, launch);
    EXPECT_TRUE(replaced) << "a program that has not started yet holds nothing: the rename must succeed here";
}

// Replaced while the wizard runs: the program's own file is held and refuses the rename.
TEST_F(InstallerFile, ReplacedAfterStartUp) {
    bool replaced = true;
    HostLaunch launch;
    launch.program = installer;
    launch.whileHeld = [&] { replaced = Replace(); };
    ExpectTheApprovedPayloadInstalled({L"/language", L"1", L"/hold"}, launch);
    EXPECT_FALSE(replaced) << "the running installer's file could be renamed";
}

}  // namespace
