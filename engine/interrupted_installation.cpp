// Recovery of an interrupted installation: its journal found, judged, and rolled back, or rolled
// forward when its log was committed; its backups, its journal and its folder go last.
#include "engine/interrupted_installation.h"

#include <algorithm>
#include <list>
#include <system_error>

#include "engine/archive_format.h"
#include "engine/journal_place.h"
#include "engine/undo_roots.h"
#include "records/file_placement.h"
#include "records/journal.h"
#include "records/log_confinement.h"
#include "records/log_file.h"
#include "records/uninstall_log.h"
#include "support/element_check.h"
#include "support/final_path.h"
#include "support/folder_names.h"
#include "support/held_path.h"
#include "support/open_to_others.h"
#include "support/paths.h"
#include "support/step_hook.h"
#include "support/system_error.h"
#include "support/write_in_place.h"

namespace {

constexpr DWORD FolderAccess =
    FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES | READ_CONTROL | DELETE | SYNCHRONIZE;

struct Refused {
    DWORD reason;
};

// The run's folder, when no run holds it any more (a live run holds it without delete sharing).
// Null when it is gone or still held (absent tells which); Refused when it is not a folder only
// administrators can change, reached without a link.
cv::unique_file OpenFolder(const std::wstring& place, DWORD& absent) {
    cv::unique_file folder(::CreateFileW(place.c_str(), FolderAccess, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                         nullptr));
    if (!folder) {
        absent = ::GetLastError();
        if (absent == ERROR_FILE_NOT_FOUND || absent == ERROR_PATH_NOT_FOUND || absent == ERROR_SHARING_VIOLATION)
            return {};
        throw Refused{absent};
    }
    BY_HANDLE_FILE_INFORMATION facts{};
    if (!::GetFileInformationByHandle(folder.get(), &facts)) throw Refused{::GetLastError()};
    if (!(facts.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) throw Refused{ERROR_DIRECTORY};
    if ((facts.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ||
        !cv::same_final_path(cv::final_path(folder.get()), place))
        throw Refused{cv::link_in_the_way};
    // An administrator's own folder is trusted as the administrators' is: only they could have made it.
    if (cv::open_to_others(folder.get(), true)) throw Refused{ERROR_INVALID_OWNER};
    return folder;
}

// A root the run may have named: its own folder, a folder on the way to its installation or
// program folder, or one of the folders every installation writes below.
bool AllowedRoot(const std::wstring& root, const JournalHeader& header, const std::vector<std::wstring>& known) {
    const auto at = [&root](const std::wstring& folder) { return !folder.empty() && cv::is_at_or_below(folder, root); };
    return at(header.installFolder) || at(header.startMenuFolder) ||
           std::any_of(known.begin(), known.end(), [&root](const std::wstring& k) { return cv::same_path(k, root); });
}

// What each kind may name, as in a log: files, links, folders and access lists where an
// installation in the journal's installation folder puts them (EntryOutside), earlier links
// where links lie; the program that unregisters only as a program placed directly in the
// installation folder; the log only there. Roots are where walks begin, nothing more.
void Confine(const JournalContents& journal, const std::wstring& place) {
    const JournalHeader& header = journal.header;
    const MachineFolders machine = ThisMachine();
    if (!IsInstallationPlace(header.installFolder, machine)) throw Refused{ERROR_INVALID_DATA};
    const std::vector<std::wstring> known = UndoRoots(header.installFolder, header.startMenuFolder, place);
    for (const std::wstring& root : header.roots) {
        if (!AllowedRoot(root, header, known)) throw Refused{ERROR_INVALID_DATA};
    }
    std::list<UninstallLogEntry> named;
    for (const auto& [index, entry] : journal.entries) {
        switch (entry.kind) {
        case EntryKind::ClassesRoot:
            if (!entry.path.empty() &&
                !(IsDirectlyIn(entry.path, header.installFolder) &&
                  std::any_of(journal.entries.begin(), journal.entries.end(), [&entry](const auto& other) {
                      return other.second.kind == EntryKind::File && other.second.subtype == cv::program &&
                             cv::same_path(other.second.path, entry.path);
                  })))
                throw Refused{ERROR_INVALID_DATA};
            break;
        case EntryKind::Rights:
            named.push_back(entry);
            named.back().kind = EntryKind::File;
            named.back().subtype = cv::user_data;
            break;
        case EntryKind::UninstallKey:
        case EntryKind::ProductPath:
        case EntryKind::DirectXRuntime:
            if (!entry.path.empty() || !entry.backupSource.empty()) throw Refused{ERROR_INVALID_DATA};
            break;
        default:
            named.push_back(entry);
            if (!entry.backupSource.empty()) {
                named.push_back(entry);
                named.back().path = entry.backupSource;
            }
            break;
        }
    }
    RecordedPlaces places;
    AddThisAccount(places);
    InstallationFolders folders = InstallationFoldersOf(header.installFolder, places, machine);
    folders.samplesFolders = SamplesFoldersOf(named, folders.desktops);
    // The samples folder is made before its first sample: a run ended in between names it alone.
    for (const UninstallLogEntry& entry : named) {
        if (entry.kind == EntryKind::Folder &&
            std::any_of(folders.desktops.begin(), folders.desktops.end(),
                        [&entry](const std::wstring& desktop) { return IsDirectlyIn(entry.path, desktop); }))
            folders.samplesFolders.push_back(entry.path);
    }
    if (EntryOutside(named, folders)) throw Refused{ERROR_INVALID_DATA};
    if (journal.commit && !IsDirectlyIn(journal.commit->logPath, header.installFolder))
        throw Refused{ERROR_INVALID_DATA};
}

// The committed log put in place, when the run ended before it could.
void RollForward(const JournalCommit& commit, const std::vector<std::wstring>& roots) {
    if (commit.writtenName.empty()) return;
    const std::wstring folder = cv::parent_folder(commit.logPath);
    const std::wstring root = cv::deepest_root(folder, roots);
    if (root.empty()) return;
    const cv::held_path walk(root, folder, false);
    if (!walk.complete()) return;
    if (const cv::unique_file written = walk.last().open_existing(commit.writtenName, DELETE | FILE_WRITE_ATTRIBUTES, 0)) {
        cv::put_in_place(walk.last(), written.get(), cv::element_name(commit.logPath), LogFileAttributes);
        cv::step_done(cv::step_kind::changed);
    }
}

void RollBack(const JournalContents& journal, const std::wstring& keyName, const cv::held_folder& folder) {
    CUninstallLog log({keyName, std::wstring()});
    log.stagingFolder = folder.duplicate();
    log.undoRoots = journal.header.roots;
    for (const auto& [index, recorded] : journal.entries) {
        UninstallLogEntry& entry = log.entries.emplace_back(recorded);
        if (!entry.backupPath.empty()) entry.backupPath = folder.path() + L"\\" + entry.backupPath;
    }
    log.Rollback();
}

// Everything in the folder goes, the journal last, then the folder.
void Clear(cv::held_folder folder) {
    std::vector<std::wstring> names = cv::folder_names(folder);
    std::stable_partition(names.begin(), names.end(), [](const std::wstring& name) { return name != JournalName; });
    for (const std::wstring& name : names) {
        if (const cv::unique_file item = folder.open_existing(name, DELETE | FILE_WRITE_ATTRIBUTES, 0)) {
            cv::delete_opened(item.get());
            cv::step_done(cv::step_kind::changed);
        }
    }
    cv::delete_opened(folder.handle());
    cv::step_done(cv::step_kind::changed);
}

}  // namespace

Recovery RecoverInterruptedInstallation(const std::wstring& keyName) {
    Recovery recovery;
    std::optional<std::wstring> place;
    try {
        place = JournalPlaceOf(keyName);
    } catch (const std::system_error&) {
        return recovery;
    }
    if (!place) return recovery;
    recovery.place = *place;
    try {
        DWORD absent = ERROR_SUCCESS;
        cv::unique_file handle = OpenFolder(*place, absent);
        if (!handle) {
            // Gone, the folder leaves nothing to undo; still held, it belongs to a run that lives.
            if (absent != ERROR_SHARING_VIOLATION) ForgetJournalPlace(keyName);
            return recovery;
        }
        cv::held_folder folder(std::move(handle));
        JournalContents journal;
        {
            cv::unique_file file;
            try {
                file = folder.open_existing(JournalName, GENERIC_READ | DELETE, FILE_SHARE_READ);
            } catch (const std::system_error& error) {
                if (error.code().value() == ERROR_SHARING_VIOLATION) return recovery;
                throw Refused{static_cast<DWORD>(error.code().value())};
            }
            if (file) {
                try {
                    journal = ReadJournal(file.get());
                } catch (const std::system_error& error) {
                    throw Refused{static_cast<DWORD>(error.code().value())};
                }
            }
        }
        if (!journal.header.installFolder.empty()) Confine(journal, folder.place());
        if (journal.commit) {
            RollForward(*journal.commit, journal.header.roots);
        } else {
            RollBack(journal, keyName, folder);
        }
        Clear(std::move(folder));
        ForgetJournalPlace(keyName);
        if (journal.commit) recovery.outcome = Recovery::Outcome::finished;
        else if (!journal.entries.empty()) recovery.outcome = Recovery::Outcome::undone;
    } catch (const Refused& refused) {
        recovery.outcome = Recovery::Outcome::refused;
        recovery.reason = refused.reason;
    } catch (const std::system_error& error) {
        recovery.outcome = Recovery::Outcome::refused;
        recovery.reason = static_cast<DWORD>(error.code().value());
    }
    return recovery;
}
