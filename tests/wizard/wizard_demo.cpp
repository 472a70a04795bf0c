// The demo without a display: a quick installation through the real installer's wizard, with a
// picture of every page it passes saved into the folder given as the first argument.
#include <windows.h>

#include <cstdio>
#include <exception>
#include <string>

#include "resources/dialog_ids.h"
#include "tests/wizard/wizard_session.h"

namespace {

void Save(const test::WizardSession& wizard, const std::wstring& folder, const wchar_t* name) {
    const std::wstring path = wizard.Screenshot(name, folder);
    if (path.empty()) std::fwprintf(stderr, L"demo: the picture %ls could not be saved\n", name);
    else std::wprintf(L"demo: %ls\n", path.c_str());
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring folder = argc > 1 ? argv[1] : std::wstring();
    try {
        const test::WizardSession wizard;
        Save(wizard, folder, L"wizard_1_start");
        wizard.Press(IDOK, test::Page::method);
        Save(wizard, folder, L"wizard_2_method");
        wizard.Press(IDOK, test::Page::progress);
        Save(wizard, folder, L"wizard_3_progress_before");
        const bool installed = wizard.Install();
        Save(wizard, folder, L"wizard_4_progress_after");
        if (!installed) {
            std::fwprintf(stderr, L"demo: the installation failed: %ls\n", wizard.PageText(IDC_STATUS).c_str());
            return 1;
        }
        wizard.Press(IDOK, test::Page::final);
        Save(wizard, folder, L"wizard_5_final");
        wizard.driver().Press(wizard.Frame(), IDCANCEL);
        if (!wizard.WaitForEnd()) {
            std::fwprintf(stderr, L"demo: the installer did not end\n");
            return 1;
        }
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "demo: %s\n", failure.what());
        return 1;
    }
    return 0;
}
