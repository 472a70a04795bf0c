// The journal's record of the last entry, made durable before its change.
#include "records/uninstall_log.h"

#include <iterator>

void CUninstallLog::RecordLast() { journal.Record(entries.size() - 1, entries.back()); }

void CUninstallLog::DropLast() {
    journal.Drop(entries.size() - 1);
    entries.pop_back();
}
