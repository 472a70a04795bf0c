// An installation, update or removal that ended before it was done, found by the next run and
// undone (or, once its log was committed, finished) from its journal.
#pragma once

#include <windows.h>

#include <string>

struct Recovery {
    // undone: rolled back; finished: its log was committed, and what was left of its commit done.
    enum class Outcome { nothing, undone, finished, refused };
    Outcome outcome = Outcome::nothing;
    // Where the refused journal lies, and why it was refused.
    std::wstring place;
    DWORD reason = ERROR_SUCCESS;
};

// Looks for the journal that a run of the product keyName left when it ended, and, when no
// run holds it any more, rolls it back: the machine as it was before that run, its backups and
// journal gone last. A journal that fails its checks is refused and nothing is changed. Call
// with the instance lock held, before anything else changes the machine.
Recovery RecoverInterruptedInstallation(const std::wstring& keyName);
