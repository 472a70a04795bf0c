// One recorded change of an installation and the kinds of change the record knows.
#pragma once

#include <cstdint>
#include <string>

enum class EntryKind : std::int32_t {
    Folder = 0,
    File = 1,
    MenuShortcut = 2,
    UninstallShortcut = 3,
    DesktopShortcut = 4,
    UninstallKey = 5,
    ClassesRoot = 6,
    DirectXRuntime = 7,
    // Changes the journal records for their undo and the log never names.
    ProductPath = 8,
    Rights = 9,
};

// The kinds a log holds, and those a journal holds.
inline constexpr std::int32_t EntryKindCount = 8;
inline constexpr std::int32_t JournalKindCount = 10;

struct UninstallLogEntry {
    EntryKind kind = EntryKind::Folder;
    std::wstring path;
    // What the change replaced, in a temporary file; never written to the log.
    std::wstring backupPath;
    bool flag = false;
    std::int32_t subtype = -1;
    // Where the backup was taken from when that is not `path` (an earlier shortcut of
    // another name): a rollback puts it back there.
    std::wstring backupSource;
    // The Uninstall key existed before this installation; without a backup a rollback
    // must leave it alone rather than delete the earlier installation's key.
    bool keyExisted = false;
    // A file that was there before and that this installation left as it found it; never
    // written to the log.
    bool kept = false;
    // What the undo needs beyond the path, never written to the log: the earlier text of the
    // product's path value, a file's earlier access list (SDDL).
    std::wstring undoData;
};
