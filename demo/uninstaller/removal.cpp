// Undoes the recorded changes on the machine, one entry at a time.
#include "demo/uninstaller/removal.h"

#include "app/language.h"
#include "app/product.h"
#include "demo/uninstaller/messages.h"
#include "demo/uninstaller/removal_order.h"
#include "records/product_unregistration.h"
#include "support/error_text.h"
#include "support/final_path.h"
#include "support/handles.h"
#include "support/paths.h"
#include "support/step_hook.h"
#include "support/unlinked_delete.h"

namespace {

bool IsAbsence(LSTATUS status) { return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND; }

// The product's path under the maker's key; the key goes only when no other product of the
// maker keeps anything in it.
LSTATUS DeleteProductPath() {
    cv::unique_hkey maker;
    LSTATUS status = ::RegOpenKeyExW(HKEY_LOCAL_MACHINE, MakerKey, 0, KEY_ALL_ACCESS, maker.put());
    if (status != ERROR_SUCCESS) return status;
    const std::wstring value = product_key_name(productId) + L" Path";
    status = ::RegDeleteValueW(maker.get(), value.c_str());
    if (!IsAbsence(status)) return status;
    if (status == ERROR_SUCCESS) cv::step_done(cv::step_kind::changed);
    DWORD subkeys = 0;
    DWORD values = 0;
    if (::RegQueryInfoKeyW(maker.get(), nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr,
                           nullptr, nullptr, nullptr) != ERROR_SUCCESS ||
        subkeys != 0 || values != 0) {
        return ERROR_SUCCESS;
    }
    maker.reset();
    status = ::RegDeleteKeyW(HKEY_LOCAL_MACHINE, MakerKey);
    if (status == ERROR_SUCCESS) cv::step_done(cv::step_kind::changed);
    return status;
}

}  // namespace

std::wstring RootOf(const std::wstring& path, const std::vector<std::wstring>& roots) {
    std::wstring root;
    for (const std::wstring& candidate : roots) {
        if (cv::is_at_or_below(path, candidate) && candidate.size() > root.size()) root = candidate;
    }
    if (!root.empty()) return root;
    const std::size_t separator = path.find_last_of(L'\\');
    return separator == std::wstring::npos ? std::wstring() : path.substr(0, separator);
}

std::wstring FailureReason(DWORD error) { return cv::system_message(error, LanguageId(CurrentLanguage())); }

CRemoval::CRemoval(std::wstring ownPath, std::uint64_t logWritten, std::wstring programPath,
                   std::vector<std::wstring> roots, CRemovalMark& mark)
    : ownPath_(std::move(ownPath)),
      logWritten_(logWritten),
      programPath_(std::move(programPath)),
      roots_(std::move(roots)),
      mark_(mark) {}

std::wstring CRemoval::Describe(const UninstallLogEntry& entry) {
    switch (entry.kind) {
    case EntryKind::UninstallKey:
        return LoadLocalizedString(umsg::RegistryData);
    case EntryKind::ClassesRoot:
        return LoadLocalizedString(umsg::FileTypes);
    default:
        return entry.path;
    }
}

Outcome CRemoval::Undo(const UninstallLogEntry& entry) {
    switch (entry.kind) {
    case EntryKind::File:
    case EntryKind::MenuShortcut:
    case EntryKind::UninstallShortcut:
    case EntryKind::DesktopShortcut:
        return RemoveFile(entry);
    case EntryKind::Folder:
        return Delete(entry.path, true);
    case EntryKind::ClassesRoot:
        return Unregister();
    case EntryKind::UninstallKey:
        return RemoveProductPath();
    default:
        return Outcome::kept;
    }
}

Outcome CRemoval::Fail(const std::wstring& item, std::wstring reason) {
    failures_.push_back({item, std::move(reason)});
    return Outcome::failed;
}

Outcome CRemoval::RemoveFile(const UninstallLogEntry& entry) {
    // This program goes last, by the copy that outlives it.
    if (cv::same_path(entry.path, ownPath_)) return Outcome::removed;
    if (entry.kind == EntryKind::File && KeepsFile(entry, cv::last_write_time(entry.path), logWritten_)) {
        return Outcome::kept;
    }
    return Delete(entry.path, false);
}

// A link on the way or in the item's place is left and reported: deleting the link itself
// would need a handle on it, and where the system opens the target instead, that handle
// would delete what the link points to.
Outcome CRemoval::Delete(const std::wstring& path, bool folder) {
    const DWORD error = cv::delete_unlinked(RootOf(path, roots_), path, folder);
    if (error == ERROR_SUCCESS) cv::step_done(cv::step_kind::changed);
    if (error == ERROR_SUCCESS || error == ERROR_FILE_NOT_FOUND) return Outcome::removed;
    if (folder && error == ERROR_DIR_NOT_EMPTY) {
        foldersLeft_.push_back(path);
        return Outcome::kept;
    }
    return Fail(path, FailureReason(error));
}

Outcome CRemoval::Unregister() {
    // A run that ended after the unregistration is not asked for it again: the program may
    // be gone by now.
    if (mark_.Unregistered()) return Outcome::removed;
    const std::wstring item = LoadLocalizedString(umsg::FileTypes);
    if (programPath_.empty() || !cv::path_exists(programPath_)) {
        return Fail(item, FailureReason(ERROR_FILE_NOT_FOUND));
    }
    DWORD exitCode = 0;
    const DWORD error = RunProductUnregistration(programPath_, exitCode);
    if (error != ERROR_SUCCESS) return Fail(item, FailureReason(error));
    cv::step_done(cv::step_kind::changed);
    if (exitCode == ProductRegisteredExitCode) {
        mark_.SetUnregistered();
        return Outcome::removed;
    }
    return Fail(item, FormatLocalized(umsg::ExitCode, std::to_wstring(static_cast<int>(exitCode))));
}

// The Uninstall entry itself goes with this program, by the copy that outlives it.
Outcome CRemoval::RemoveProductPath() {
    const LSTATUS status = DeleteProductPath();
    if (!IsAbsence(status)) return Fail(LoadLocalizedString(umsg::RegistryData), FailureReason(static_cast<DWORD>(status)));
    return Outcome::removed;
}
