// Linked only into test builds of a program: ends the process, as a power cut would, at the step
// that CV_END_AFTER names, "recorded:K" or "changed:K" (the K-th of that kind, from 1), with
// exit code 9. Without the variable the program runs as shipped.
#include <windows.h>

#include <cwchar>
#include <string>

#include "support/step_hook.h"

namespace {

cv::step_kind endKind = cv::step_kind::changed;
unsigned long endAt = 0;
unsigned long seen = 0;

void EndAtStep(cv::step_kind kind) {
    if (kind == endKind && ++seen == endAt) ::TerminateProcess(::GetCurrentProcess(), 9);
}

// Before the program's own code runs.
const bool observing = [] {
    wchar_t text[64] = {};
    const DWORD length = ::GetEnvironmentVariableW(L"CV_END_AFTER", text, 64);
    if (length == 0 || length >= 64) return false;
    const std::wstring setting(text, length);
    const std::size_t colon = setting.find(L':');
    if (colon == std::wstring::npos) return false;
    const std::wstring kind = setting.substr(0, colon);
    if (kind != L"recorded" && kind != L"changed") return false;
    endKind = kind == L"recorded" ? cv::step_kind::recorded : cv::step_kind::changed;
    endAt = std::wcstoul(setting.c_str() + colon + 1, nullptr, 10);
    if (endAt == 0) return false;
    cv::observe_steps(EndAtStep);
    return true;
}();

}  // namespace
