// Whose a sample file is: one rule for the installer and the uninstaller.
#pragma once

#include <cstdint>

// A sample is the installation's only while a log records it and the file was last written no
// later than that log; one the user changed since, or one no installation wrote, is the user's,
// and neither a later installation nor the uninstaller may replace or delete it. Times are
// last-write times; fileWritten is 0 when there is no file.
bool IsUsersSample(bool recorded, std::uint64_t fileWritten, std::uint64_t logWritten);
