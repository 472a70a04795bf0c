// The product's Uninstall key: saved to a hive file before it changes, put back on rollback.
#include "records/registry_backup.h"

#include <shlwapi.h>

#include "records/file_placement.h"
#include "records/temp_staging.h"
#include "support/handles.h"
#include "support/security.h"
#include "support/uninstall_key.h"

namespace {

// A privilege of the process token switched on for one save or restore.
class PrivilegeScope {
public:
    explicit PrivilegeScope(const wchar_t* name) : name_(name) { cv::set_privilege(name_, true); }
    ~PrivilegeScope() { cv::set_privilege(name_, false); }
    PrivilegeScope(const PrivilegeScope&) = delete;
    PrivilegeScope& operator=(const PrivilegeScope&) = delete;

private:
    const wchar_t* name_;
};

}  // namespace

std::wstring SaveKeyToTemp(HKEY key, const std::wstring& folder) {
    std::wstring hive = StashToTemp(folder, std::nullopt, false);
    if (hive.empty()) return {};
    const PrivilegeScope privilege(SE_BACKUP_NAME);
    if (::RegSaveKeyW(key, hive.c_str(), nullptr) != ERROR_SUCCESS) {
        DeleteNormalised(hive);
        return {};
    }
    return hive;
}

void RestoreUninstallKey(UninstallLogEntry& entry, const std::wstring& keyName) {
    const PrivilegeScope privilege(SE_RESTORE_NAME);
    cv::unique_hkey uninstall;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, cv::uninstall_root, 0, KEY_ALL_ACCESS, uninstall.put()) !=
        ERROR_SUCCESS) {
        return;
    }
    if (!entry.backupPath.empty()) {
        cv::unique_hkey product;
        if (::RegOpenKeyExW(uninstall.get(), keyName.c_str(), 0, KEY_ALL_ACCESS, product.put()) ==
            ERROR_SUCCESS) {
            ::RegRestoreKeyW(product.get(), entry.backupPath.c_str(), 0);
        }
        DiscardBackup(entry);
    } else if (!entry.keyExisted) {
        ::SHDeleteKeyW(uninstall.get(), keyName.c_str());
    }
}
