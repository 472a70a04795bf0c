// The installed uninstaller run after an installation: what it gives back, what it keeps,
// what it refuses and what it reports.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>
#include <shlwapi.h>
#include <tlhelp32.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "demo/uninstaller/uninstaller_ids.h"
#include "release_identity.h"
#include "support/handles.h"
#include "tests/common/child_process.h"
#include "tests/common/file_security.h"
#include "tests/common/message_box_driver.h"
#include "tests/common/planted_link.h"
#include "tests/common/restricted_token.h"
#include "tests/common/test_environment.h"
#include "tests/common/window_screenshot.h"
#include "tests/common/window_text.h"
#include "tests/e2e/host_run.h"
#include "tests/e2e/installation_checks.h"
#include "tests/e2e/machine_reset.h"
#include "tests/e2e/machine_state.h"
#include "tests/e2e/payload_table.h"
#include "tests/e2e/users_sample.h"

namespace {

using namespace e2e;

enum UninstallerExit : DWORD { Removed = 0, NothingRemoved = 1, PartlyRemoved = 2 };

std::wstring InstalledUninstaller() { return DefaultInstallFolder() + L"\\Uninstall.exe"; }
std::wstring InstalledLog() { return DefaultInstallFolder() + L"\\Uninstall.ulog"; }
std::wstring UserDataFolder() { return ShellFolder(CSIDL_APPDATA) + L"\\Corvenna\\Veltrano 7"; }

std::wstring Joined(const std::vector<std::wstring>& lines) {
    std::wstring text;
    for (const std::wstring& line : lines) text += line + L"\n";
    return text;
}

// The log's bytes as the installer writes them: UTF-16LE after a byte-order mark.
std::string LogBytes(const std::wstring& text) {
    return "\xFF\xFE" + std::string(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
}

void ReplaceLog(const std::string& bytes) {
    ::SetFileAttributesW(InstalledLog().c_str(), FILE_ATTRIBUTE_NORMAL);
    WriteBytes(InstalledLog(), bytes);
}

// Installs in English unless the arguments say otherwise.
void Install(const std::vector<std::wstring>& arguments = {L"/language", L"1"}) {
    const HostResult run = RunHost(arguments);
    ASSERT_EQ(run.exitCode, 0u) << run.output;
}

// Runs the installed uninstaller and waits for it, then for the copy that removes its file.
DWORD RunUninstaller(const std::wstring& arguments, const std::wstring& uninstaller = InstalledUninstaller()) {
    const test::ChildProcess process(uninstaller, arguments);
    EXPECT_TRUE(process.Wait(120000));
    const DWORD exitCode = process.ExitCode();
    if (exitCode == NothingRemoved) return exitCode;
    for (int wait = 0; wait < 300; ++wait) {
        if (!::PathFileExistsW(uninstaller.c_str()) && TempEntries(TempFolder() + L"cv*.tmp").empty() &&
            TempEntries(TempFolder() + L"cv{*").empty()) {
            break;
        }
        ::Sleep(100);
    }
    return exitCode;
}

// The machine before, with the files that the removal keeps and the folders that hold them
// as they are now.
MachineState WithKept(const MachineState& before, const MachineState& after, const std::vector<std::wstring>& kept) {
    MachineState expected = before;
    for (std::wstring path : kept) {
        while (!path.empty() && !before.files.count(path)) {
            const auto now = after.files.find(path);
            if (now != after.files.end()) expected.files[path] = now->second;
            path = path.substr(0, path.find_last_of(L'\\'));
        }
    }
    return expected;
}

std::vector<std::wstring> FilesOfKind(std::uint32_t kind) {
    std::vector<std::wstring> paths;
    for (const PayloadFile& file : ReadPayloadTable(DemoPayloadPath(), DefaultInstallFolder()))
        if (file.kind == kind) paths.push_back(file.destination);
    return paths;
}

TEST(Uninstall, GivesTheMachineBackAndKeepsTheUsersData) {
    StartDisplay();
    const MachineState before = TakeSnapshot();
    Install();
    // The user changes one sample after the installation; the others stay as installed.
    const std::vector<std::wstring> samples = FilesOfKind(cv::sample);
    ASSERT_FALSE(samples.empty());
    WriteBytes(samples.front(), "changed by the user");

    EXPECT_EQ(RunUninstaller(L"/S"), Removed);
    const MachineState after = TakeSnapshot();

    std::vector<std::wstring> kept = FilesOfKind(cv::user_data);
    kept.push_back(samples.front());
    const std::vector<std::wstring> differences = Differences(WithKept(before, after, kept), after);
    EXPECT_TRUE(differences.empty()) << testing::PrintToString(Joined(differences));
    EXPECT_EQ(ReadBytes(samples.front()), "changed by the user");
    EXPECT_FALSE(::PathFileExistsW(DefaultInstallFolder().c_str()));
}

// The uninstaller keeps a sample the user changed; installing the product again finds it and
// keeps it as well, unrecorded, so that the next uninstallation keeps it once more.
TEST(Uninstall, AKeptSampleOutlivesTheNextInstallation) {
    Install();
    const EditedSample sample = EditOneSample();
    EXPECT_EQ(RunUninstaller(L"/S"), Removed);
    ASSERT_EQ(ReadBytes(sample.path), UsersSampleText);
    ASSERT_FALSE(::PathFileExistsW(sample.untouched.destination.c_str())) << sample.untouched.destination;

    const HostResult again = RunHost({L"/language", L"1"});
    ASSERT_EQ(again.exitCode, 0u) << again.output;
    ExpectUsersSampleKept(again, sample);

    EXPECT_EQ(RunUninstaller(L"/S"), Removed);
    EXPECT_EQ(ReadBytes(sample.path), UsersSampleText);
    EXPECT_FALSE(::PathFileExistsW(sample.untouched.destination.c_str())) << sample.untouched.destination;
}

// The payload that a release packs from a maker's manifest, with the signed uninstaller: every
// file lands where its placeholder says, and the uninstaller gives the machine back but for
// the users' data.
TEST(Uninstall, AMakersFilesFromTheirManifestInstallAndUninstall) {
    StartDisplay();
    const MachineState before = TakeSnapshot();
    const std::wstring payload = VariantPayloadPath(L"makers_files");
    const HostResult run = RunHost({L"/language", L"1", L"/payload", payload});
    ASSERT_EQ(run.exitCode, 0u) << run.output;

    const std::vector<PayloadFile> files = ReadPayloadTable(payload, DefaultInstallFolder());
    ASSERT_EQ(files.size(), 7u);
    std::vector<std::wstring> kept;
    for (const PayloadFile& file : files) {
        if (file.kind == cv::temporary) continue;
        std::uint32_t crc = 0;
        ASSERT_TRUE(FileCrc(file.destination, crc)) << file.destination;
        EXPECT_EQ(crc, file.crc) << file.destination;
        if (file.kind == cv::user_data) kept.push_back(file.destination);
    }

    EXPECT_EQ(RunUninstaller(L"/S"), Removed);
    const MachineState after = TakeSnapshot();
    const std::vector<std::wstring> differences = Differences(WithKept(before, after, kept), after);
    EXPECT_TRUE(differences.empty()) << testing::PrintToString(Joined(differences));
    EXPECT_FALSE(::PathFileExistsW(DefaultInstallFolder().c_str()));
}

TEST(Uninstall, AfterAnUpdateRemovesTheFilesOfBothInstallations) {
    StartDisplay();
    const MachineState before = TakeSnapshot();

    // What the installer of 7.3.2.1 left: its program, uninstaller and a library that the new
    // version no longer has, the user's settings, its keys and its log.
    const std::wstring folder = DefaultInstallFolder();
    const std::wstring program = folder + L"\\Veltrano.exe";
    const std::wstring legacy = folder + L"\\Legacy.vlb";
    const std::wstring settings = UserDataFolder() + L"\\Settings.ini";
    for (const std::wstring& path : {folder, UserDataFolder()})
        ASSERT_EQ(::SHCreateDirectoryExW(nullptr, path.c_str(), nullptr), ERROR_SUCCESS) << path;
    ASSERT_TRUE(::CopyFileW(test::FixturePath(L"e2e_older_product.exe").c_str(), program.c_str(), FALSE));
    WriteBytes(folder + L"\\Uninstall.exe", "the uninstaller of 7.03");
    WriteBytes(legacy, "a library of 7.03");
    WriteBytes(settings, "[General]\r\nLanguage=fr\r\n");
    {
        cv::unique_hkey key;
        ASSERT_EQ(::RegCreateKeyExW(HKEY_LOCAL_MACHINE, UninstallKeyPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                    key.put(), nullptr),
                  ERROR_SUCCESS);
        const std::string uninstaller = StringData(folder + L"\\Uninstall.exe");
        ::RegSetValueExW(key.get(), L"UninstallString", 0, REG_SZ, reinterpret_cast<const BYTE*>(uninstaller.data()),
                         static_cast<DWORD>(uninstaller.size()));
        cv::unique_hkey maker;
        ASSERT_EQ(::RegCreateKeyExW(HKEY_LOCAL_MACHINE, MakerKeyPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                    maker.put(), nullptr),
                  ERROR_SUCCESS);
        const std::string path = StringData(program);
        ::RegSetValueExW(maker.get(), L"Veltrano 7 Path", 0, REG_SZ, reinterpret_cast<const BYTE*>(path.data()),
                         static_cast<DWORD>(path.size()));
    }
    const struct {
        int kind;
        int subtype;
        std::wstring path;
    } earlier[] = {
        {0, -1, ShellFolder(CSIDL_PROGRAM_FILES) + L"\\Corvenna"},
        {0, -1, folder},
        {1, 1, program},
        {1, 2, folder + L"\\Uninstall.exe"},
        {1, 0, legacy},
        {0, -1, ShellFolder(CSIDL_APPDATA) + L"\\Corvenna"},
        {0, -1, UserDataFolder()},
        {1, 3, settings},
        {5, -1, L"HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Veltrano 7"},
    };
    std::wstring log = L"// Uninstall Log File v1\r\n// ############ WARNING: Do not delete or modify this file. ############\r\n"
                       L"// Install Veltrano 7.03\r\n// Install Path : " + folder + L"\r\n// Shortcut Path : " +
                       DefaultMenuFolder() + L"\r\n// ----\r\n";
    for (size_t i = 0; i < std::size(earlier); ++i) log += LogLine(i, earlier[i].kind, earlier[i].subtype, true, earlier[i].path);
    WriteBytes(InstalledLog(), LogBytes(log));

    Install();
    ASSERT_TRUE(::PathFileExistsW(legacy.c_str()));
    EXPECT_EQ(RunUninstaller(L"/S"), Removed);
    const MachineState after = TakeSnapshot();

    std::vector<std::wstring> kept = FilesOfKind(cv::user_data);
    const std::vector<std::wstring> differences = Differences(WithKept(before, after, kept), after);
    EXPECT_TRUE(differences.empty()) << testing::PrintToString(Joined(differences));
    EXPECT_EQ(ReadBytes(settings), "[General]\r\nLanguage=fr\r\n");
    EXPECT_FALSE(::PathFileExistsW(legacy.c_str()));
}

// An update into another folder: the new log carries the first installation's entries, and
// the uninstaller removes both installations, the first one's log included.
TEST(Uninstall, AfterAnUpdateIntoAnotherFolderRemovesBothInstallations) {
    StartDisplay();
    const MachineState before = TakeSnapshot();
    Install();
    const std::wstring moved = L"C:\\Apps\\Veltrano 7";
    Install({L"/language", L"1", L"/folder", moved});
    ASSERT_TRUE(::PathFileExistsW(InstalledLog().c_str()));
    ASSERT_TRUE(::PathFileExistsW((DefaultInstallFolder() + L"\\Veltrano.exe").c_str()));
    const std::wstring log = ReadUtf16File(moved + L"\\Uninstall.ulog").value_or(L"");
    EXPECT_NE(log.find(L"\r\n// Earlier Install Path : " + DefaultInstallFolder() + L"\r\n"), std::wstring::npos)
        << testing::PrintToString(log);

    EXPECT_EQ(RunUninstaller(L"/S", moved + L"\\Uninstall.exe"), Removed);
    const MachineState after = TakeSnapshot();

    const std::vector<std::wstring> differences =
        Differences(WithKept(before, after, FilesOfKind(cv::user_data)), after);
    EXPECT_TRUE(differences.empty()) << testing::PrintToString(Joined(differences));
    EXPECT_FALSE(::PathFileExistsW(DefaultInstallFolder().c_str()));
    EXPECT_FALSE(::PathFileExistsW(moved.c_str()));
}

// The log as an installation by another account of the machine left it: every path in this
// account's profile moved to that account's, with what lies there.
void MoveToProfile(const std::wstring& profile, const std::vector<std::wstring>& trees) {
    const std::wstring own = ShellFolder(CSIDL_PROFILE);
    for (const std::wstring& tree : trees) {
        const std::wstring target = profile + tree.substr(own.size());
        ASSERT_EQ(::SHCreateDirectoryExW(nullptr, target.substr(0, target.find_last_of(L'\\')).c_str(), nullptr),
                  ERROR_SUCCESS)
            << target;
        ASSERT_TRUE(::MoveFileW(tree.c_str(), target.c_str())) << tree;
    }
    std::wstring log = ReadUtf16File(InstalledLog()).value_or(L"");
    ASSERT_FALSE(log.empty());
    for (std::size_t at = log.find(own + L"\\"); at != std::wstring::npos; at = log.find(own + L"\\", at)) {
        log.replace(at, own.size(), profile);
        at += profile.size();
    }
    ReplaceLog(LogBytes(log));
}

// Another administrator removes the product that an account installed with its program group
// in its own Start menu: the installing account's folders are the installation's once the
// system lists that account's profile; a profile it does not list is no account's, and a log
// that names one is refused whole.
TEST(Uninstall, AnotherAdministratorRemovesWhatTheInstallingAccountGot) {
    StartDisplay();
    const std::wstring group = ShellFolder(CSIDL_PROGRAMS) + L"\\Corvenna\\Veltrano 7";
    Install({L"/language", L"1", L"/menu-folder", group});
    const std::wstring own = ShellFolder(CSIDL_PROFILE);
    const std::wstring profile = own.substr(0, own.find_last_of(L'\\')) + L"\\Installer";
    const std::wstring makersData = ShellFolder(CSIDL_APPDATA) + L"\\Corvenna";
    MoveToProfile(profile, {makersData, ShellFolder(CSIDL_PROGRAMS) + L"\\Corvenna"});
    ASSERT_FALSE(HasFailure());
    const std::wstring theirGroup = profile + group.substr(own.size());
    const std::wstring theirLink = theirGroup + L"\\" CV_PRODUCT_TITLE ".lnk";
    ASSERT_TRUE(ReadLink(theirLink));

    // Not yet an account of the machine.
    MachineState before = TakeSnapshot();
    EXPECT_EQ(RunUninstaller(L"/S"), NothingRemoved);
    std::vector<std::wstring> differences = Differences(before, TakeSnapshot());
    EXPECT_TRUE(differences.empty()) << testing::PrintToString(Joined(differences));

    // Another account's things, which no log names, stay whatever happens.
    const std::wstring other = own.substr(0, own.find_last_of(L'\\')) + L"\\Other";
    const std::wstring othersSettings = other + L"\\AppData\\Roaming\\Corvenna\\Veltrano 7\\Settings.ini";
    ASSERT_EQ(::SHCreateDirectoryExW(nullptr, (other + L"\\AppData\\Roaming\\Corvenna\\Veltrano 7").c_str(),
                                     nullptr),
              ERROR_SUCCESS);
    WriteBytes(othersSettings, "another account's");
    const std::wstring profileList = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList\\";
    for (const auto& [sid, folder] : {std::pair<std::wstring, std::wstring>{L"S-1-5-21-1111-2222-3333-1001", profile},
                                      {L"S-1-5-21-1111-2222-3333-1002", other}}) {
        cv::unique_hkey key;
        ASSERT_EQ(::RegCreateKeyExW(HKEY_LOCAL_MACHINE, (profileList + sid).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                    nullptr, key.put(), nullptr),
                  ERROR_SUCCESS);
        const std::string data = StringData(folder);
        ASSERT_EQ(::RegSetValueExW(key.get(), L"ProfileImagePath", 0, REG_EXPAND_SZ,
                                   reinterpret_cast<const BYTE*>(data.data()), static_cast<DWORD>(data.size())),
                  ERROR_SUCCESS);
    }
    EXPECT_EQ(RunUninstaller(L"/S"), Removed);

    std::size_t theirsKept = 0;
    for (const std::wstring& path : FilesOfKind(cv::user_data)) {
        if (path.rfind(own + L"\\", 0) != 0) continue;
        const std::wstring theirs = profile + path.substr(own.size());
        EXPECT_TRUE(::PathFileExistsW(theirs.c_str())) << "the user's data is kept: " << theirs;
        ++theirsKept;
    }
    EXPECT_GT(theirsKept, 0u);
    EXPECT_FALSE(::PathFileExistsW(theirLink.c_str()));
    EXPECT_FALSE(::PathFileExistsW(theirGroup.c_str()));
    EXPECT_FALSE(::PathFileExistsW(DefaultInstallFolder().c_str()));
    EXPECT_EQ(ReadBytes(othersSettings), "another account's");
}

// A log that names a program of a data folder, which other users may write, as the newest
// program: the uninstaller runs for the unregistration only the program in the installation
// folder. The planted one would end at once with code 2.
TEST(Uninstall, RunsForUnregistrationOnlyTheProgramInTheInstallationFolder) {
    Install();
    const std::wstring planted = ShellFolder(CSIDL_COMMON_APPDATA) + L"\\Corvenna\\Veltrano 7\\Tool.exe";
    ASSERT_TRUE(::CopyFileW(test::FixturePath(L"e2e_hold_file.exe").c_str(), planted.c_str(), FALSE));
    std::wstring log = ReadUtf16File(InstalledLog()).value_or(L"");
    std::size_t entries = 0;
    for (const std::wstring& line : Lines(log)) entries += line.rfind(L"//", 0) != 0 && !line.empty();
    log += LogLine(entries, 1, 1, true, planted);
    ReplaceLog(LogBytes(log));
    ASSERT_TRUE(KeyExists(HKEY_CLASSES_ROOT, L"Veltrano.Project.7"));

    EXPECT_EQ(RunUninstaller(L"/S"), Removed);
    EXPECT_EQ(ReadUtf16File(DefaultInstallFolder() + L"\\Uninstall report.txt"), std::nullopt);
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, L"Veltrano.Project.7")) << "the product unregistered itself";
}

TEST(Uninstall, FileInUseIsReportedAndTheRestRemoved) {
    Install();
    const std::wstring held = DefaultInstallFolder() + L"\\Lang\\Veltrano.de.dll";
    const cv::unique_file holder(::CreateFileW(held.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                               FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(holder) << ::GetLastError();

    EXPECT_EQ(RunUninstaller(L"/S"), PartlyRemoved);

    EXPECT_TRUE(::PathFileExistsW(held.c_str()));
    const std::wstring report = ReadUtf16File(DefaultInstallFolder() + L"\\Uninstall report.txt").value_or(L"");
    EXPECT_EQ(report.rfind(held + L"\t", 0), 0u) << testing::PrintToString(report);
    EXPECT_EQ(Lines(report).size(), 1u) << testing::PrintToString(report);
    // Everything else went, the uninstaller and its log included.
    for (const std::wstring& path : FilesOfKind(cv::language_library)) {
        if (path != held) {
            EXPECT_FALSE(::PathFileExistsW(path.c_str())) << path;
        }
    }
    for (const std::wstring& path : {DefaultInstallFolder() + L"\\Veltrano.exe", InstalledUninstaller(), InstalledLog(),
                                     DefaultMenuFolder(), CommonDesktop() + L"\\" CV_PRODUCT_TITLE ".lnk"})
        EXPECT_FALSE(::PathFileExistsW(path.c_str())) << path;
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, UninstallKeyPath));
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, L"Veltrano.Project.7"));
    EXPECT_TRUE(TempEntries(TempFolder() + L"cv*.tmp").empty());
}

// The details of the uninstaller's progress window. A control of another process answers
// only the message itself.
std::wstring DetailsText(HWND progress) { return test::WindowText(::GetDlgItem(progress, IDC_UNINSTALL_DETAILS)); }

TEST(Uninstall, AsksShowsItsProgressAndEnds) {
    Install();
    const std::wstring uninstallerPath = InstalledUninstaller();
    test::ChildProcess uninstaller(uninstallerPath);
    const test::MessageBoxView question = test::WaitForMessageBox(uninstaller.id());
    EXPECT_EQ(question.text, L"Do you want to remove '" CV_PRODUCT_TITLE "' and all of its components?");
    EXPECT_EQ(question.ButtonIds(), (std::vector<int>{IDYES, IDNO}));
    test::PressButton(question, IDYES);
    ASSERT_TRUE(test::WaitUntilClosed(question.window));

    const test::MessageBoxView end = test::WaitForMessageBox(uninstaller.id(), 120000);
    EXPECT_EQ(end.text, L"'" CV_PRODUCT_TITLE "' has been removed from your computer. Your own files have been kept.");
    // The progress window owns the last message, with every step in its details.
    ASSERT_NE(end.owner, nullptr);
    wchar_t title[64] = {};
    ::GetWindowTextW(end.owner, title, 64);
    EXPECT_STREQ(title, L"Uninstall Veltrano");
    const std::wstring text = DetailsText(end.owner);
    const std::vector<std::wstring> lines = Lines(text);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines.front(), L"Removing File types...OK");
    // What an installation finds the product by goes after everything else the log records.
    EXPECT_EQ(lines[lines.size() - 2], L"Removing Registry data...OK");
    EXPECT_EQ(lines.back(), L"Removing " + DefaultInstallFolder() + L"\\Veltrano.exe...OK");
    const auto has = [&lines](const std::wstring& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    EXPECT_TRUE(has(L"Removing " + DefaultInstallFolder() + L"\\Veltrano.exe...OK")) << testing::PrintToString(text);
    EXPECT_TRUE(has(L"Removing " + UserDataFolder() + L"\\Settings.ini...Kept")) << testing::PrintToString(text);
    EXPECT_TRUE(has(L"Removing " + DefaultInstallFolder() + L"...Kept")) << testing::PrintToString(text);
    const std::wstring screenshot = test::ProgramFolder() + L"uninstall_progress.png";
    EXPECT_TRUE(test::SaveWindowPng(end.owner, screenshot));
    std::wcout << L"screenshot: " << screenshot << std::endl;

    test::PressButton(end, IDOK);
    ASSERT_TRUE(uninstaller.Wait());
    EXPECT_EQ(uninstaller.ExitCode(), Removed);
    for (int wait = 0; wait < 300 && ::PathFileExistsW(uninstallerPath.c_str()); ++wait) ::Sleep(100);
    EXPECT_FALSE(::PathFileExistsW(DefaultInstallFolder().c_str()));
}

std::size_t LineStart(const std::wstring& log, int line) {
    std::size_t at = 0;
    for (int i = 0; i < line; ++i) at = log.find(L"\r\n", at) + 2;
    return at;
}

// Runs the uninstaller as a user does, answers its first message with button and expects it
// to end having removed nothing; the message's text.
std::wstring FirstMessageAnswered(int button) {
    const test::ChildProcess uninstaller(InstalledUninstaller());
    const test::MessageBoxView box = test::WaitForMessageBox(uninstaller.id());
    // Another message than the one expected is closed with its last button, No or Cancel.
    EXPECT_TRUE(box.HasButton(button)) << testing::PrintToString(box.text);
    test::PressButton(box, box.HasButton(button) ? button : box.buttons.back().first);
    EXPECT_TRUE(uninstaller.Wait());
    EXPECT_EQ(uninstaller.ExitCode(), NothingRemoved);
    return box.text;
}

// Every log the uninstaller cannot take whole is refused with the message that says why,
// and nothing is removed; then No at its question, and a run while the installer runs,
// remove nothing either. One installation serves them all.
TEST(Uninstall, RefusesWhatItCannotTrustAndRemovesNothing) {
    StartDisplay();
    Install();
    const std::wstring log = ReadUtf16File(InstalledLog()).value_or(L"");
    ASSERT_FALSE(log.empty());
    const std::wstring logPath = InstalledLog();
    const auto damaged = [&](const wchar_t* line) {
        return L"The uninstall log '" + logPath + L"' is damaged (line " + line + L"). Nothing has been removed.";
    };
    const std::wstring unreadable =
        L"The uninstall log '" + logPath + L"' is missing or cannot be read. Nothing has been removed.";
    const std::wstring winIni = ShellFolder(CSIDL_WINDOWS) + L"\\win.ini";
    std::wstring outside = log;
    const std::size_t path = outside.find(L":0100:1 -- ") + 11;
    outside.replace(path, outside.find(L"\r\n", path) - path, winIni);
    std::wstring damagedEntry = log;
    damagedEntry[LineStart(log, 16) + 4] = L'#';
    std::string overLimit = LogBytes(log);
    overLimit.resize((4 << 20) + 2, ' ');

    const struct {
        const char* what;
        std::optional<std::string> bytes;  // none: no log at all
        std::wstring expected;
    } cases[] = {
        {"a truncated header", LogBytes(log.substr(0, LineStart(log, 3))), damaged(L"4")},
        {"a damaged entry line", LogBytes(damagedEntry), damaged(L"17")},
        {"a file outside the installation", LogBytes(outside),
         L"The uninstall log '" + logPath + L"' names a file outside the installation's folders: " + winIni +
             L". Nothing has been removed."},
        {"no log", std::nullopt, unreadable},
        {"an empty log", std::string(), unreadable},
        {"a log over four megabytes", overLimit, unreadable},
    };
    for (const auto& c : cases) {
        if (c.bytes) {
            ReplaceLog(*c.bytes);
        } else {
            ::SetFileAttributesW(logPath.c_str(), FILE_ATTRIBUTE_NORMAL);
            ASSERT_TRUE(::DeleteFileW(logPath.c_str())) << c.what;
        }
        const MachineState before = TakeSnapshot();
        EXPECT_EQ(FirstMessageAnswered(IDOK), c.expected) << c.what;
        const std::vector<std::wstring> differences = Differences(before, TakeSnapshot());
        EXPECT_TRUE(differences.empty()) << c.what << testing::PrintToString(Joined(differences));
    }

    ReplaceLog(LogBytes(log));
    MachineState before = TakeSnapshot();
    EXPECT_EQ(FirstMessageAnswered(IDNO), L"Do you want to remove 'Veltrano 7.04d' and all of its components?");
    std::vector<std::wstring> differences = Differences(before, TakeSnapshot());
    EXPECT_TRUE(differences.empty()) << testing::PrintToString(Joined(differences));

    // The host holds the installer's mutex from its start-up to its end; the small payload
    // keeps the installation that follows short.
    HostLaunch launch;
    launch.whileHeld = [&] {
        before = TakeSnapshot();
        // The system's text for ERROR_BUSY, as Wine words it.
        EXPECT_EQ(FirstMessageAnswered(IDOK), L"Resource in use.");
        differences = Differences(before, TakeSnapshot());
    };
    const HostResult run =
        RunHost({L"/language", L"1", L"/payload", VariantPayloadPath(L"programs_only"), L"/hold"}, launch);
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_TRUE(differences.empty()) << testing::PrintToString(Joined(differences));

    // A user who is no administrator.
    const cv::unique_handle token = test::TokenWithoutAdministrators();
    if (!token || test::StartsAsAdministrator(token.get(), InstalledUninstaller())) {
        std::cout << "[ SKIPPED  ] the refusal of a user who is no administrator: Wine starts a process with the "
                     "full token, whatever token it is handed\n";
        return;
    }
    before = TakeSnapshot();
    const test::ChildProcess uninstaller(InstalledUninstaller(), {}, token.get());
    const test::MessageBoxView box = test::WaitForMessageBox(uninstaller.id());
    EXPECT_EQ(box.text, L"You should have Administrator Rights in order to uninstall 'Veltrano'.");
    test::PressButton(box, box.buttons.back().first);
    EXPECT_TRUE(uninstaller.Wait());
    EXPECT_EQ(uninstaller.ExitCode(), NothingRemoved);
    differences = Differences(before, TakeSnapshot());
    EXPECT_TRUE(differences.empty()) << testing::PrintToString(Joined(differences));
}

// A log that any user of an installation folder outside Program Files could have changed:
// each entry that names what the installation never made refuses the whole log, with the
// message that says why, and nothing is removed, least of all what the entry names.
TEST(Uninstall, RefusesEntriesOutsideTheFoldersOfTheirKind) {
    StartDisplay();
    Install();
    const std::wstring log = ReadUtf16File(InstalledLog()).value_or(L"");
    ASSERT_FALSE(log.empty());
    const std::wstring victims = L"C:\\Victim";
    const std::wstring document = victims + L"\\doc.txt";
    const std::wstring empty = victims + L"\\Empty";
    const std::wstring link = victims + L"\\Other.lnk";
    const std::wstring planted = victims + L"\\Planted";
    // Work of the user's in a folder on the desktop, older than the log.
    const std::wstring projects = CommonDesktop() + L"\\Projects";
    const std::wstring plan = projects + L"\\Plan.vtp";
    ASSERT_TRUE(::CreateDirectoryW(projects.c_str(), nullptr));
    WriteBytes(plan, "the user's plan");
    {
        const cv::unique_file file(::CreateFileW(plan.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0,
                                                 nullptr));
        const FILETIME old{0xC89DC000, 0x01C07385};  // 1 January 2001
        ASSERT_TRUE(::SetFileTime(file.get(), &old, &old, &old));
    }
    ASSERT_TRUE(::CreateDirectoryW(victims.c_str(), nullptr));
    ASSERT_TRUE(::CreateDirectoryW(empty.c_str(), nullptr));
    ASSERT_TRUE(::CreateDirectoryW((victims + L"\\Target").c_str(), nullptr));
    WriteBytes(document, "the user's");
    MakeLink(link, document);
    test::PlantLink(planted, victims + L"\\Target");

    // The log with the path of the first entry of code kindCode replaced; its line from 1.
    const auto replaced = [&](const std::wstring& kindCode, const std::wstring& path, std::size_t& line) {
        const std::size_t entry = log.find(L":" + kindCode + L":1 -- ");
        const std::size_t start = entry + kindCode.size() + 7;
        line = 1;
        for (std::size_t at = log.find(L"\r\n"); at < entry; at = log.find(L"\r\n", at + 2)) ++line;
        return log.substr(0, start) + path + log.substr(log.find(L"\r\n", start));
    };
    const auto outside = [&](const std::wstring& path) {
        return L"The uninstall log '" + InstalledLog() + L"' names a file outside the installation's folders: " +
               path + L". Nothing has been removed.";
    };
    const struct {
        const char* what;
        std::wstring kindCode;
        std::wstring path;
        bool malformed;
    } cases[] = {
        {"a NUL before .lnk", L"02ff", document + std::wstring(1, L'\0') + L".lnk", true},
        {"a control character in a folder", L"00ff", empty + L"\x1B", true},
        {"an empty folder outside", L"00ff", empty, false},
        {"a link in place of a folder outside", L"00ff", planted, false},
        {"a program group's link naming a file", L"03ff", document, false},
        {"a program group's link outside the Start menu", L"02ff", link, false},
        {"a desktop link not on a desktop", L"04ff", link, false},
        {"a sample in another folder on a desktop", L"0104", plan, false},
        {"a folder on a desktop that is not the samples folder", L"00ff", projects, false},
    };
    for (const auto& c : cases) {
        std::size_t line = 0;
        const std::wstring tampered = replaced(c.kindCode, c.path, line);
        ReplaceLog(LogBytes(tampered));
        const MachineState before = TakeSnapshot();

        const test::ChildProcess uninstaller(InstalledUninstaller());
        const test::MessageBoxView box = test::WaitForMessageBox(uninstaller.id());
        const std::wstring expected =
            c.malformed ? L"The uninstall log '" + InstalledLog() + L"' is damaged (line " + std::to_wstring(line) +
                              L"). Nothing has been removed."
                        : outside(c.path);
        EXPECT_EQ(box.text, expected) << c.what;
        if (box.HasButton(IDOK)) test::PressButton(box, IDOK);
        else test::PressButton(box, IDNO);
        ASSERT_TRUE(uninstaller.Wait()) << c.what;
        EXPECT_EQ(uninstaller.ExitCode(), NothingRemoved) << c.what;

        const std::vector<std::wstring> differences = Differences(before, TakeSnapshot());
        EXPECT_TRUE(differences.empty()) << c.what << testing::PrintToString(Joined(differences));
        EXPECT_EQ(ReadBytes(document), "the user's") << c.what;
        EXPECT_TRUE(::PathIsDirectoryW(empty.c_str())) << c.what;
        EXPECT_TRUE(ReadLink(link)) << c.what;
        EXPECT_NE(::GetFileAttributesW(planted.c_str()), INVALID_FILE_ATTRIBUTES) << c.what;
        EXPECT_EQ(ReadBytes(plan), "the user's plan") << c.what;
    }
    test::RemoveLink(planted);
}

TEST(Uninstall, RunningProductOffersRetryAndCancelRemovesNothing) {
    Install();
    const test::ChildProcess product(DefaultInstallFolder() + L"\\Veltrano.exe");
    const test::MessageBoxView productBox = test::WaitForMessageBox(product.id());
    const MachineState before = TakeSnapshot();

    const test::ChildProcess uninstaller(InstalledUninstaller());
    const test::MessageBoxView box = test::WaitForMessageBox(uninstaller.id());
    EXPECT_EQ(box.text, L"You should close 'Veltrano' before continuing Uninstallation.");
    EXPECT_EQ(box.caption, L"Uninstall Veltrano");
    EXPECT_EQ(box.ButtonIds(), (std::vector<int>{IDRETRY, IDCANCEL}));
    // Retry while the product still runs asks again.
    test::PressButton(box, IDRETRY);
    ASSERT_TRUE(test::WaitUntilClosed(box.window));
    const test::MessageBoxView again = test::WaitForMessageBox(uninstaller.id());
    EXPECT_EQ(again.text, box.text);
    test::PressButton(again, IDCANCEL);
    ASSERT_TRUE(uninstaller.Wait());
    EXPECT_EQ(uninstaller.ExitCode(), NothingRemoved);
    const std::vector<std::wstring> differences = Differences(before, TakeSnapshot());
    EXPECT_TRUE(differences.empty()) << testing::PrintToString(Joined(differences));

    test::PressButton(productBox, IDOK);
    EXPECT_TRUE(product.Wait());
}

// A product program that does not unregister itself, or is gone, leaves its file types: the
// removal says so and takes everything else.
TEST(Uninstall, AFailedUnregistrationIsReportedAndTheRestRemoved) {
    const std::wstring program = DefaultInstallFolder() + L"\\Veltrano.exe";
    const struct {
        const char* what;
        const wchar_t* payload;
        bool programGone;
        std::wstring reported;
    } cases[] = {
        {"a program that ends with 0", L"product_exit0", false, L"File types\tThe program ended with code 0."},
        // The system's text for ERROR_FILE_NOT_FOUND, as Wine words it.
        {"a program that is gone", L"programs_only", true, L"File types\tFile not found."},
    };
    const std::wstring reportPath = DefaultInstallFolder() + L"\\Uninstall report.txt";
    for (const auto& c : cases) {
        // The report of the case before stays in the folder that holds it.
        ::DeleteFileW(reportPath.c_str());
        Install({L"/language", L"1", L"/payload", VariantPayloadPath(c.payload)});
        if (c.programGone) {
            ::SetFileAttributesW(program.c_str(), FILE_ATTRIBUTE_NORMAL);
            ASSERT_TRUE(::DeleteFileW(program.c_str())) << c.what;
        }

        EXPECT_EQ(RunUninstaller(L"/S"), PartlyRemoved) << c.what;

        EXPECT_EQ(Lines(ReadUtf16File(reportPath).value_or(L"")), std::vector<std::wstring>{c.reported}) << c.what;
        for (const std::wstring& path : {program, InstalledUninstaller(), InstalledLog()})
            EXPECT_FALSE(::PathFileExistsW(path.c_str())) << c.what << " " << testing::PrintToString(path);
        EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, UninstallKeyPath)) << c.what;
    }
}

// Another product of the maker keeps its value in the maker's key: the key stays with it.
TEST(Uninstall, KeepsTheMakersKeyWhileItHoldsOtherValues) {
    const std::wstring other = L"C:\\Program Files\\Corvenna\\Orvo 2\\Orvo.exe";
    {
        cv::unique_hkey maker;
        ASSERT_EQ(::RegCreateKeyExW(HKEY_LOCAL_MACHINE, MakerKeyPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                    maker.put(), nullptr),
                  ERROR_SUCCESS);
        const std::string data = StringData(other);
        ASSERT_EQ(::RegSetValueExW(maker.get(), L"Orvo 2 Path", 0, REG_SZ, reinterpret_cast<const BYTE*>(data.data()),
                                   static_cast<DWORD>(data.size())),
                  ERROR_SUCCESS);
    }
    Install({L"/language", L"1", L"/payload", VariantPayloadPath(L"programs_only")});
    ASSERT_TRUE(ReadString(HKEY_LOCAL_MACHINE, MakerKeyPath, L"Veltrano 7 Path"));

    EXPECT_EQ(RunUninstaller(L"/S"), Removed);

    EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, MakerKeyPath, L"Orvo 2 Path"), other);
    EXPECT_FALSE(ReadString(HKEY_LOCAL_MACHINE, MakerKeyPath, L"Veltrano 7 Path"));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, UninstallKeyPath));
}

// Installed in German, the uninstaller asks, shows its steps and ends in German.
TEST(Uninstall, SpeaksTheLanguageOfTheInstallation) {
    Install({L"/language", L"2", L"/payload", VariantPayloadPath(L"programs_only")});
    test::ChildProcess uninstaller(InstalledUninstaller());
    const test::MessageBoxView question = test::WaitForMessageBox(uninstaller.id());
    EXPECT_EQ(question.caption, L"Veltrano deinstallieren");
    EXPECT_EQ(question.text, L"M\u00f6chten Sie 'Veltrano 7.04d' und alle zugeh\u00f6rigen Komponenten entfernen?");
    test::PressButton(question, IDYES);
    ASSERT_TRUE(test::WaitUntilClosed(question.window));

    const test::MessageBoxView end = test::WaitForMessageBox(uninstaller.id(), 120000);
    EXPECT_EQ(end.text,
              L"'Veltrano 7.04d' wurde von Ihrem Computer entfernt. Ihre eigenen Dateien wurden beibehalten.");
    ASSERT_NE(end.owner, nullptr);
    const std::wstring text = DetailsText(end.owner);
    const std::vector<std::wstring> lines = Lines(text);
    ASSERT_GE(lines.size(), 3u) << testing::PrintToString(text);
    EXPECT_EQ(lines[0], L"Dateitypen wird entfernt...OK");
    EXPECT_EQ(lines[lines.size() - 2], L"Registrierungsdaten wird entfernt...OK");
    EXPECT_EQ(lines.back(), DefaultInstallFolder() + L"\\Veltrano.exe wird entfernt...OK");

    test::PressButton(end, IDOK);
    ASSERT_TRUE(uninstaller.Wait());
    EXPECT_EQ(uninstaller.ExitCode(), Removed);
}

// A user may change the shared folders that the installation opens to Users: the textures'
// folder is swapped for a link to a folder of the user's that holds a file of the same name,
// older than the log. The uninstaller follows no link; what stays is reported.
TEST(Uninstall, NeverDeletesThroughALinkInPlaceOfASharedFolder) {
    Install();
    std::vector<std::wstring> textures;
    for (const std::wstring& path : FilesOfKind(cv::sample))
        if (path.find(L"\\Textures\\") != std::wstring::npos) textures.push_back(path);
    ASSERT_FALSE(textures.empty());
    const std::wstring shared = textures.front().substr(0, textures.front().find_last_of(L'\\'));
    const std::wstring name = textures.front().substr(shared.size() + 1);
    const std::wstring target = ShellFolder(CSIDL_COMMON_DOCUMENTS) + L"\\Someone's pictures";
    const std::wstring victim = target + L"\\" + name;
    ASSERT_TRUE(::CreateDirectoryW(target.c_str(), nullptr));
    WriteBytes(victim, "not the product's");
    {
        const cv::unique_file file(::CreateFileW(victim.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING,
                                                 0, nullptr));
        const FILETIME old{0xC89DC000, 0x01C07385};  // 1 January 2001
        ASSERT_TRUE(::SetFileTime(file.get(), &old, &old, &old));
    }
    ASSERT_TRUE(::MoveFileW(shared.c_str(), (shared + L" (moved)").c_str()));
    test::PlantLink(shared, target);

    EXPECT_EQ(RunUninstaller(L"/S"), PartlyRemoved);

    EXPECT_EQ(ReadBytes(victim), "not the product's");
    EXPECT_NE(::GetFileAttributesW(shared.c_str()) & FILE_ATTRIBUTE_REPARSE_POINT, 0u);
    const std::vector<std::wstring> report =
        Lines(ReadUtf16File(DefaultInstallFolder() + L"\\Uninstall report.txt").value_or(L""));
    const auto reported = [&report](const std::wstring& path) {
        return std::any_of(report.begin(), report.end(),
                           [&path](const std::wstring& line) { return line.rfind(path + L"\t", 0) == 0; });
    };
    EXPECT_TRUE(reported(shared)) << testing::PrintToString(Joined(report));
    for (const std::wstring& texture : textures) EXPECT_TRUE(reported(texture)) << texture;
    EXPECT_EQ(report.size(), textures.size() + 1) << testing::PrintToString(Joined(report));
    test::RemoveLink(shared);
}

// The uninstaller cannot delete its log while another program holds it: it says so.
TEST(Uninstall, ALogThatStaysIsReported) {
    Install();
    const cv::unique_file holder(::CreateFileW(InstalledLog().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(holder) << ::GetLastError();

    EXPECT_EQ(RunUninstaller(L"/S"), PartlyRemoved);

    EXPECT_TRUE(::PathFileExistsW(InstalledLog().c_str()));
    const std::wstring report = ReadUtf16File(DefaultInstallFolder() + L"\\Uninstall report.txt").value_or(L"");
    EXPECT_EQ(report.rfind(InstalledLog() + L"\t", 0), 0u) << testing::PrintToString(report);
    EXPECT_EQ(Lines(report).size(), 1u) << testing::PrintToString(report);
    EXPECT_FALSE(::PathFileExistsW(InstalledUninstaller().c_str()));
}

// The copy that removes the uninstaller runs with its rights; it is written and started only
// in a folder of its own that other users cannot write, never in the user's %TEMP% itself.
// The last message names no report that could not be written.
TEST(Uninstall, CopyRunsFromAPrivateFolderAndAnUnwrittenReportIsNotNamed) {
    Install();
    const cv::unique_file holder(::CreateFileW(InstalledLog().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(holder) << ::GetLastError();
    ASSERT_TRUE(::CreateDirectoryW((DefaultInstallFolder() + L"\\Uninstall report.txt").c_str(), nullptr));
    test::ChildProcess uninstaller(InstalledUninstaller());
    const test::MessageBoxView question = test::WaitForMessageBox(uninstaller.id());
    test::PressButton(question, IDYES);
    ASSERT_TRUE(test::WaitUntilClosed(question.window));

    const test::MessageBoxView end = test::WaitForMessageBox(uninstaller.id(), 120000);
    EXPECT_EQ(end.text, L"Some items could not be removed, and no list of them could be written. "
                        L"The details of the removal show them.");
    // The copy already waits for the uninstaller's end.
    const std::vector<std::wstring> folders = TempEntries(TempFolder() + L"cv{*");
    EXPECT_TRUE(TempEntries(TempFolder() + L"*.exe").empty());
    EXPECT_TRUE(TempEntries(TempFolder() + L"cv*.tmp").empty());
    ASSERT_EQ(folders.size(), 1u);
    const std::wstring folder = TempFolder() + folders.front();
    if (test::KeepsAccessLists()) {
        EXPECT_EQ(test::SecurityText(folder), L"O:BAD:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)");
    } else {
        std::cout << "access list not checked: " << test::NoAccessListsKept << std::endl;
    }
    // The copy holds its folder open against any change, listing included.
    EXPECT_NE(::GetFileAttributesW((folder + L"\\Uninstall.exe").c_str()), INVALID_FILE_ATTRIBUTES);

    test::PressButton(end, IDOK);
    ASSERT_TRUE(uninstaller.Wait());
    EXPECT_EQ(uninstaller.ExitCode(), PartlyRemoved);
    for (int wait = 0; wait < 300 && ::PathFileExistsW(folder.c_str()); ++wait) ::Sleep(100);
    EXPECT_FALSE(::PathFileExistsW(folder.c_str()));
    EXPECT_FALSE(::PathFileExistsW(InstalledUninstaller().c_str()));
}

// A link that another user put in the report's place while the folder was open to them: the
// report is made new beside it and renamed over it, and what the link points to stays as it was.
TEST(Uninstall, TheReportReplacesALinkInItsPlaceAndNeverWritesThroughIt) {
    Install();
    const std::wstring victim = L"C:\\victim.txt";
    WriteBytes(victim, "the victim's own file");
    const std::wstring reportPath = DefaultInstallFolder() + L"\\Uninstall report.txt";
    test::PlantLink(reportPath, victim);
    const std::wstring held = DefaultInstallFolder() + L"\\Lang\\Veltrano.de.dll";
    const cv::unique_file holder(::CreateFileW(held.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                               FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(holder) << ::GetLastError();

    EXPECT_EQ(RunUninstaller(L"/S"), PartlyRemoved);

    EXPECT_EQ(ReadBytes(victim), "the victim's own file");
    const std::wstring report = ReadUtf16File(reportPath).value_or(L"");
    // Read through a link that stayed, the report would be the victim's text.
    EXPECT_EQ(report.rfind(held + L"\t", 0), 0u) << testing::PrintToString(report);
}

// The maker's files, installed with the test build of the uninstaller, which ends itself at the
// step that CV_END_AFTER names: a program, a file in a folder of its own, a sample, the users'
// data, both links and the uninstaller, each kind of entry a removal undoes.
std::wstring EndablePayload() { return VariantPayloadPath(L"endable_removal"); }

// The processes of the program name, opened to be waited for and ended.
std::vector<cv::unique_handle> Processes(const wchar_t* name) {
    std::vector<cv::unique_handle> processes;
    const cv::unique_file snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    PROCESSENTRY32W process{};
    process.dwSize = sizeof process;
    for (BOOL more = snapshot && ::Process32FirstW(snapshot.get(), &process); more;
         more = ::Process32NextW(snapshot.get(), &process)) {
        if (::lstrcmpiW(process.szExeFile, name) != 0) continue;
        cv::unique_handle opened(::OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, process.th32ProcessID));
        if (opened) processes.push_back(std::move(opened));
    }
    return processes;
}

// After the uninstaller ended, by its own hand or another's: until the product's unregistration
// run and the copy that removes the uninstaller, where it started them, are over too, and stay
// so for half a second. A product run or a copy whose start the kill interrupted can stay
// suspended for good, as on Windows, where the system's restart ends it: with endSuspended the
// test ends such a process after ten seconds and says so; the folder of a copy ended so can
// stay behind empty, for the next run to remove.
void WaitForWhatItStarted(bool endSuspended = false) {
    bool ended = false;
    for (int wait = 0, quiet = 0; wait < 300; ++wait) {
        const bool over =
            (ended || TempEntries(TempFolder() + L"cv{*").empty()) && Processes(L"Veltrano.exe").empty();
        quiet = over ? quiet + 1 : 0;
        if (quiet == 5) return;
        if (endSuspended && wait == 100) {
            ended = true;
            for (const wchar_t* name : {L"Veltrano.exe", L"Uninstall.exe"}) {
                for (const cv::unique_handle& process : Processes(name)) {
                    std::wcout << L"a run of " << name << L" whose start the kill interrupted never ran; ended as a "
                               << L"restart ends it" << std::endl;
                    ::TerminateProcess(process.get(), 1);
                }
            }
        }
        ::Sleep(100);
    }
    ADD_FAILURE() << "the uninstaller's copy or the product's run did not end";
}

// The users' data among the files of the payload, which every removal keeps.
std::vector<std::wstring> UsersDataOf(const std::wstring& payload) {
    std::vector<std::wstring> paths;
    for (const PayloadFile& file : ReadPayloadTable(payload, DefaultInstallFolder())) {
        if (file.kind == cv::user_data) paths.push_back(file.destination);
    }
    return paths;
}

// The machine as before but for the users' data that the removal keeps (kept), and the folders
// that hold it; then what it kept goes too, so that the next installation starts from before.
void ExpectGivenBack(const MachineState& before, const std::vector<std::wstring>& kept, const std::string& what) {
    const MachineState after = TakeSnapshot();
    const std::vector<std::wstring> differences = Differences(WithKept(before, after, kept), after);
    EXPECT_TRUE(differences.empty()) << what << testing::PrintToString(Joined(differences));
    for (const std::wstring& path : kept) EXPECT_TRUE(::PathFileExistsW(path.c_str())) << what << " " << path;
    TakeAwayWhatWasAdded(before);
}

// What the report beside the uninstaller lists, when there is one.
std::wstring Report() { return ReadUtf16File(DefaultInstallFolder() + L"\\Uninstall report.txt").value_or(L""); }

// Runs the installed uninstaller silently with CV_END_AFTER set to endAfter.
DWORD RunUninstallerEndedAfter(const std::wstring& endAfter) {
    ::SetEnvironmentVariableW(L"CV_END_AFTER", endAfter.c_str());
    const test::ChildProcess uninstaller(InstalledUninstaller(), L"/S");
    EXPECT_TRUE(uninstaller.Wait(120000)) << testing::PrintToString(endAfter);
    ::SetEnvironmentVariableW(L"CV_END_AFTER", nullptr);
    WaitForWhatItStarted();
    return uninstaller.ExitCode();
}

// The removal ended after every single one of its durable records and changes, one run for
// each: the next run of the uninstaller (none when the copy that removes it had already taken
// over) gives the machine back but for the users' data. Once, in the middle, the installer runs
// instead, and installs as over any installation: the removal after it gives everything back.
TEST(Uninstall, EndedAfterAnyStepTheNextRunFinishesTheRemoval) {
    StartDisplay();
    const std::vector<std::wstring> kept = UsersDataOf(EndablePayload());
    const MachineState before = TakeSnapshot();
    const auto started = std::chrono::steady_clock::now();
    // After the product's unregistration, its links, files and some of its folders.
    constexpr unsigned InstallAgainAt = 8;
    unsigned steps[2] = {};
    for (const std::wstring kind : {L"recorded", L"changed"}) {
        for (unsigned k = 1;; ++k) {
            ASSERT_NO_FATAL_FAILURE(Install({L"/language", L"1", L"/payload", EndablePayload()}));
            const std::wstring endAfter = kind + L":" + std::to_wstring(k);
            const std::string what = testing::PrintToString(endAfter);
            const DWORD exitCode = RunUninstallerEndedAfter(endAfter);
            if (exitCode != 9) {
                // Past the last step: the run was whole.
                EXPECT_EQ(exitCode, Removed) << what;
                ExpectGivenBack(before, kept, what);
                steps[kind == L"changed"] = k - 1;
                break;
            }
            if (kind == L"changed" && k == InstallAgainAt) {
                ASSERT_NO_FATAL_FAILURE(Install({L"/language", L"1", L"/payload", EndablePayload()}));
                for (const PayloadFile& file : ReadPayloadTable(EndablePayload(), DefaultInstallFolder())) {
                    if (file.kind == cv::temporary) continue;
                    std::uint32_t crc = 0;
                    EXPECT_TRUE(FileCrc(file.destination, crc) && crc == file.crc) << what << " " << file.destination;
                }
                EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, L"Veltrano.Project.7")) << what;
            }
            if (::PathFileExistsW(InstalledUninstaller().c_str())) {
                EXPECT_EQ(RunUninstaller(L"/S"), Removed) << what << " " << testing::PrintToString(Report());
            }
            ExpectGivenBack(before, kept, what);
            if (HasFailure()) return;
        }
    }
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started).count();
    std::cout << "ended after each of " << steps[0] << " records and " << steps[1] << " changes in " << seconds
              << " s" << std::endl;
    // The marks: begun, past the unregistration, the log to go; the changes: at least the
    // unregistration, every file but the users' data and the uninstaller, the three links, a
    // folder, the product's registry data, the log and the hand-over to the copy.
    EXPECT_EQ(steps[0], 3u);
    std::size_t removed = 0;
    for (const PayloadFile& file : ReadPayloadTable(EndablePayload(), DefaultInstallFolder())) {
        removed += file.kind != cv::temporary && file.kind != cv::user_data && file.kind != cv::uninstaller;
    }
    EXPECT_GE(steps[1], 1 + removed + 3 + 3 + 1);
    EXPECT_GT(steps[1], InstallAgainAt);
}

// Ends from outside, at instants drawn as parts of the time a whole removal takes from a seed
// that the output names (CV_TEST_SEED sets it): the uninstaller killed by another process,
// wherever it is, and the next run finishes.
TEST(Uninstall, KilledAtRandomTheNextRunFinishesTheRemoval) {
    StartDisplay();
    const std::vector<std::wstring> kept = UsersDataOf(EndablePayload());
    const MachineState before = TakeSnapshot();
    const char* given = std::getenv("CV_TEST_SEED");
    const unsigned seed = given ? static_cast<unsigned>(std::strtoul(given, nullptr, 10)) : ::GetTickCount();
    std::cout << "seed " << seed << std::endl;
    std::mt19937 random(seed);

    // A whole removal tells how long one takes.
    ASSERT_NO_FATAL_FAILURE(Install({L"/language", L"1", L"/payload", EndablePayload()}));
    auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(RunUninstaller(L"/S"), Removed);
    const auto whole = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    std::cout << "a whole removal in " << whole.count() << " ms" << std::endl;
    ExpectGivenBack(before, kept, "a whole removal");
    std::uniform_real_distribution<double> part(0, 1);
    for (int end = 0; end < 6; ++end) {
        ASSERT_NO_FATAL_FAILURE(Install({L"/language", L"1", L"/payload", EndablePayload()}));
        const DWORD after = static_cast<DWORD>(part(random) * static_cast<double>(whole.count()));
        const std::string what = "killed after " + std::to_string(after) + " ms";
        std::cout << what << std::endl;
        {
            const test::ChildProcess uninstaller(InstalledUninstaller(), L"/S");
            if (!uninstaller.Wait(after)) ::TerminateProcess(uninstaller.handle(), 9);
            EXPECT_TRUE(uninstaller.Wait()) << what;
        }
        WaitForWhatItStarted(true);
        if (::PathFileExistsW(InstalledUninstaller().c_str())) {
            EXPECT_EQ(RunUninstaller(L"/S"), Removed) << what << " " << testing::PrintToString(Report());
        }
        ExpectGivenBack(before, kept, what);
        if (HasFailure()) return;
    }
}

}  // namespace
