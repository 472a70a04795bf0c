// Ends the process, as a power cut would, right after the step that a test names: for the test
// builds of the programs that report their durable records and changes (support/step_hook.h).
#pragma once

#include <string>

namespace test {

// text: "recorded:<k>" or "changed:<k>" (k from 1); the process ends with exit code 9 right
// after the k-th step of that kind. False when text names none.
bool EndAfterStep(const std::wstring& text);

}  // namespace test
