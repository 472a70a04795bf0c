// Takes the machine back to an earlier picture of it where it has only grown since, so that a
// test can start its scenario again on the same machine.
#pragma once

#include <string>
#include <vector>

#include "tests/e2e/machine_state.h"

namespace e2e {

// Deletes every file, folder, registry key and value that the machine holds now and did not
// hold in earlier, read-only files too; what changed stays. Returns the differences that remain.
std::vector<std::wstring> TakeAwayWhatWasAdded(const MachineState& earlier);

}  // namespace e2e
