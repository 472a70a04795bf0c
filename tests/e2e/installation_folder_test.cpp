// The installation folder outside the system's folders: made new with rights of its own and
// recorded, removed again by a failed installation, and refused when other users can change it.
#include <gtest/gtest.h>

#include <windows.h>
#include <sddl.h>

#include <optional>
#include <string>
#include <vector>

#include "support/handles.h"
#include "tests/common/file_security.h"
#include "tests/e2e/host_run.h"
#include "tests/e2e/installation_checks.h"
#include "tests/e2e/machine_state.h"
#include "tests/e2e/payload_table.h"

namespace {

using namespace e2e;

const std::wstring Tools = L"C:\\Tools";
const std::wstring ToolsFolder = Tools + L"\\Corvenna\\Veltrano 7";

std::vector<std::wstring> ProgramsInto(const std::wstring& folder, const wchar_t* payload = L"programs_only") {
    return {L"/language", L"1",          L"/folder",  folder,
            L"/no-menu",  L"/no-desktop", L"/payload", VariantPayloadPath(payload)};
}

std::wstring Joined(const std::vector<std::wstring>& lines) {
    std::wstring text;
    for (const std::wstring& line : lines) text += line + L"\n";
    return text;
}

TEST(InstallationFolder, OutsideTheSystemFoldersItIsMadeWithRightsOfItsOwnAndRecorded) {
    const HostResult run = RunHost(ProgramsInto(ToolsFolder));
    ASSERT_EQ(run.exitCode, 0u) << run.output;

    // Recorded as every folder the installation makes, outermost first, before its files.
    const std::optional<std::wstring> log = ReadUtf16File(ToolsFolder + L"\\Uninstall.ulog");
    ASSERT_TRUE(log);
    const std::wstring folders = LogLine(0, 0, -1, true, Tools) + LogLine(1, 0, -1, true, Tools + L"\\Corvenna") +
                                 LogLine(2, 0, -1, true, ToolsFolder);
    EXPECT_NE(log->find(folders), std::wstring::npos) << testing::PrintToString(*log);

    // The folder the installation made is its own: installing there again is accepted.
    const HostResult again = RunHost(ProgramsInto(ToolsFolder));
    EXPECT_EQ(again.exitCode, 0u) << again.output;

    // Wine applies no list set through a handle: there the rights are covered by reading only.
    if (!test::KeepsAccessLists()) GTEST_SKIP() << test::NoAccessListsKept;
    EXPECT_EQ(test::SecurityText(ToolsFolder), L"O:BAD:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1200a9;;;BU)");
}

// The rollback removes the installation folder and the folders above it that it made.
TEST(InstallationFolder, AFailedInstallationRemovesTheFoldersItMade) {
    StartDisplay();
    const MachineState before = TakeSnapshot();
    const HostResult run = RunHost(ProgramsInto(ToolsFolder, L"wrong_crc_10"));
    const MachineState after = TakeSnapshot();
    EXPECT_EQ(run.exitCode, 1u) << run.output;
    EXPECT_EQ(run.Status(), L"Installation failed (Error Code 3).");
    EXPECT_EQ(::GetFileAttributesW(Tools.c_str()), INVALID_FILE_ATTRIBUTES);
    const std::vector<std::wstring> differences = Differences(before, after);
    EXPECT_TRUE(differences.empty()) << testing::PrintToString(Joined(differences));
}

// A folder that another user made beforehand and left open to everyone: nothing is written into
// it, nothing else is changed, and the user is told why.
TEST(InstallationFolder, OneThatOtherUsersCanChangeIsRefused) {
    const std::wstring folder = L"C:\\Shared\\Veltrano 7";
    ASSERT_TRUE(::CreateDirectoryW(L"C:\\Shared", nullptr));
    ASSERT_TRUE(::CreateDirectoryW(folder.c_str(), nullptr));
    PSECURITY_DESCRIPTOR open = nullptr;
    ASSERT_TRUE(::ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:(A;OICI;FA;;;WD)", SDDL_REVISION_1, &open,
                                                                     nullptr));
    const cv::unique_local held(open);
    ASSERT_TRUE(::SetFileSecurityW(folder.c_str(), DACL_SECURITY_INFORMATION, open));
    ASSERT_TRUE(test::ShownToEveryone(folder, FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY))
        << "the folder does not show Everyone changing it: " << testing::PrintToString(test::SecurityText(folder));

    StartDisplay();
    const MachineState before = TakeSnapshot();
    const HostResult run = RunHost(ProgramsInto(folder));
    const MachineState after = TakeSnapshot();
    const std::wstring refusal = L"Other users of this computer can change the folder \"" + folder +
                                 L"\". Choose another folder, or allow only administrators to change it.";
    EXPECT_EQ(run.exitCode, 1u) << run.output;
    EXPECT_EQ(run.Status(), refusal);
    const std::vector<std::wstring> steps = run.Steps();
    ASSERT_FALSE(steps.empty()) << run.output;
    EXPECT_EQ(steps.back(), refusal);
    const std::vector<std::wstring> differences = Differences(before, after);
    EXPECT_TRUE(differences.empty()) << testing::PrintToString(Joined(differences));
}

}  // namespace
