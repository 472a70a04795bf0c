// What a life cycle left: the machine after it against the machine before it, read with the
// installation's record.
#include "tests/demo/what_stayed.h"

#include <windows.h>

#include <map>
#include <set>
#include <utility>

#include "engine/archive_format.h"
#include "tests/common/file_bytes.h"

namespace demo {

namespace {

// Paths as the file system compares them.
std::wstring Folded(std::wstring path) {
    ::CharUpperBuffW(path.data(), static_cast<DWORD>(path.size()));
    return path;
}

// Uppercased paths in a set, so a lookup ignores case and two spellings of one path count once.
std::set<std::wstring> FoldedSet(const std::vector<std::wstring>& paths) {
    std::set<std::wstring> folded;
    for (const std::wstring& path : paths) folded.insert(Folded(path));
    return folded;
}

// A snapshot value ending in "<folder>" marks a folder; the size test comes first because compare
// throws std::out_of_range when the value is shorter than the suffix.
bool IsFolder(const std::wstring& snapshotValue) {
    return snapshotValue.size() >= 8 && snapshotValue.compare(snapshotValue.size() - 8, 8, L"<folder>") == 0;
}

// For example, Counted(1, L"file", L"files") gives "1 file" and Counted(0, …) gives "0 files".
std::wstring Counted(std::size_t count, const wchar_t* one, const wchar_t* many) {
    return std::to_wstring(count) + L" " + (count == 1 ? one : many);
}

const wchar_t* Heading(Why why) {
    switch (why) {
    case Why::usersData:
        return L"kept on purpose, the user's data (libraries, materials, settings: the user adds to them and changes them):";
    case Why::changedSample:
        return L"kept on purpose, samples the user changed after the installation:";
    case Why::usersOwn:
        return L"kept, the user's own files, which the setup never wrote:";
    case Why::holdsKept:
        return L"kept, the folders that hold them:";
    case Why::shared:
        return L"kept on purpose, shared with other programs:";
    case Why::unexplained:
        break;
    }
    // Why::unexplained breaks out of the switch to reach this line, and so does any value outside
    // the enum.
    return L"left for no reason the uninstaller gives:";
}

}  // namespace

std::vector<Left> WhatStayed(const e2e::MachineState& before, const e2e::MachineState& after,
                             const std::list<UninstallLogEntry>& entries, const UsersWork& work) {
    // Maps each flagged file of the record, by folded path, to its subtype; a later entry for the
    // same path overwrites an earlier one.
    std::map<std::wstring, std::int32_t> recordedFiles;
    bool directX = false;
    for (const UninstallLogEntry& entry : entries) {
        if (entry.kind == EntryKind::File && entry.flag) recordedFiles[Folded(entry.path)] = entry.subtype;
        if (entry.kind == EntryKind::DirectXRuntime && entry.flag) directX = true;
    }
    const std::set<std::wstring> changed = FoldedSet(work.changed);
    const std::set<std::wstring> made = FoldedSet(work.made);

    std::vector<Left> left;
    std::vector<std::wstring> folders;
    // Unchanged entries are skipped. Folders wait for a second pass because whether they hold
    // something kept depends on the reasons of the files found here.
    for (const auto& [path, value] : after.files) {
        const auto earlier = before.files.find(path);
        if (earlier != before.files.end() && earlier->second == value) continue;
        if (IsFolder(value)) {
            folders.push_back(path);
            continue;
        }
        const std::wstring folded = Folded(path);
        const auto recorded = recordedFiles.find(folded);
        Left item{path, Why::unexplained, changed.count(folded) != 0};
        // The order of these tests sets priority: a file the user made counts as the user's own
        // even if the record lists it. An unchanged sample that stayed remains unexplained.
        if (made.count(folded)) item.why = Why::usersOwn;
        else if (recorded != recordedFiles.end() && recorded->second == cv::user_data) item.why = Why::usersData;
        else if (recorded != recordedFiles.end() && recorded->second == cv::sample && item.changedByUser)
            item.why = Why::changedSample;
        left.push_back(item);
    }
    // The trailing backslash keeps a folder such as C:\A from claiming C:\AB\x. Items pushed for
    // folders earlier in this loop are searched too.
    for (const std::wstring& folder : folders) {
        const std::wstring below = Folded(folder) + L"\\";
        bool holdsKept = false;
        for (const Left& item : left) {
            holdsKept = holdsKept || (item.why != Why::unexplained && Folded(item.path).compare(0, below.size(), below) == 0);
        }
        left.push_back({folder, holdsKept ? Why::holdsKept : Why::unexplained});
    }
    // Things that vanished since the first snapshot take the default reason, unexplained, and a
    // suffix that says so.
    for (const auto& [path, value] : before.files) {
        if (!after.files.count(path)) left.push_back({path + L" (gone, it was there before)"});
    }
    // Every registry value that is new or differs counts as unexplained; no registry item gets a
    // reason.
    for (const auto& [path, value] : after.registry) {
        const auto earlier = before.registry.find(path);
        if ((earlier == before.registry.end() || earlier->second != value)) {
            left.push_back({path});
        }
    }
    for (const auto& [path, value] : before.registry) {
        if (!after.registry.count(path)) {
            left.push_back({path + L" (gone, it was there before)"});
        }
    }
    // Added once, however many flagged DirectX entries the record holds.
    if (directX) left.push_back({L"the DirectX runtime", Why::shared});
    return left;
}

std::vector<std::wstring> WhatWasLost(const std::list<UninstallLogEntry>& entries, const UsersWork& work) {
    // Candidates are the changed and made files plus the recorded user data. Duplicates are
    // dropped case-insensitively and the first spelling is kept.
    std::vector<std::wstring> kept = work.changed;
    kept.insert(kept.end(), work.made.begin(), work.made.end());
    for (const UninstallLogEntry& entry : entries) {
        if (entry.kind == EntryKind::File && entry.flag && entry.subtype == cv::user_data) kept.push_back(entry.path);
    }
    std::vector<std::wstring> lost;
    std::set<std::wstring> seen;
    for (const std::wstring& path : kept) {
        // When insert reports a duplicate, the && stops before test::Exists runs, so each path is
        // checked only once.
        if (seen.insert(Folded(path)).second && !test::Exists(path)) lost.push_back(path);
    }
    return lost;
}

std::wstring WhatWent(const std::list<UninstallLogEntry>& entries) {
    std::size_t files = 0;
    std::size_t links = 0;
    std::size_t folders = 0;
    bool key = false;
    bool types = false;
    for (const UninstallLogEntry& entry : entries) {
        switch (entry.kind) {
        case EntryKind::File:
            // The bool adds as 0 or 1, so an entry counts only if it is flagged and its path no
            // longer exists.
            files += entry.flag && !test::Exists(entry.path);
            break;
        case EntryKind::MenuShortcut:
        case EntryKind::UninstallShortcut:
        case EntryKind::DesktopShortcut:
            links += !entry.path.empty() && entry.flag && !test::Exists(entry.path);
            break;
        case EntryKind::Folder:
            folders += entry.flag && !test::Exists(entry.path);
            break;
        // The key and the file types are reported whenever the record has such an entry, flagged
        // or not; the registry itself is not read.
        case EntryKind::UninstallKey:
            key = true;
            break;
        case EntryKind::ClassesRoot:
            types = true;
            break;
        case EntryKind::DirectXRuntime:
        case EntryKind::ProductPath:
        case EntryKind::Rights:
            // Not undone by a removal, or never in a log.
            break;
        }
    }
    // With no countable entries this gives "0 files, 0 links, 0 folders".
    std::wstring text = Counted(files, L"file", L"files") + L", " + Counted(links, L"link", L"links") + L", " +
                        Counted(folders, L"folder", L"folders");
    if (key) text += L", the product's entry in the list of programs and its path under the maker's key";
    if (types) text += L", its file types";
    return text;
}

std::vector<std::wstring> Describe(const std::vector<Left>& left) {
    std::vector<std::wstring> lines;
    // The fixed list orders the report sections, whatever the order of left.
    for (const Why why : {Why::usersData, Why::changedSample, Why::usersOwn, Why::holdsKept, Why::shared,
                          Why::unexplained}) {
        // Files by folder, in the order of the snapshot; folders and registry items one a line.
        std::vector<std::pair<std::wstring, std::wstring>> groups;
        for (const Left& item : left) {
            if (item.why != why) continue;
            const std::size_t separator = item.path.find_last_of(L'\\');
            // Only the three kinds of kept files are grouped by folder. Any other item, or a path
            // without a backslash, is printed whole with no names.
            const bool file = why != Why::holdsKept && why != Why::shared && why != Why::unexplained &&
                              separator != std::wstring::npos;
            const std::wstring folder = file ? item.path.substr(0, separator) : item.path;
            const std::wstring name = file ? item.path.substr(separator + 1) + (item.changedByUser ? L" (changed)" : L"")
                                           : std::wstring();
            if (!file || groups.empty() || groups.back().first != folder) groups.push_back({folder, name});
            else groups.back().second += L", " + name;
        }
        // A reason with no items gets no heading.
        if (groups.empty()) continue;
        lines.push_back(Heading(why));
        for (const auto& [folder, names] : groups) lines.push_back(L"  " + folder + (names.empty() ? L"" : L": " + names));
    }
    return lines;
}

}  // namespace demo
