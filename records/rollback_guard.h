// Undo as a scope: an installation record rolled back unless its installation got to commit.
#pragma once

#include "records/uninstall_log.h"

class RollbackGuard {
public:
    explicit RollbackGuard(CUninstallLog& log) : log_(log) {}
    ~RollbackGuard() {
        if (!armed_) return;
        // Undo is best effort: what cannot be undone stays, and the unwinding goes on.
        try {
            log_.Rollback();
        } catch (...) {
        }
    }
    RollbackGuard(const RollbackGuard&) = delete;
    RollbackGuard& operator=(const RollbackGuard&) = delete;

    // The record is committed from here on: leaving the scope keeps every change.
    void Dismiss() noexcept { armed_ = false; }

private:
    CUninstallLog& log_;
    bool armed_ = true;
};
