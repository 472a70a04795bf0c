// File placement: undo and discard of what a placed file, link or hive file left behind.
#include "records/file_placement.h"

#include <windows.h>

#include <system_error>

#include "records/temp_staging.h"
#include "support/access_list_text.h"
#include "support/held_path.h"
#include "support/system_error.h"
#include "support/unlinked_delete.h"

namespace {

bool IsAbsence(DWORD error) { return error == ERROR_SUCCESS || error == ERROR_FILE_NOT_FOUND; }

// Moves the staged file back to destination through both folders' handles.
void MoveBack(const cv::held_folder& staging, const std::wstring& stagedName, const std::wstring& destination,
              const std::vector<std::wstring>& roots) {
    const std::wstring root = cv::deepest_root(destination, roots);
    if (root.empty()) cv::throw_win32(ERROR_BAD_PATHNAME);
    const cv::held_path walk(root, cv::parent_folder(destination), false);
    if (!walk.complete()) cv::throw_win32(ERROR_PATH_NOT_FOUND);
    const cv::unique_file staged =
        staging.open(stagedName, GENERIC_READ | DELETE | FILE_WRITE_ATTRIBUTES, OPEN_EXISTING, 0);
    MoveInto(walk.last(), cv::element_name(destination), staged.get());
}

}  // namespace

DWORD DeleteBelowRoots(const std::wstring& path, bool folder, const std::vector<std::wstring>& roots) {
    const std::wstring root = cv::deepest_root(path, roots);
    return root.empty() ? ERROR_BAD_PATHNAME : cv::delete_unlinked(root, path, folder);
}

DWORD UndoPlacedFile(UninstallLogEntry& entry, const cv::held_folder& staging, const std::vector<std::wstring>& roots) {
    // The user's file was never touched; its copy is no longer needed, and without one the
    // file is all there is.
    if (entry.kept) {
        DiscardBackup(entry, staging);
        return ERROR_SUCCESS;
    }
    const std::wstring stagedName = StagedName(staging, entry.backupPath);
    // A backup recorded but never staged: the run ended before the earlier file was moved,
    // and what stands at the path is still that file.
    if (!stagedName.empty() && !staging.open_existing(stagedName, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE)) {
        entry.backupPath.clear();
        return ERROR_SUCCESS;
    }
    if (!entry.path.empty()) {
        const DWORD error = DeleteBelowRoots(entry.path, false, roots);
        // What stands there may be another's: the backup stays staged rather than replace it.
        if (!IsAbsence(error)) return error;
    }
    if (entry.backupPath.empty()) return ERROR_SUCCESS;
    // An earlier link of another name goes back under its own name, the one its log knows.
    const std::wstring& destination = entry.backupSource.empty() ? entry.path : entry.backupSource;
    if (destination.empty() || stagedName.empty()) return ERROR_SUCCESS;
    try {
        MoveBack(staging, stagedName, destination, roots);
    } catch (const std::system_error& error) {
        return static_cast<DWORD>(error.code().value());
    }
    entry.backupPath.clear();
    return ERROR_SUCCESS;
}

void DiscardBackup(UninstallLogEntry& entry, const cv::held_folder& staging) {
    if (entry.backupPath.empty()) return;
    const std::wstring name = StagedName(staging, entry.backupPath);
    try {
        if (!name.empty()) {
            if (const cv::unique_file staged = staging.open_existing(name, DELETE | FILE_WRITE_ATTRIBUTES, 0)) {
                cv::delete_opened(staged.get());
            }
        }
    } catch (const std::system_error&) {
        // A backup that cannot go stays in the private folder, which nobody else can open.
    }
    entry.backupPath.clear();
}

DWORD RestoreAccessList(const UninstallLogEntry& entry, const std::vector<std::wstring>& roots) {
    const std::wstring root = cv::deepest_root(entry.path, roots);
    if (root.empty()) return ERROR_BAD_PATHNAME;
    try {
        const cv::held_path walk(root, cv::parent_folder(entry.path), false, false);
        if (!walk.complete()) return ERROR_PATH_NOT_FOUND;
        const cv::unique_file file = walk.last().open_existing(cv::element_name(entry.path), READ_CONTROL | WRITE_DAC,
                                                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
        if (file) cv::set_access_list_text(file.get(), entry.undoData);
    } catch (const std::system_error& error) {
        return static_cast<DWORD>(error.code().value());
    }
    return ERROR_SUCCESS;
}
