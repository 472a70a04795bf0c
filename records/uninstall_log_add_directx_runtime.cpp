// Recording the DirectX runtime's setup.
#include "records/uninstall_log.h"

void CUninstallLog::AddDirectXRuntime() {
    pending = true;
    Append(EntryKind::DirectXRuntime);
}
