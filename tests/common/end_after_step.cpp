// Ends the process after the named step, through the step observer.
#include "tests/common/end_after_step.h"

#include <windows.h>

#include <atomic>
#include <cstdlib>

#include "support/step_hook.h"

namespace test {

namespace {

// The kind of the step after which the process ends, and the steps of that kind still to come.
cv::step_kind endingKind = cv::step_kind::recorded;
std::atomic<unsigned> endingStep = 0;

void CountStep(cv::step_kind kind) {
    if (kind == endingKind && --endingStep == 0) ::TerminateProcess(::GetCurrentProcess(), 9);
}

}  // namespace

bool EndAfterStep(const std::wstring& text) {
    const size_t colon = text.find(L':');
    const std::wstring kind = text.substr(0, colon);
    if (colon == std::wstring::npos || (kind != L"recorded" && kind != L"changed")) return false;
    endingKind = kind == L"recorded" ? cv::step_kind::recorded : cv::step_kind::changed;
    endingStep = static_cast<unsigned>(std::wcstoul(text.c_str() + colon + 1, nullptr, 10));
    if (endingStep == 0) return false;
    cv::observe_steps(&CountStep);
    return true;
}

}  // namespace test
