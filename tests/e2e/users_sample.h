// A sample of the demo payload that the user changed, and what an installation that finds it
// must leave.
#pragma once

#include <string>

#include "tests/e2e/host_run.h"
#include "tests/e2e/payload_table.h"

namespace e2e {

inline const char* const UsersSampleText = "edited by the user";

struct EditedSample {
    std::wstring path;
    // Another sample of the same installation, left as it was installed.
    PayloadFile untouched;
};

// After an installation of the demo payload in the default folder: writes the user's text
// into its first sample.
EditedSample EditOneSample();

// The installation run found the user's sample: the user's text is still there, one details
// line says the file was kept, the untouched sample was written again with the payload's
// bytes, and the log records the untouched one and not the user's.
void ExpectUsersSampleKept(const HostResult& run, const EditedSample& sample);

}  // namespace e2e
