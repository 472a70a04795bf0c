// The write-ahead journal of one installation: the undo record of every change, made durable
// before the change, so that a run ended at any instant can be undone (or, once its log was
// committed, finished) by the next.
#pragma once

#include <windows.h>

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "records/uninstall_log_entry.h"
#include "support/handles.h"
#include "support/held_folder.h"

// The journal's name inside the installation's private folder.
inline constexpr const wchar_t* JournalName = L"journal";

// Where the changes of the run lie and what its record kept of the machine before it began.
struct JournalHeader {
    std::wstring installFolder;
    std::wstring startMenuFolder;
    // The folders every change lies below (UndoRoots), as the run computed them.
    std::vector<std::wstring> roots;
};

// The commit: the new log stands (or, still under writtenName beside it, is to be put in place).
struct JournalCommit {
    std::wstring logPath;
    std::wstring writtenName;
};

// A journal as read back: its header, the last record of every entry (by its index in the
// record), and the commit when one was made. Backups are named inside the journal's folder.
struct JournalContents {
    JournalHeader header;
    std::map<std::size_t, UninstallLogEntry> entries;
    std::optional<JournalCommit> commit;
};

class CJournal {
public:
    CJournal() = default;
    // Makes the journal new inside folder, written through and held without delete sharing, so
    // that the next run can tell that this one still lives; writes the header. Throws
    // std::system_error.
    CJournal(const cv::held_folder& folder, const JournalHeader& header);

    explicit operator bool() const noexcept { return static_cast<bool>(file_); }

    // Appends the undo record of the entry at index and makes it durable; nothing without a
    // journal. Throws std::system_error: a change whose undo is not safe must not be made.
    void Record(std::size_t index, const UninstallLogEntry& entry);
    // The entry at index was taken back before its change was made.
    void Drop(std::size_t index);
    // The new log was written under writtenName beside logPath and is about to be put in place.
    void Commit(const std::wstring& logPath, const std::wstring& writtenName);
    // Deletes the journal through its handle: the run needs no undo any more.
    void Discard() noexcept;

private:
    void Append(const std::wstring& line);

    cv::unique_file file_;
};

// What this process's journals wrote and how long writing and flushing took: the benchmark's
// figures of the journal's cost.
struct JournalWrites {
    unsigned records = 0;
    unsigned long long bytes = 0;
    double seconds = 0;
};
const JournalWrites& JournalWritesSoFar();

// Reads the journal opened as file. The records follow the format up to the first torn one,
// which can only be the last (a record is whole before its change is made); anything else
// that breaks the format, and any path that is not absolute or a backup that is not a plain
// name, is refused with ERROR_INVALID_DATA.
JournalContents ReadJournal(HANDLE file);

// One record's text, for the tests that plant a journal; the line ends with its checksum.
std::wstring JournalLine(const std::vector<std::wstring>& fields);
std::vector<std::wstring> JournalHeaderFields(const JournalHeader& header);
std::vector<std::wstring> JournalEntryFields(std::size_t index, const UninstallLogEntry& entry);
