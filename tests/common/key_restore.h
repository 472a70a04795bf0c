// Whether saved registry keys can be put back on this system: Wine 8's RegRestoreKeyW is a stub.
#pragma once

#include <string>

namespace test {

// Whether RegRestoreKeyW puts a saved value back, tried on a scratch key of the test's own with
// the hive file hive, which is removed afterwards.
bool RestoresSavedKeys(const std::wstring& hive);

// Why an assertion on a restored key is skipped.
inline constexpr const char* NoKeyRestore =
    "RegRestoreKeyW puts no saved value back here (a stub in Wine 8); "
    "the restored values can only be checked on Windows";

}  // namespace test
