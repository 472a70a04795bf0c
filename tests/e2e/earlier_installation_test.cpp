// Installations over an earlier one: an update from 7.3.2.1 as an older installer left it,
// and a reinstallation of the same version.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <algorithm>

#include "release_identity.h"
#include "support/handles.h"
#include "support/registry.h"
#include "tests/common/child_process.h"
#include "tests/common/test_environment.h"
#include "tests/e2e/host_run.h"
#include "tests/e2e/installation_checks.h"
#include "tests/e2e/machine_state.h"
#include "tests/e2e/older_installation.h"
#include "tests/e2e/payload_table.h"
#include "tests/e2e/users_sample.h"

namespace {

using namespace e2e;

bool HasStepStartingWith(const HostResult& run, const std::wstring& start) {
    const std::vector<std::wstring> steps = run.Steps();
    return std::any_of(steps.begin(), steps.end(), [&](const std::wstring& step) { return step.rfind(start, 0) == 0; });
}

size_t Count(const std::wstring& text, const std::wstring& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::wstring::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

TEST(EarlierInstallation, UpdateFromAnOlderVersion) {
    const std::wstring folder = DefaultInstallFolder();
    const std::wstring menu = DefaultMenuFolder();
    const std::wstring desktop = CommonDesktop();
    const std::wstring program = folder + L"\\Veltrano.exe";
    const std::wstring userData = UserDataFolder();
    const std::wstring settings = userData + L"\\Settings.ini";
    const std::wstring userLibrary = userData + L"\\UserLibrary.vlb";
    const std::wstring oldMenuLink = menu + L"\\Veltrano 7.03.lnk";
    const std::wstring oldDesktopLink = desktop + L"\\Veltrano 7.03.lnk";
    ExpectedLog expected(folder, menu, L"Veltrano 7.03");
    for (const EarlierEntry& entry : PlantOlderInstallation()) {
        if (entry.kept) expected.Earlier(entry.kind, entry.subtype, true, entry.path);
    }
    ASSERT_FALSE(HasFailure());

    const std::vector<PayloadFile> files = ReadPayloadTable(DemoPayloadPath(), folder);
    for (const PayloadFile& file : files) {
        if (file.kind == cv::temporary || file.kind == cv::sample) continue;
        if (file.destination == settings || file.destination == userLibrary) continue;
        expected.File(file.destination, file.kind);
    }
    expected.Entry(2, -1, true, menu + L"\\" CV_PRODUCT_TITLE ".lnk");
    expected.Entry(3, -1, true, menu + L"\\Uninstall Veltrano.lnk");
    expected.Entry(4, -1, true, desktop + L"\\" CV_PRODUCT_TITLE ".lnk");
    expected.Entry(5, -1, true, UninstallKeyText);
    expected.Entry(6, -1, true, L"HKEY_CLASSES_ROOT\\...");

    const HostResult run = RunHost({L"/language", L"1"});
    ASSERT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_EQ(run.Status(), L"Click on 'Next' to continue.");
    EXPECT_FALSE(HasStepStartingWith(run, DirectXText)) << run.output;
    EXPECT_TRUE(HasStepStartingWith(run, L"Registry Data Writing...OK")) << run.output;

    // Samples are not written; the user's data stays as it is, deleted files stay deleted.
    for (const PayloadFile& file : files) {
        if (file.kind == cv::sample) {
            EXPECT_FALSE(::PathFileExistsW(file.destination.c_str())) << file.destination;
        }
    }
    EXPECT_EQ(ReadBytes(settings), "[General]\r\nLanguage=fr\r\n");
    EXPECT_FALSE(::PathFileExistsW(userLibrary.c_str()));
    // The new program replaced the old one.
    std::uint32_t crc = 0;
    ASSERT_TRUE(FileCrc(program, crc));
    for (const PayloadFile& file : files) {
        if (file.kind == cv::program) {
            EXPECT_EQ(crc, file.crc);
        }
    }

    // The earlier links were replaced.
    EXPECT_FALSE(::PathFileExistsW(oldMenuLink.c_str()));
    EXPECT_FALSE(::PathFileExistsW(oldDesktopLink.c_str()));
    EXPECT_TRUE(ReadLink(menu + L"\\" CV_PRODUCT_TITLE ".lnk"));
    EXPECT_TRUE(ReadLink(desktop + L"\\" CV_PRODUCT_TITLE ".lnk"));

    // The product was told which version it updates.
    EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, L"Veltrano.Project.7", L"RegistrationCommand"),
              L"\"" + program + L"\" /Register /Background /update=0007000300020001");
    // The earlier key was saved and rewritten: its own values stay.
    EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, UninstallKeyPath, L"DisplayName"), L"" CV_PRODUCT_TITLE);
    EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, UninstallKeyPath, L"InstallDate"), L"20200101");

    // The merged log: the earlier entries that still stand, then this installation's.
    EXPECT_EQ(ReadUtf16File(folder + L"\\Uninstall.ulog"), expected.Text());
}

// An update that fails after it replaced the first files gives the older installation back
// whole: its files, links, keys and log.
TEST(EarlierInstallation, FailedUpdateGivesTheOlderInstallationBack) {
    PlantOlderInstallation();
    ASSERT_FALSE(HasFailure());
    StartDisplay();
    const MachineState before = TakeSnapshot();
    const HostResult run = RunHost({L"/language", L"1", L"/payload", VariantPayloadPath(L"wrong_crc_10")});
    const MachineState after = TakeSnapshot();
    EXPECT_EQ(run.exitCode, 1u) << run.output;
    EXPECT_EQ(run.Status(), L"Installation failed (Error Code 3).");
    const std::vector<std::wstring> steps = run.Steps();
    EXPECT_GE(std::count_if(steps.begin(), steps.end(),
                            [](const std::wstring& step) { return step.rfind(L"Copying File", 0) == 0; }),
              10)
        << "the update failed before it replaced anything" << testing::PrintToString(run.output);
    std::wstring differences;
    for (const std::wstring& line : Differences(before, after)) differences += line + L"\n";
    EXPECT_TRUE(differences.empty()) << testing::PrintToString(differences);
}

TEST(EarlierInstallation, ReinstallationOfTheSameVersion) {
    const HostResult first = RunHost({L"/language", L"1"});
    ASSERT_EQ(first.exitCode, 0u) << first.output;
    const std::wstring settings = UserDataFolder() + L"\\Settings.ini";
    ::SetFileAttributesW(settings.c_str(), FILE_ATTRIBUTE_NORMAL);
    WriteBytes(settings, "changed by the user");

    const HostResult second = RunHost({L"/language", L"1"});
    ASSERT_EQ(second.exitCode, 0u) << second.output;
    EXPECT_TRUE(HasStepStartingWith(second, std::wstring(DirectXText) + L"OK")) << second.output;
    EXPECT_EQ(ReadBytes(settings), "changed by the user");

    const std::wstring log = ReadUtf16File(DefaultInstallFolder() + L"\\Uninstall.ulog").value_or(L"");
    EXPECT_NE(log.find(L"// Install " CV_PRODUCT_TITLE " -- Update (" CV_PRODUCT_TITLE ")\r\n"), std::wstring::npos) << log;
    EXPECT_EQ(Count(log, L":0103:1 -- " + settings + L"\r\n"), 1u) << log;
    EXPECT_EQ(Count(log, L":07ff:1 -- "), 1u) << log;
    // Every other file was replaced and recorded once.
    EXPECT_EQ(Count(log, L":0101:1 -- " + DefaultInstallFolder() + L"\\Veltrano.exe\r\n"), 1u) << log;
    EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, L"Veltrano.Project.7", L"RegistrationCommand"),
              L"\"" + DefaultInstallFolder() + L"\\Veltrano.exe\" /Register /Background");
}

// A sample the user edited before an update stays the user's: the update renews the log, and
// the uninstallation that follows must not take the edited sample for an untouched one.
TEST(EarlierInstallation, SampleEditedBeforeAnUpdateOutlivesTheUninstallation) {
    const HostResult first = RunHost({L"/language", L"1"});
    ASSERT_EQ(first.exitCode, 0u) << first.output;
    const std::wstring folder = DefaultInstallFolder();
    std::vector<std::wstring> samples;
    for (const PayloadFile& file : ReadPayloadTable(DemoPayloadPath(), folder)) {
        if (file.kind == cv::sample) samples.push_back(file.destination);
    }
    ASSERT_GE(samples.size(), 2u);
    const std::wstring& edited = samples.front();
    const std::wstring& untouched = samples.back();
    ::SetFileAttributesW(edited.c_str(), FILE_ATTRIBUTE_NORMAL);
    WriteBytes(edited, "edited by the user");

    // The installed program becomes 7.3.2.1: the next run is an update, which keeps the samples.
    const std::wstring program = folder + L"\\Veltrano.exe";
    ::SetFileAttributesW(program.c_str(), FILE_ATTRIBUTE_NORMAL);
    ASSERT_TRUE(::CopyFileW(test::FixturePath(L"e2e_older_product.exe").c_str(), program.c_str(), FALSE));
    const HostResult update = RunHost({L"/language", L"1"});
    ASSERT_EQ(update.exitCode, 0u) << update.output;
    EXPECT_EQ(ReadBytes(edited), "edited by the user");

    const test::ChildProcess uninstall(folder + L"\\Uninstall.exe", L"/S");
    ASSERT_TRUE(uninstall.Wait(120000));
    EXPECT_EQ(ReadBytes(edited), "edited by the user") << "the edited sample is kept";
    EXPECT_FALSE(::PathFileExistsW(untouched.c_str())) << "an untouched sample goes: " << untouched;
}

// Installing the same version again finds a sample the user changed: it stays the user's, the
// payload's is not written over it, and the uninstallation after that keeps it too.
TEST(EarlierInstallation, ReinstallationKeepsASampleTheUserChanged) {
    const HostResult first = RunHost({L"/language", L"1"});
    ASSERT_EQ(first.exitCode, 0u) << first.output;
    const EditedSample sample = EditOneSample();

    const HostResult again = RunHost({L"/language", L"1"});
    ASSERT_EQ(again.exitCode, 0u) << again.output;
    ExpectUsersSampleKept(again, sample);

    const test::ChildProcess uninstall(DefaultInstallFolder() + L"\\Uninstall.exe", L"/S");
    ASSERT_TRUE(uninstall.Wait(120000));
    EXPECT_EQ(ReadBytes(sample.path), UsersSampleText);
    EXPECT_FALSE(::PathFileExistsW(sample.untouched.destination.c_str())) << sample.untouched.destination;
}

// The Uninstall key is gone and a reinstallation starts from the download folder, where any
// program of the user could have put a log: what it names is never moved aside or deleted.
TEST(EarlierInstallation, LogBesideTheInstallerNamesNothingItActsOn) {
    const HostResult first = RunHost({L"/language", L"1"});
    ASSERT_EQ(first.exitCode, 0u) << first.output;
    const std::wstring downloads = ShellFolder(CSIDL_PROFILE) + L"\\Downloads";
    const int made = ::SHCreateDirectoryExW(nullptr, downloads.c_str(), nullptr);
    ASSERT_TRUE(made == ERROR_SUCCESS || made == ERROR_ALREADY_EXISTS) << made;
    const std::wstring host = downloads + L"\\install_host.exe";
    ASSERT_TRUE(::CopyFileW(test::FixturePath(L"install_host.exe").c_str(), host.c_str(), FALSE));
    const std::wstring victims = L"C:\\Victim";
    ASSERT_TRUE(::CreateDirectoryW(victims.c_str(), nullptr));

    // A log in a folder that its user can write is read for nothing; were it read, a line
    // outside the format would end the reading there and a line naming what the installation
    // never makes would leave the whole log unread.
    const struct {
        const char* what;
        int kind;
        std::wstring victim;
        std::wstring logged;
        bool readAsNone;
    } cases[] = {
        {"program group's link naming a file", 2, victims + L"\\a.txt", victims + L"\\a.txt", true},
        {"desktop link cut short by a NUL", 4, victims + L"\\b.txt", victims + L"\\b.txt" + std::wstring(1, L'\0') + L".lnk",
         true},
        {"uninstall link outside the Start menu", 3, victims + L"\\c.lnk", victims + L"\\c.lnk", true},
    };
    for (const auto& c : cases) {
        WriteBytes(c.victim, "the user's");
        std::wstring planted = L"// Uninstall Log File v1\r\n// ############ WARNING: Do not delete or modify this file. ############\r\n"
                               L"// Install " CV_PRODUCT_TITLE "\r\n// Install Path : " + DefaultInstallFolder() +
                               L"\r\n// Shortcut Path : " + DefaultMenuFolder() + L"\r\n// ----\r\n";
        planted += LogLine(0, c.kind, -1, true, c.logged);
        WriteBytes(downloads + L"\\Uninstall.ulog",
                   "\xFF\xFE" + std::string(reinterpret_cast<const char*>(planted.data()), planted.size() * sizeof(wchar_t)));
        ASSERT_EQ(::RegDeleteTreeW(HKEY_LOCAL_MACHINE, UninstallKeyPath), ERROR_SUCCESS) << c.what;

        const HostResult run = RunHost({L"/language", L"1"}, {host});
        EXPECT_EQ(run.exitCode, 0u) << c.what << run.output;
        EXPECT_EQ(ReadBytes(c.victim), "the user's") << c.what;
        const std::wstring log = ReadUtf16File(DefaultInstallFolder() + L"\\Uninstall.ulog").value_or(L"");
        EXPECT_EQ(log.find(victims), std::wstring::npos) << c.what << testing::PrintToString(log);
        EXPECT_EQ(log.find(L"// Install " CV_PRODUCT_TITLE "\r\n") != std::wstring::npos, c.readAsNone) << c.what;
    }
}

// A log beside the installer, in a folder that its user may write, names the all-users
// StartUp folder as the program group and another product's link as the earlier one: the
// installation goes on as a first one, its links in the default group, the other link left.
TEST(EarlierInstallation, LogBesideTheInstallerSteersNoShortcut) {
    const HostResult first = RunHost({L"/language", L"1"});
    ASSERT_EQ(first.exitCode, 0u) << first.output;
    const std::wstring setup = L"C:\\Setup";
    ASSERT_TRUE(::CreateDirectoryW(setup.c_str(), nullptr));
    const std::wstring host = setup + L"\\install_host.exe";
    ASSERT_TRUE(::CopyFileW(test::FixturePath(L"install_host.exe").c_str(), host.c_str(), FALSE));
    const std::wstring startUp = ShellFolder(CSIDL_COMMON_STARTUP);
    const std::wstring otherGroup = ShellFolder(CSIDL_COMMON_PROGRAMS) + L"\\Orvo 2";
    const std::wstring otherLink = otherGroup + L"\\Orvo 2.lnk";
    ASSERT_EQ(::SHCreateDirectoryExW(nullptr, otherGroup.c_str(), nullptr), ERROR_SUCCESS);
    MakeLink(otherLink, ShellFolder(CSIDL_WINDOWS) + L"\\notepad.exe");
    std::wstring planted = L"// Uninstall Log File v1\r\n// ############ WARNING: Do not delete or modify this file. ############\r\n"
                           L"// Install " CV_PRODUCT_TITLE "\r\n// Install Path : " + DefaultInstallFolder() +
                           L"\r\n// Shortcut Path : " + startUp + L"\r\n// ----\r\n";
    planted += LogLine(0, 2, -1, true, otherLink);
    WriteBytes(setup + L"\\Uninstall.ulog",
               "\xFF\xFE" + std::string(reinterpret_cast<const char*>(planted.data()), planted.size() * sizeof(wchar_t)));
    ASSERT_EQ(::RegDeleteTreeW(HKEY_LOCAL_MACHINE, UninstallKeyPath), ERROR_SUCCESS);

    HostLaunch launch;
    launch.program = host;
    const HostResult run = RunHost({L"/language", L"1"}, launch);
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_TRUE(ReadLink(otherLink)) << "another product's link stays";
    EXPECT_TRUE(ReadLink(DefaultMenuFolder() + L"\\" CV_PRODUCT_TITLE ".lnk"));
    EXPECT_FALSE(::PathFileExistsW((startUp + L"\\" CV_PRODUCT_TITLE ".lnk").c_str()));
    const std::wstring log = ReadUtf16File(DefaultInstallFolder() + L"\\Uninstall.ulog").value_or(L"");
    EXPECT_EQ(log.find(otherLink), std::wstring::npos) << testing::PrintToString(log);
    EXPECT_EQ(log.find(startUp), std::wstring::npos) << testing::PrintToString(log);
}

// The installation's own log names a system folder of the Start menu as its program group:
// a reinstallation offers the default group instead.
TEST(EarlierInstallation, ProgramGroupOfTheLogIsNeverAStartMenuSystemFolder) {
    const std::wstring logPath = DefaultInstallFolder() + L"\\Uninstall.ulog";
    for (const int csidl : {CSIDL_COMMON_STARTUP, CSIDL_COMMON_PROGRAMS, CSIDL_STARTUP}) {
        const HostResult first = RunHost({L"/language", L"1"});
        ASSERT_EQ(first.exitCode, 0u) << first.output;
        const std::wstring system = ShellFolder(csidl);
        std::wstring log = ReadUtf16File(logPath).value_or(L"");
        const std::wstring shortcutLine = L"// Shortcut Path : " + DefaultMenuFolder() + L"\r\n";
        const std::size_t at = log.find(shortcutLine);
        ASSERT_NE(at, std::wstring::npos) << testing::PrintToString(log);
        log.replace(at, shortcutLine.size(), L"// Shortcut Path : " + system + L"\r\n");
        ::SetFileAttributesW(logPath.c_str(), FILE_ATTRIBUTE_NORMAL);
        WriteBytes(logPath, "\xFF\xFE" + std::string(reinterpret_cast<const char*>(log.data()), log.size() * sizeof(wchar_t)));

        const HostResult again = RunHost({L"/language", L"1"});
        EXPECT_EQ(again.exitCode, 0u) << again.output;
        EXPECT_TRUE(ReadLink(DefaultMenuFolder() + L"\\" CV_PRODUCT_TITLE ".lnk")) << csidl;
        EXPECT_FALSE(::PathFileExistsW((system + L"\\" CV_PRODUCT_TITLE ".lnk").c_str())) << csidl;
    }
}

}  // namespace
