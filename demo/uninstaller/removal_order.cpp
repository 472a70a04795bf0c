// Which recorded changes the uninstaller undoes, in which order, and which files it keeps.
#include "demo/uninstaller/removal_order.h"

#include <algorithm>

#include "engine/archive_format.h"
#include "records/log_confinement.h"
#include "records/sample_owner.h"

namespace {

// Decides whether an entry enters RemovalOrder at all. DirectXRuntime never does. The five path
// kinds do only when flagged and given a path. Every other kind always does.
bool IsDone(const UninstallLogEntry& entry) {
    switch (entry.kind) {
    case EntryKind::DirectXRuntime:
        return false;
    case EntryKind::MenuShortcut:
    case EntryKind::UninstallShortcut:
    case EntryKind::DesktopShortcut:
    case EntryKind::Folder:
    case EntryKind::File:
        return entry.flag && !entry.path.empty();
    default:
        // A key half written or a registration that reported failure may still have left
        // something behind.
        return true;
    }
}

// Counts the backslashes in the path. For example, "C:\P\Data" has 2 and "C:\P" has 1, so the sort
// puts the inner folder first.
std::size_t Depth(const UninstallLogEntry& entry) {
    return static_cast<std::size_t>(std::count(entry.path.begin(), entry.path.end(), L'\\'));
}

}  // namespace

std::wstring ProductProgram(const std::list<UninstallLogEntry>& entries, const std::wstring& installFolder) {
    // The walk goes from the back of the list, so the newest matching entry wins.
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
        if (entry->kind == EntryKind::File && entry->flag && entry->subtype == cv::program &&
            IsDirectlyIn(entry->path, installFolder)) {
            return entry->path;
        }
    }
    return {};
}

std::vector<UninstallLogEntry> RemovalOrder(const std::list<UninstallLogEntry>& entries, const std::wstring& program) {
    std::vector<UninstallLogEntry> order;
    std::vector<UninstallLogEntry> folders;
    std::vector<UninstallLogEntry> last;
    // The reverse walk keeps newest first within each bucket. UninstallKey entries, and the File
    // whose path equals program, go to last; folders go to folders; everything else goes to order.
    // When program is empty, last holds only keys.
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
        if (!IsDone(*entry)) continue;
        const bool findsProduct = entry->kind == EntryKind::UninstallKey ||
                                  (entry->kind == EntryKind::File && !program.empty() && entry->path == program);
        (findsProduct ? last : entry->kind == EntryKind::Folder ? folders : order).push_back(*entry);
    }
    // Moves ClassesRoot entries to the front of order, keeping newest-first within both groups.
    std::stable_partition(order.begin(), order.end(),
                          [](const UninstallLogEntry& entry) { return entry.kind == EntryKind::ClassesRoot; });
    // Sorts folders deepest first; folders of equal depth keep their newest-first order.
    std::stable_sort(folders.begin(), folders.end(),
                     [](const UninstallLogEntry& a, const UninstallLogEntry& b) { return Depth(a) > Depth(b); });
    // Puts the registry data ahead of the program file within last.
    std::stable_partition(last.begin(), last.end(),
                          [](const UninstallLogEntry& entry) { return entry.kind == EntryKind::UninstallKey; });
    order.insert(order.end(), folders.begin(), folders.end());
    order.insert(order.end(), last.begin(), last.end());
    return order;
}

bool KeepsFile(const UninstallLogEntry& entry, std::uint64_t fileWritten, std::uint64_t logWritten) {
    // User data is always kept. A sample is kept only when IsUsersSample says so for these times.
    // No other subtype is kept here.
    if (entry.subtype == cv::user_data) return true;
    return entry.subtype == cv::sample && IsUsersSample(true, fileWritten, logWritten);
}
