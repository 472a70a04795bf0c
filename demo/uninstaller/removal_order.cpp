// Which recorded changes the uninstaller undoes, in which order, and which files it keeps.
#include "demo/uninstaller/removal_order.h"

#include <algorithm>

#include "engine/archive_format.h"
#include "records/sample_owner.h"

namespace {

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

std::size_t Depth(const UninstallLogEntry& entry) {
    return static_cast<std::size_t>(std::count(entry.path.begin(), entry.path.end(), L'\\'));
}

}  // namespace

std::vector<UninstallLogEntry> RemovalOrder(const std::list<UninstallLogEntry>& entries) {
    std::vector<UninstallLogEntry> order;
    std::vector<UninstallLogEntry> folders;
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
        if (!IsDone(*entry)) continue;
        (entry->kind == EntryKind::Folder ? folders : order).push_back(*entry);
    }
    std::stable_partition(order.begin(), order.end(),
                          [](const UninstallLogEntry& entry) { return entry.kind == EntryKind::ClassesRoot; });
    std::stable_sort(folders.begin(), folders.end(),
                     [](const UninstallLogEntry& a, const UninstallLogEntry& b) { return Depth(a) > Depth(b); });
    order.insert(order.end(), folders.begin(), folders.end());
    return order;
}

bool KeepsFile(const UninstallLogEntry& entry, std::uint64_t fileWritten, std::uint64_t logWritten) {
    if (entry.subtype == cv::user_data) return true;
    return entry.subtype == cv::sample && IsUsersSample(true, fileWritten, logWritten);
}
