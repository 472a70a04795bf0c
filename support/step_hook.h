// A point after every durable record of the write-ahead journal and after every change it
// announced, where a test can end the process to prove that the next run mends it.
#pragma once

namespace cv {

enum class step_kind { recorded, changed };

// Nothing happens at a step unless a test program set an observer.
using step_observer = void (*)(step_kind);
void observe_steps(step_observer observer);
void step_done(step_kind kind);

}  // namespace cv
