// Recording the DirectX runtime's setup, which no rollback undoes.
#include "records/uninstall_log.h"

void CUninstallLog::AddDirectXRuntime() {
    pending = true;
    Append(EntryKind::DirectXRuntime);
    RecordLast();
}
