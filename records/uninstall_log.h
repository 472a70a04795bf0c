// The installation record: every change of one installation, its log file, commit and rollback.
#pragma once

#include <windows.h>

#include <cstdint>
#include <list>
#include <optional>
#include <string>
#include <vector>

#include "records/earlier_log.h"
#include "records/journal.h"
#include "records/log_text.h"
#include "records/uninstall_log_entry.h"
#include "support/handles.h"
#include "support/held_folder.h"

// The product a record belongs to: the name of its keys and its title in the log's header.
struct RecordedProduct {
    std::wstring keyName;
    std::wstring title;
};

// The folders an earlier log recorded, where they still exist; empty otherwise.
struct RecordedFolders {
    std::wstring installFolder;
    std::wstring startMenuFolder;
};

class CUninstallLog {
public:
    explicit CUninstallLog(RecordedProduct recorded) : product(std::move(recorded)) {}

    RecordedProduct product;
    std::list<UninstallLogEntry> earlierEntries;
    std::list<UninstallLogEntry> entries;
    bool pending = false;
    std::wstring earlierProduct;
    // The earlier log's last-write time: a sample written after it is the user's.
    std::uint64_t earlierWritten = 0;
    // The installation's private temporary folder, held, where every backup is staged; none
    // while no installation runs, and nothing can be staged then.
    cv::held_folder stagingFolder;
    // The folders the installation's changes lie below, as they stood before it began: every
    // earlier file is staged and every change undone through folders walked down from the
    // deepest of them by handle. What lies below none of them is never touched.
    std::vector<std::wstring> undoRoots;
    // What the last rollback left because it could not be undone safely: a link, or a folder
    // that is not where its name says, on its way.
    std::vector<std::wstring> notUndone;
    // The folders the new log records besides its header's: what the earlier log recorded and
    // its own folder, then this installation's samples folder and this account's folders.
    RecordedPlaces places;
    // The durable form of the entries while an installation runs: each entry's undo is
    // recorded before its change is made. None otherwise, and nothing is recorded.
    CJournal journal;

    // Reads an earlier log's entries, product and places when the log may steer this
    // installation (OpenEarlierLog); answers the folders it recorded (none without a path or
    // a log to read).
    RecordedFolders Load(const EarlierLog& log = {});
    // Merges the earlier entries, writes the log file and discards every backup. True when
    // the new log is in place with every byte written.
    bool Commit(const std::wstring& logPath, const std::wstring& installFolder,
                const std::wstring& shortcutFolder);
    // Undoes this installation's entries, newest first; every failure is ignored, and what
    // could not be undone safely is left and named in notUndone.
    void Rollback();

    // Completes the entry that the last recording operation announced.
    void CompleteLast(bool flag, const std::optional<std::wstring>& path = std::nullopt);
    // Records the product's own registration run of programPath, about to start.
    void AddClassesRoot(const std::wstring& programPath);
    void AddDirectXRuntime();

    // Creates and records every missing folder of folderPath, the last one included.
    void AddFolders(const std::wstring& folderPath);
    // Creates and records the missing folders above folderPath (AddFolders), then folderPath
    // itself with descriptor (SDDL) from its first moment, and answers it held open without
    // delete sharing. Null, nothing more made, when its parent cannot be made or anything
    // stands at its path; other failures throw std::system_error.
    cv::unique_file AddSecuredFolder(const std::wstring& folderPath, const wchar_t* descriptor);
    // Records a file about to be placed; an existing one is moved (or copied) aside. Throws
    // std::system_error, recording nothing for the file, when an existing file that is to be
    // replaced (not copyBackup) cannot be moved aside.
    void AddFile(const std::wstring& targetPath, std::int32_t subtype, bool copyBackup);
    // Records and completes a file that was there before and stays as it is; its copy is the
    // backup. A rollback never deletes it.
    void AddKeptFile(const std::wstring& path, std::int32_t subtype);
    // Records the product's Uninstall key; existingKey (or null for a new key) is saved first.
    void AddUninstallKey(HKEY existingKey);
    // Records the link of kind (MenuShortcut, UninstallShortcut or DesktopShortcut) about to
    // be saved in folder at linkPath (empty when it cannot be named), the folder made; an
    // earlier installation's link of that kind is moved aside. CompleteLast(false) forgets the
    // path again.
    void AddShortcut(EntryKind kind, const std::wstring& folder, const std::wstring& linkPath);
    // Records the product's path value under the maker's key about to be written, with the
    // text it had, if any.
    void AddProductPath(const std::optional<std::wstring>& earlierValue);
    // Records the access list of the existing file at path, about to be widened.
    void AddRights(const std::wstring& path);

    // Whether the earlier log recorded path (exactly) as a completed file.
    bool IsEarlierFile(const std::wstring& path) const;

private:
    UninstallLogEntry& Append(EntryKind kind);
    // The last entry's undo, durable before its change is made; its change taken back.
    void RecordLast();
    void DropLast();
    // Undoes one recorded change; may throw.
    void UndoEntry(UninstallLogEntry& entry);
};
