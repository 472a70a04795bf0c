// Whose a sample file is, as both the installer and the uninstaller decide it.
#include <gtest/gtest.h>

#include <cstdint>

#include "records/sample_owner.h"

namespace {

TEST(SampleOwner, TheInstallationsOnlyWhileRecordedAndUnchangedSinceTheLog) {
    // A sample counts as the user's only when it exists (a nonzero written time) and either no log
    // records it or it was written after the log; equal times still count as the installation's.
    const struct {
        const char* what;
        bool recorded;
        std::uint64_t fileWritten;
        std::uint64_t logWritten;
        bool users;
    } cases[] = {
        {"recorded, written before the log", true, 100, 200, false},
        {"recorded, written with the log", true, 200, 200, false},
        {"recorded, changed after the log", true, 201, 200, true},
        {"recorded, gone", true, 0, 200, false},
        {"there before, no log records it", false, 100, 200, true},
        {"there, and no earlier log at all", false, 100, 0, true},
        {"neither there nor recorded", false, 0, 0, false},
    };
    // Each row's text goes into its failure message. The 201-against-200 row shows that one tick
    // past the log already makes a recorded file the user's.
    for (const auto& c : cases) EXPECT_EQ(IsUsersSample(c.recorded, c.fileWritten, c.logWritten), c.users) << c.what;
}

}  // namespace
