// Times what a user waits for in a quick installation through the real installer's wizard:
// Next on the start page, Next on the installation method (quick), a few seconds on the page
// before Install as a user spends them, then Install. From that click it times the moment the
// status line first names a file being copied (the payload's check is over) and the moment the
// installation ended and Exit stands; then it leaves through the final page's Exit.
//
//   measure_click_to_exit
//
// Prints "click_to_exit: click_to_exit_seconds=<s> waited_for_check_seconds=<s>" on the
// standard error; exit code 0 when the installation succeeded and the installer ended.
#include <windows.h>

#include <cstdio>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>

#include "app/language.h"
#include "app/message_ids.h"
#include "resources/dialog_ids.h"
#include "tests/bench/seconds_now.h"
#include "tests/wizard/wizard_session.h"

namespace {

// How long the user looks at the page before clicking Install.
constexpr DWORD ReadingMs = 3000;
constexpr DWORD PollPeriod = 5;  // milliseconds

// What the status line starts with while a file is written.
std::wstring CopyingText() {
    const std::wstring message = LoadLocalizedString(msg::CopyingFile);
    return message.substr(0, message.find(L"%1"));
}

}  // namespace

int wmain() {
    try {
        // The installer speaks the user's language, which the benchmark runs as English.
        SetLanguage(English);
        const std::wstring copyingText = CopyingText();
        const test::WizardSession wizard;
        wizard.Press(IDOK, test::Page::method);
        wizard.Press(IDOK, test::Page::progress);
        if (wizard.FrameText(IDOK) != LoadLocalizedString(msg::Install))
            throw std::runtime_error("the progress page's button does not read Install in English");
        HWND status = ::GetDlgItem(wizard.PageWindow(test::Page::progress), IDC_STATUS);
        ::Sleep(ReadingMs);

        std::optional<double> copying;
        const double clicked = bench::SecondsNow();
        const bool installed = wizard.Install([&] {
            // Until the first file is written or the installation ended without one.
            while (!wizard.FrameEnabled(IDCANCEL)) {
                if (wizard.driver().Text(status).rfind(copyingText, 0) == 0) {
                    copying = bench::SecondsNow();
                    return;
                }
                ::Sleep(PollPeriod);
            }
        });
        const double ended = bench::SecondsNow();
        if (!installed) {
            std::fwprintf(stderr, L"click_to_exit: the installation failed: %ls\n", wizard.driver().Text(status).c_str());
            return 1;
        }
        if (!copying) throw std::runtime_error("the status line never named a file being copied");

        wizard.Press(IDOK, test::Page::final);
        wizard.driver().Press(wizard.Frame(), IDCANCEL);
        if (!wizard.WaitForEnd()) throw std::runtime_error("the installer did not end");
        std::fprintf(stderr, "click_to_exit: click_to_exit_seconds=%.3f waited_for_check_seconds=%.3f\n",
                     ended - clicked, *copying - clicked);
        return 0;
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "click_to_exit: %s\n", failure.what());
        return 1;
    }
}
