// A new entry of the record, of one kind, with every other field at its default.
#include "records/uninstall_log.h"

UninstallLogEntry& CUninstallLog::Append(EntryKind kind) {
    UninstallLogEntry& entry = entries.emplace_back();
    entry.kind = kind;
    return entry;
}
