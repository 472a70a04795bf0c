// The product's Uninstall key: saved to a hive file before it changes, put back on rollback.
#include "records/registry_backup.h"

#include <shlwapi.h>

#include <system_error>

#include "records/file_placement.h"
#include "records/temp_staging.h"
#include "support/handles.h"
#include "support/security.h"
#include "support/step_hook.h"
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

// The hive's path for the registry, which takes no handle: where the private folder really is,
// resolved when it was made, so that no link on the way of its name leads elsewhere.
std::wstring HivePath(const cv::held_folder& folder, const std::wstring& staged) {
    const std::wstring name = StagedName(folder, staged);
    return name.empty() ? std::wstring() : folder.place() + L"\\" + name;
}

}  // namespace

std::wstring SaveKeyToTemp(HKEY key, const cv::held_folder& folder,
                           const std::function<void(const std::wstring& stagedPath)>& announce) {
    const std::wstring staged = StashToTemp(folder, std::nullopt, false);
    const std::wstring name = StagedName(folder, staged);
    if (name.empty()) return {};
    announce(staged);
    // Saved under a name of its own and renamed once whole: a hive under the announced name is
    // always a whole one.
    const std::wstring partName = PartName(name);
    {
        const PrivilegeScope privilege(SE_BACKUP_NAME);
        if (::RegSaveKeyW(key, (folder.place() + L"\\" + partName).c_str(), nullptr) != ERROR_SUCCESS) return {};
    }
    try {
        const cv::unique_file part = folder.open(partName, DELETE | FILE_WRITE_ATTRIBUTES, OPEN_EXISTING, 0);
        try {
            folder.move_into(part.get(), name, false);
        } catch (const std::system_error&) {
            cv::delete_opened(part.get());
            return {};
        }
    } catch (const std::system_error&) {
        return {};
    }
    cv::step_done(cv::step_kind::changed);
    return staged;
}

void RestoreUninstallKey(UninstallLogEntry& entry, const std::wstring& keyName, const cv::held_folder& staging) {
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
            const std::wstring hive = HivePath(staging, entry.backupPath);
            if (!hive.empty()) ::RegRestoreKeyW(product.get(), hive.c_str(), 0);
        }
        DiscardBackup(entry, staging);
    } else if (!entry.keyExisted) {
        ::SHDeleteKeyW(uninstall.get(), keyName.c_str());
    }
}
