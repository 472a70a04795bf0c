// The demo without a display: the product's whole life cycle on a machine of its own. A quick
// installation through the real installer's wizard, some work of the user's, the installed
// uninstaller run as a user runs it, and what the machine holds afterwards that it did not
// hold before, with the reason each thing stayed. A picture of every window passed is saved
// into the folder given as the first argument, else beside this program. Exit code 0 when
// everything went as it should.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <list>
#include <stdexcept>
#include <string>

#include "app/product.h"
#include "demo/uninstaller/log_check.h"
#include "engine/archive_format.h"
#include "resources/dialog_ids.h"
#include "tests/common/file_bytes.h"
#include "tests/common/test_environment.h"
#include "tests/common/window_screenshot.h"
#include "tests/demo/uninstaller_walkthrough.h"
#include "tests/demo/what_stayed.h"
#include "tests/e2e/machine_state.h"
#include "tests/wizard/wizard_session.h"

namespace {

void Save(HWND window, const std::wstring& folder, const wchar_t* name) {
    const std::wstring path = folder + (!folder.empty() && folder.back() == L'\\' ? L"" : L"\\") + name + L".png";
    if (test::SaveWindowPng(window, path)) std::wprintf(L"demo: %ls\n", path.c_str());
    else std::fwprintf(stderr, L"demo: the picture %ls could not be saved\n", name);
}

bool InstallThroughWizard(const std::wstring& folder) {
    const test::WizardSession wizard;
    Save(wizard.Frame(), folder, L"wizard_1_start");
    wizard.Press(IDOK, test::Page::method);
    Save(wizard.Frame(), folder, L"wizard_2_method");
    wizard.Press(IDOK, test::Page::progress);
    Save(wizard.Frame(), folder, L"wizard_3_progress_before");
    const bool installed = wizard.Install();
    Save(wizard.Frame(), folder, L"wizard_4_progress_after");
    if (!installed) {
        std::fwprintf(stderr, L"demo: the installation failed: %ls\n", wizard.PageText(IDC_STATUS).c_str());
        return false;
    }
    wizard.Press(IDOK, test::Page::final);
    Save(wizard.Frame(), folder, L"wizard_5_final");
    wizard.driver().Press(wizard.Frame(), IDCANCEL);
    if (!wizard.WaitForEnd()) throw std::runtime_error("the installer did not end");
    return true;
}

std::list<UninstallLogEntry> ReadRecord(const std::wstring& logPath) {
    // The installer writes its log in UTF-16; no line of it is ANSI text.
    const CheckedLog checked = CheckLogText(test::ReadBytes(logPath), [](const std::string&) { return std::wstring(); });
    if (checked.fault != LogFault::none) throw std::runtime_error("the installation's log cannot be read");
    return checked.log.entries;
}

std::wstring FirstFile(const std::list<UninstallLogEntry>& entries, std::int32_t subtype, const std::wstring& ending) {
    for (const UninstallLogEntry& entry : entries) {
        if (entry.kind == EntryKind::File && entry.flag && entry.subtype == subtype && entry.path.size() >= ending.size() &&
            entry.path.compare(entry.path.size() - ending.size(), ending.size(), ending) == 0) {
            return entry.path;
        }
    }
    throw std::runtime_error("the installation has no such file");
}

// What a user does with the product before removing it: changes a setting and a sample, and
// saves a project of their own beside the samples.
demo::UsersWork WorkAsTheUser(const std::list<UninstallLogEntry>& entries) {
    demo::UsersWork work;
    const std::wstring settings = FirstFile(entries, cv::user_data, L"\\Settings.ini");
    test::WriteBytes(settings, test::ReadBytes(settings) + "[Recent]\nProject1=My house.vtp\n");
    const std::wstring sample = FirstFile(entries, cv::sample, L".vtp");
    test::WriteBytes(sample, test::ReadBytes(sample) + "object 999999 \"oak bench\" moved by the user\n");
    work.changed = {settings, sample};
    const std::wstring own = sample.substr(0, sample.find_last_of(L'\\')) + L"\\My house.vtp";
    test::WriteBytes(own, "VELTRANO PROJECT 7.04\nname=My house\nunits=metric\nlevels=2\n[objects]\n");
    work.made = {own};
    for (const std::wstring& path : work.changed) std::wprintf(L"demo: the user changes %ls\n", path.c_str());
    for (const std::wstring& path : work.made) std::wprintf(L"demo: the user saves %ls\n", path.c_str());
    return work;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring folder = argc > 1 ? argv[1] : test::ProgramFolder();
    try {
        const e2e::MachineState before = e2e::TakeSnapshot();
        if (!InstallThroughWizard(folder)) return 1;
        const std::wstring program = read_product_path(VeltranoProductId);
        if (program.empty()) throw std::runtime_error("the installed product is not registered");
        const std::wstring installFolder = program.substr(0, program.find_last_of(L'\\'));
        std::wprintf(L"demo: installed in %ls\n", installFolder.c_str());
        const std::list<UninstallLogEntry> entries = ReadRecord(installFolder + L"\\Uninstall.ulog");
        const demo::UsersWork work = WorkAsTheUser(entries);

        const std::wstring uninstaller = installFolder + L"\\Uninstall.exe";
        std::wprintf(L"demo: the user runs %ls\n", uninstaller.c_str());
        const demo::UninstallerWalk walk = demo::WalkThroughUninstaller(
            uninstaller, [&folder](HWND window, const wchar_t* name) { Save(window, folder, name); });
        std::wprintf(L"demo: it asks \"%ls\"; the user answers Yes\n", walk.question.c_str());
        std::wprintf(L"demo: its progress window shows \"%ls\" and %u steps, from \"%ls\" to \"%ls\"\n",
                     walk.status.c_str(), static_cast<unsigned>(walk.details.size()),
                     walk.details.empty() ? L"" : walk.details.front().c_str(),
                     walk.details.empty() ? L"" : walk.details.back().c_str());
        std::wprintf(L"demo: it ends with \"%ls\" (exit code %lu)\n", walk.end.c_str(), walk.exitCode);

        const std::vector<demo::Left> left = demo::WhatStayed(before, e2e::TakeSnapshot(), entries, work);
        std::wprintf(L"demo: gone: %ls\n", demo::WhatWent(entries).c_str());
        std::wprintf(L"demo: what the machine holds now that it did not hold before the installation"
                     L" (Wine's own keys of the display left out):\n");
        for (const std::wstring& line : demo::Describe(left)) std::wprintf(L"demo:   %ls\n", line.c_str());
        const std::vector<std::wstring> lost = demo::WhatWasLost(entries, work);
        for (const std::wstring& path : lost) std::wprintf(L"demo: lost, though the uninstaller keeps it: %ls\n", path.c_str());
        const bool explained = std::none_of(left.begin(), left.end(),
                                            [](const demo::Left& item) { return item.why == demo::Why::unexplained; });
        return walk.exitCode == 0 && explained && lost.empty() ? 0 : 1;
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "demo: %s\n", failure.what());
        return 1;
    }
}
