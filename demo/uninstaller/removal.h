// Undoes the recorded changes on the machine, one entry at a time, and keeps a list of what
// stayed against the user's wish.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "demo/uninstaller/removal_mark.h"
#include "records/uninstall_log_entry.h"

struct NotRemoved {
    std::wstring item;
    std::wstring reason;
};

enum class Outcome { removed, kept, failed };

class CRemoval {
public:
    // ownPath: this program, which removes itself last and whose folder is the installation
    // folder; logWritten: the log's last-write time; programPath: the product program that
    // unregisters itself (ProductProgram); roots: the folders the installation's items lie in
    // (installation folder, data folders, program groups, desktops), trusted as they are: no
    // link below one of them is followed; mark: how far a removal of this log got.
    CRemoval(std::wstring ownPath, std::uint64_t logWritten, std::wstring programPath, std::vector<std::wstring> roots,
             CRemovalMark& mark);

    Outcome Undo(const UninstallLogEntry& entry);

    const std::vector<NotRemoved>& Failures() const { return failures_; }
    // Recorded folders that stayed because something is still in them.
    const std::vector<std::wstring>& FoldersLeft() const { return foldersLeft_; }

    // What an entry's details line names: the path, or the registry data it stands for.
    static std::wstring Describe(const UninstallLogEntry& entry);

private:
    Outcome RemoveFile(const UninstallLogEntry& entry);
    Outcome Delete(const std::wstring& path, bool folder);
    Outcome Unregister();
    Outcome RemoveProductPath();
    Outcome Fail(const std::wstring& item, std::wstring reason);

    std::wstring ownPath_;
    std::uint64_t logWritten_;
    std::wstring programPath_;
    std::vector<std::wstring> roots_;
    CRemovalMark& mark_;
    std::vector<NotRemoved> failures_;
    std::vector<std::wstring> foldersLeft_;
};

// The folder whose elements down to path are checked before path is deleted: the deepest of
// roots that holds path (or is path), else path's parent.
std::wstring RootOf(const std::wstring& path, const std::vector<std::wstring>& roots);

// Why something stayed, for the report: the system's text for error.
std::wstring FailureReason(DWORD error);
