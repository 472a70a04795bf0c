// Installations that fail and must leave the machine exactly as it was: every file with its
// content and every registry value compared before and after.
#include <gtest/gtest.h>

#include <windows.h>
#include <aclapi.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <algorithm>
#include <cwchar>
#include <memory>

#include "support/handles.h"
#include "tests/common/child_process.h"
#include "tests/common/test_environment.h"
#include "tests/e2e/host_run.h"
#include "tests/e2e/installation_checks.h"
#include "tests/e2e/machine_state.h"
#include "tests/e2e/payload_table.h"

namespace {

using namespace e2e;

std::wstring Joined(const std::vector<std::wstring>& lines) {
    std::wstring text;
    for (const std::wstring& line : lines) text += line + L"\n";
    return text;
}

// Runs the host, expects the failure status and compares the machine with its state before.
void ExpectFailureLeavesNoTrace(const std::vector<std::wstring>& arguments, const std::wstring& code,
                                const std::wstring& lastStep) {
    StartDisplay();
    const MachineState before = TakeSnapshot();
    const HostResult run = RunHost(arguments);
    const MachineState after = TakeSnapshot();
    EXPECT_EQ(run.exitCode, 1u) << run.output;
    EXPECT_EQ(run.Status(), L"Installation failed (Error Code " + code + L").");
    const std::vector<std::wstring> steps = run.Steps();
    ASSERT_FALSE(steps.empty()) << run.output;
    EXPECT_EQ(steps.back(), lastStep);
    const std::vector<std::wstring> differences = Differences(before, after);
    EXPECT_TRUE(differences.empty()) << testing::PrintToString(Joined(differences));
}

// Wherever the damage lies, the last block included, the check finds it before anything is
// written: with the blocks decompressed on workers, and with the payload read as one stream.
TEST(Rollback, DamagedPayloadWritesNothing) {
    const struct {
        const wchar_t* payload;
        const wchar_t* workers;
    } cases[] = {{L"damaged", L"2"}, {L"damaged_last", L"2"}, {L"damaged_last", L"1"}, {L"damaged", L"0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.payload << " with " << c.workers << " workers");
        ExpectFailureLeavesNoTrace({L"/language", L"1", L"/payload", VariantPayloadPath(c.payload), L"/blocks",
                                    DemoBlocksPath(), L"/workers", c.workers},
                                   L"4", L"Preparing Installation...Failed");
    }
}

TEST(Rollback, ChecksumMismatchOnTheTenthFile) {
    const std::wstring tenth = ReadPayloadTable(DemoPayloadPath(), DefaultInstallFolder()).at(9).destination;
    ExpectFailureLeavesNoTrace({L"/language", L"1", L"/payload", VariantPayloadPath(L"wrong_crc_10")}, L"3",
                               L"Copying File  \"" + tenth + L"\"...Failed");
}

TEST(Rollback, TargetHeldOpenByAnotherProcess) {
    // An earlier program file that another process holds open without sharing.
    const std::wstring folder = DefaultInstallFolder();
    const std::wstring program = folder + L"\\Veltrano.exe";
    ASSERT_EQ(::SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr), ERROR_SUCCESS);
    WriteBytes(program, "an earlier program that is running");
    const cv::unique_handle ready(::CreateEventW(nullptr, TRUE, FALSE, L"e2e_hold_file_ready"));
    const test::ChildProcess holder(test::FixturePath(L"e2e_hold_file.exe"), L"\"" + program + L"\"");
    const HANDLE waits[] = {ready.get(), holder.handle()};
    ASSERT_EQ(::WaitForMultipleObjects(2, waits, FALSE, 30000), WAIT_OBJECT_0)
        << "the holder ended with " << holder.ExitCode();
    ExpectFailureLeavesNoTrace({L"/language", L"1"}, L"1:00000020", L"Copying File  \"" + program + L"\"...Failed");
}

// An update whose earlier file cannot be moved aside (another process reads it and refuses
// its deletion) but could still be written: it is never written over without its backup,
// and the rollback that follows gives back everything, that file as it was.
TEST(Rollback, EarlierFileThatCannotBeSetAsideIsNotWrittenOver) {
    const std::vector<PayloadFile> files = ReadPayloadTable(DemoPayloadPath(), DefaultInstallFolder());
    const auto replaced = std::find_if(files.begin(), files.begin() + 9, [](const PayloadFile& file) {
        return file.kind == cv::language_library || file.kind == cv::program || file.kind == cv::uninstaller;
    });
    ASSERT_NE(replaced, files.begin() + 9) << "no replaced file before the tenth entry";
    const std::wstring earlier = replaced->destination;
    const std::wstring folder = earlier.substr(0, earlier.rfind(L'\\'));
    ASSERT_EQ(::SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr), ERROR_SUCCESS);
    WriteBytes(earlier, "the earlier installation's file");
    const cv::unique_handle ready(::CreateEventW(nullptr, TRUE, FALSE, L"e2e_hold_file_ready"));
    const test::ChildProcess holder(test::FixturePath(L"e2e_hold_file.exe"), L"\"" + earlier + L"\" readers");
    const HANDLE waits[] = {ready.get(), holder.handle()};
    ASSERT_EQ(::WaitForMultipleObjects(2, waits, FALSE, 30000), WAIT_OBJECT_0)
        << "the holder ended with " << holder.ExitCode();
    {
        // What the installation would otherwise do to it: writing is allowed, moving is not.
        const std::wstring probe = earlier + L".moved";
        ASSERT_FALSE(::MoveFileW(earlier.c_str(), probe.c_str())) << "the held file must refuse to be moved";
    }

    const std::wstring quoted = earlier.find(L' ') == std::wstring::npos ? earlier : L"\"" + earlier + L"\"";
    ExpectFailureLeavesNoTrace({L"/language", L"1", L"/payload", VariantPayloadPath(L"wrong_crc_10")}, L"1:00000020",
                               L"Copying File  " + quoted + L"...Failed");
    EXPECT_EQ(test::ReadBytes(earlier), "the earlier installation's file");
}

// The installation folder cannot be made: a file stands at its path, or its drive is missing.
TEST(Rollback, InstallationFolderThatIsAFile) {
    const std::wstring folder = DefaultInstallFolder();
    ASSERT_EQ(::SHCreateDirectoryExW(nullptr, folder.substr(0, folder.rfind(L'\\')).c_str(), nullptr), ERROR_SUCCESS);
    WriteBytes(folder, "a file where the folder should go");
    ExpectFailureLeavesNoTrace({L"/language", L"1", L"/payload", VariantPayloadPath(L"programs_only")},
                               L"1:00000003", L"Copying File  \"" + folder + L"\\Veltrano.exe\"...Failed");
    EXPECT_EQ(test::ReadBytes(folder), "a file where the folder should go");
}

TEST(Rollback, InstallationFolderOnADriveThatDoesNotExist) {
    wchar_t drive[] = L"Q:\\";
    for (; drive[0] > L'D' && ::GetDriveTypeW(drive) != DRIVE_NO_ROOT_DIR; --drive[0]) {
    }
    ASSERT_EQ(::GetDriveTypeW(drive), static_cast<UINT>(DRIVE_NO_ROOT_DIR)) << "every drive letter is in use";
    const std::wstring folder = std::wstring(drive) + L"Corvenna\\Veltrano 7";
    // The code is the system's own for a folder on a missing drive (Wine and Windows differ).
    ASSERT_FALSE(::CreateDirectoryW((std::wstring(drive) + L"Corvenna").c_str(), nullptr));
    wchar_t code[16] = {};
    std::swprintf(code, 16, L"1:%08X", static_cast<unsigned>(::GetLastError()));
    ExpectFailureLeavesNoTrace({L"/language", L"1", L"/folder", folder, L"/payload", VariantPayloadPath(L"programs_only")},
                               code, L"Copying File  \"" + folder + L"\\Veltrano.exe\"...Failed");
}

TEST(Rollback, ProductPathThatCannotBeWritten) {
    // The maker's key refuses new values to everyone.
    {
        cv::unique_hkey key;
        ASSERT_EQ(::RegCreateKeyExW(HKEY_LOCAL_MACHINE, MakerKeyPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.put(),
                                    nullptr),
                  ERROR_SUCCESS);
        EXPLICIT_ACCESSW deny = {};
        BuildExplicitAccessWithNameW(&deny, const_cast<wchar_t*>(L"Everyone"), KEY_SET_VALUE | KEY_CREATE_SUB_KEY,
                                     DENY_ACCESS, NO_INHERITANCE);
        PACL list = nullptr;
        ASSERT_EQ(::SetEntriesInAclW(1, &deny, nullptr, &list), ERROR_SUCCESS);
        const cv::unique_local owned(list);
        ASSERT_EQ(::SetSecurityInfo(key.get(), SE_REGISTRY_KEY, DACL_SECURITY_INFORMATION, nullptr, nullptr, list, nullptr),
                  ERROR_SUCCESS);
    }
    {
        cv::unique_hkey key;
        const wchar_t probe[] = L"probe";
        if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, MakerKeyPath, 0, MAXIMUM_ALLOWED, key.put()) == ERROR_SUCCESS &&
            ::RegSetValueExW(key.get(), L"Probe", 0, REG_SZ, reinterpret_cast<const BYTE*>(probe), sizeof probe) ==
                ERROR_SUCCESS) {
            ::RegDeleteValueW(key.get(), L"Probe");
            GTEST_SKIP() << "this Wine does not enforce a registry key's access list, so no key refuses the value";
        }
    }
    ExpectFailureLeavesNoTrace({L"/language", L"1", L"/payload", VariantPayloadPath(L"programs_only")}, L"-1",
                               L"Registry Data Writing...Failed");
}

}  // namespace
