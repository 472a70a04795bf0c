// The installed uninstaller run as a user runs it, from outside its process.
#include "tests/demo/uninstaller_walkthrough.h"

#include <shlwapi.h>

#include <stdexcept>

#include "demo/uninstaller/uninstaller_ids.h"
#include "tests/common/child_process.h"
#include "tests/common/message_box_driver.h"
#include "tests/common/window_text.h"
#include "tests/e2e/host_run.h"
#include "tests/e2e/installation_checks.h"

namespace demo {

namespace {

// The removal of every file of the product, the product's own unregistration included.
constexpr DWORD RemovalTimeoutMs = 120000;
constexpr DWORD CopyTimeoutMs = 30000;

// The copy that deletes the uninstaller's file runs from a folder of its own in the temporary
// folder, and both go when it ends.
bool CopyFinished(const std::wstring& uninstaller) {
    return !::PathFileExistsW(uninstaller.c_str()) && e2e::TempEntries(e2e::TempFolder() + L"cv{*").empty();
}

}  // namespace

UninstallerWalk WalkThroughUninstaller(const std::wstring& uninstaller, const SavePicture& save) {
    UninstallerWalk walk;
    const test::ChildProcess process(uninstaller);
    const test::MessageBoxView question = test::WaitForMessageBox(process.id());
    walk.question = question.text;
    save(question.window, L"uninstall_1_question");
    test::PressButton(question, IDYES);
    if (!test::WaitUntilClosed(question.window)) throw std::runtime_error("the uninstaller's question stayed open");

    // The last message comes while the progress window, its owner, still shows every step.
    const test::MessageBoxView end = test::WaitForMessageBox(process.id(), RemovalTimeoutMs, question.window);
    if (!end.owner || !::GetDlgItem(end.owner, IDC_UNINSTALL_DETAILS)) {
        throw std::runtime_error("the uninstaller's last message has no progress window behind it");
    }
    // The message stands over the middle of the window; moved below it, as a user drags it
    // aside, both show whole.
    RECT window{};
    ::GetWindowRect(end.owner, &window);
    ::SetWindowPos(end.window, nullptr, window.left, window.bottom + 8, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    walk.status = test::WindowText(::GetDlgItem(end.owner, IDC_UNINSTALL_STATUS));
    walk.details = e2e::Lines(test::WindowText(::GetDlgItem(end.owner, IDC_UNINSTALL_DETAILS)));
    save(end.owner, L"uninstall_2_progress");
    walk.end = end.text;
    save(end.window, L"uninstall_3_end");
    test::PressButton(end, IDOK);
    if (!process.Wait()) throw std::runtime_error("the uninstaller did not end");
    walk.exitCode = process.ExitCode();

    for (DWORD waited = 0; !CopyFinished(uninstaller); waited += 100) {
        if (waited >= CopyTimeoutMs) throw std::runtime_error("the uninstaller's file is still there");
        ::Sleep(100);
    }
    return walk;
}

}  // namespace demo
