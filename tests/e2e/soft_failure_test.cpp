// Failures of the steps after the extraction: each ends its own line in "Failed" or is
// skipped, and the installation still succeeds.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <algorithm>

#include "release_identity.h"
#include "tests/e2e/host_run.h"
#include "tests/e2e/installation_checks.h"

namespace {

using namespace e2e;

bool HasStep(const HostResult& run, const std::wstring& step) {
    const std::vector<std::wstring> steps = run.Steps();
    return std::find(steps.begin(), steps.end(), step) != steps.end();
}

bool AnyStepStartsWith(const HostResult& run, const std::wstring& start) {
    const std::vector<std::wstring> steps = run.Steps();
    return std::any_of(steps.begin(), steps.end(), [&](const std::wstring& step) { return step.rfind(start, 0) == 0; });
}

std::wstring InstalledLog() { return ReadUtf16File(DefaultInstallFolder() + L"\\Uninstall.ulog").value_or(L"<no log>"); }

HostResult RunSucceeding(const std::vector<std::wstring>& arguments) {
    HostResult run = RunHost(arguments);
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_EQ(run.Status(), L"Click on 'Next' to continue.");
    return run;
}

// Product variant whose program ends with code 0. The registry step's log entry carries 0 after
// its kind code and the next step's entry carries 1, so the digit records whether the step
// succeeded.
TEST(SoftFailure, ProductThatEndsWithZero) {
    const HostResult run = RunSucceeding({L"/language", L"1", L"/payload", VariantPayloadPath(L"product_exit0")});
    EXPECT_TRUE(HasStep(run, L"Registry Data Writing...Failed")) << run.output;
    EXPECT_TRUE(HasStep(run, L"Installation Data Writing...OK")) << run.output;
    const std::wstring log = InstalledLog();
    EXPECT_NE(log.find(L":06ff:0 -- HKEY_CLASSES_ROOT\\...\r\n"), std::wstring::npos) << log;
    EXPECT_NE(log.find(L":05ff:1 -- "), std::wstring::npos) << log;
    // The maker key's path value is still written although the registry step failed.
    EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, MakerKeyPath, L"Veltrano 7 Path"), DefaultInstallFolder() + L"\\Veltrano.exe");
}

TEST(SoftFailure, DirectXOfAnOlderRevisionIsSkipped) {
    const HostResult run = RunSucceeding({L"/language", L"1", L"/payload", VariantPayloadPath(L"dsetup_old")});
    // An older DirectX revision leaves no DirectX step line at all, whatever its outcome, so a
    // prefix match is used rather than an exact line.
    EXPECT_FALSE(AnyStepStartsWith(run, DirectXText)) << run.output;
    EXPECT_TRUE(HasStep(run, L"Registry Data Writing...OK")) << run.output;
    const std::wstring log = InstalledLog();
    // The DirectX kind code must not occur anywhere in the log when the step was skipped.
    EXPECT_EQ(log.find(L":07ff:"), std::wstring::npos) << log;
}

TEST(SoftFailure, DirectXSetupThatFails) {
    const HostResult run = RunSucceeding({L"/language", L"1", L"/payload", VariantPayloadPath(L"dsetup_fails")});
    // DirectXText followed by "Failed" forms the entire step line, as HasStep compares whole
    // lines.
    EXPECT_TRUE(HasStep(run, std::wstring(DirectXText) + L"Failed")) << run.output;
    EXPECT_TRUE(HasStep(run, L"Registry Data Writing...OK")) << run.output;
    const std::wstring log = InstalledLog();
    EXPECT_NE(log.find(L":07ff:0 -- " + std::wstring(DirectXText) + L"\r\n"), std::wstring::npos) << log;
}

TEST(SoftFailure, UnwritableProgramGroupFolder) {
    // The program group would lie below a file.
    const std::wstring blocker = L"C:\\blocker.txt";
    // A file at this path makes every folder below it impossible to create.
    WriteBytes(blocker, "not a folder");
    const std::wstring menu = blocker + L"\\Group";
    const HostResult run = RunSucceeding(
        {L"/language", L"1", L"/payload", VariantPayloadPath(L"programs_only"), L"/menu-folder", menu});
    EXPECT_TRUE(HasStep(run, L"Shortcuts Creation...Failed")) << run.output;
    const std::wstring desktopLink = CommonDesktop() + L"\\" CV_PRODUCT_TITLE ".lnk";
    const auto link = ReadLink(desktopLink);
    ASSERT_TRUE(link) << "no desktop link";
    EXPECT_EQ(link->target, DefaultInstallFolder() + L"\\Veltrano.exe");
    const std::wstring log = InstalledLog();
    // The program group's folder and link entries are recorded as not done, with empty paths.
    EXPECT_NE(log.find(L":02ff:0 -- \r\n"), std::wstring::npos) << log;
    EXPECT_NE(log.find(L":03ff:0 -- \r\n"), std::wstring::npos) << log;
    // The desktop link is independent of the group and still succeeds.
    EXPECT_NE(log.find(L":04ff:1 -- " + desktopLink + L"\r\n"), std::wstring::npos) << log;
    EXPECT_NE(log.find(L"// Shortcut Path : " + menu + L"\r\n"), std::wstring::npos) << log;
    // The group folder must never appear.
    EXPECT_FALSE(::PathFileExistsW(menu.c_str()));
}

// Once the installation stands, a log that cannot be written fails its step and undoes nothing.
TEST(SoftFailure, LogThatCannotBeWrittenUndoesNothing) {
    const std::wstring folder = DefaultInstallFolder();
    // A folder where the log would go.
    ASSERT_EQ(::SHCreateDirectoryExW(nullptr, (folder + L"\\Uninstall.ulog").c_str(), nullptr), ERROR_SUCCESS);
    const HostResult run = RunSucceeding({L"/language", L"1", L"/payload", VariantPayloadPath(L"programs_only")});
    EXPECT_TRUE(HasStep(run, L"Installation Data Writing...Failed")) << run.output;
    EXPECT_TRUE(HasStep(run, L"Registry Data Writing...OK")) << run.output;
    // The files, links and uninstall key written before the log step all remain.
    EXPECT_TRUE(::PathFileExistsW((folder + L"\\Veltrano.exe").c_str())) << "the installation stands";
    EXPECT_TRUE(::PathFileExistsW((folder + L"\\Uninstall.exe").c_str()));
    EXPECT_TRUE(ReadLink(CommonDesktop() + L"\\Veltrano 7.04d.lnk")) << "its links stay";
    EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, UninstallKeyPath, L"DisplayName"), L"Veltrano 7.04d");
}

}  // namespace
