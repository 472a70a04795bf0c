// The observer of journal steps, empty in the shipped programs.
#include "support/step_hook.h"

namespace cv {

namespace {
step_observer observer_ = nullptr;
}

void observe_steps(step_observer observer) { observer_ = observer; }

void step_done(step_kind kind) {
    if (observer_) observer_(kind);
}

}  // namespace cv
