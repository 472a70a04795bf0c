// A value saved, changed and restored on a scratch key.
#include "tests/common/key_restore.h"

#include <windows.h>

#include "support/registry.h"
#include "support/security.h"
#include "tests/common/test_environment.h"

namespace test {

// Saves the probe value to hive, overwrites it, restores from hive and reads it back; only a real
// restore gives "saved" again. Each call gets the backup or restore privilege just around it. A
// failed save returns false.
bool RestoresSavedKeys(const std::wstring& hive) {
    const ScratchKey probe(HKEY_CURRENT_USER, L"Software\\CvRestoreProbe");
    const auto setValue = [&](const std::wstring& text) { cv::reg_write_string(probe.get(), L"Probe", text); };
    setValue(L"saved");
    cv::set_privilege(SE_BACKUP_NAME, true);
    const bool saved = ::RegSaveKeyW(probe.get(), hive.c_str(), nullptr) == ERROR_SUCCESS;
    cv::set_privilege(SE_BACKUP_NAME, false);
    if (!saved) return false;
    setValue(L"changed");
    cv::set_privilege(SE_RESTORE_NAME, true);
    ::RegRestoreKeyW(probe.get(), hive.c_str(), 0);
    cv::set_privilege(SE_RESTORE_NAME, false);
    ::DeleteFileW(hive.c_str());
    std::wstring text;
    return cv::reg_read_string(probe.get(), L"Probe", text) && text == L"saved";
}

}  // namespace test
