// Recovery of an interrupted installation from its journal.
#include "engine/interrupted_installation.h"

Recovery RecoverInterruptedInstallation(const std::wstring&) { return {}; }
