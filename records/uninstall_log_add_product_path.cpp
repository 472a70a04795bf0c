// Recording the product's path value under the maker's key, with the text it replaces.
#include "records/uninstall_log.h"

void CUninstallLog::AddProductPath(const std::optional<std::wstring>& earlierValue) {
    UninstallLogEntry& entry = Append(EntryKind::ProductPath);
    entry.keyExisted = earlierValue.has_value();
    entry.undoData = earlierValue.value_or(std::wstring());
    RecordLast();
}
