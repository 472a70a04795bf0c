// Linked only into the test build of the uninstaller: ends it after the step that the variable
// CV_END_AFTER names ("recorded:<k>" or "changed:<k>"), set up before the program's own code
// runs. Without the variable the program runs as shipped.
#include <windows.h>

#include <string>

#include "tests/common/end_after_step.h"

namespace {

[[maybe_unused]] const bool ending = [] {
    wchar_t text[64] = {};
    const DWORD length = ::GetEnvironmentVariableW(L"CV_END_AFTER", text, 64);
    return length > 0 && length < 64 && test::EndAfterStep(std::wstring(text, length));
}();

}  // namespace
