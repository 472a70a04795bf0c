// Recording the file types that the product's registration run writes.
#include "records/uninstall_log.h"

void CUninstallLog::AddClassesRoot() {
    pending = true;
    Append(EntryKind::ClassesRoot);
}
