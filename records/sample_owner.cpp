// Whose a sample file is: one rule for the installer and the uninstaller.
#include "records/sample_owner.h"

bool IsUsersSample(bool recorded, std::uint64_t fileWritten, std::uint64_t logWritten) {
    return fileWritten != 0 && (!recorded || fileWritten > logWritten);
}
