// The uninstall log as the uninstaller takes it: read whole and well-formed, or refused.
#include "demo/uninstaller/log_check.h"

#include <windows.h>

#include <algorithm>

#include "engine/archive_format.h"
#include "records/uninstall_log_entry.h"

namespace {

// Comment lines the writer puts before the first entry.
constexpr std::size_t HeaderLines = 6;

bool IsComment(const std::wstring& line) { return line.compare(0, 2, L"//") == 0; }

bool IsAbsolute(const std::wstring& path) {
    return path.size() >= 3 && iswalpha(path[0]) && path[1] == L':' && path[2] == L'\\';
}

bool HasFoldableElement(const std::wstring& path) {
    if (path.find(L'/') != std::wstring::npos) return true;
    const std::wstring wrapped = path + L'\\';
    return wrapped.find(L"\\.\\") != std::wstring::npos || wrapped.find(L"\\..\\") != std::wstring::npos ||
           wrapped.find(L"\\\\", 2) != std::wstring::npos;
}

bool EqualIgnoringCase(const std::wstring& a, const std::wstring& b) {
    return ::CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()),
                                  TRUE) == CSTR_EQUAL;
}

bool IsShortcut(EntryKind kind) {
    return kind == EntryKind::MenuShortcut || kind == EntryKind::UninstallShortcut || kind == EntryKind::DesktopShortcut;
}

bool IsLink(const std::wstring& path) {
    const std::wstring extension = L".lnk";
    return IsAbsolute(path) && !HasFoldableElement(path) && path.size() > extension.size() &&
           EqualIgnoringCase(path.substr(path.size() - extension.size()), extension);
}

std::wstring ParentOf(const std::wstring& path) {
    const std::size_t last = path.find_last_of(L'\\');
    return last == std::wstring::npos ? std::wstring() : path.substr(0, last);
}

}  // namespace

CheckedLog CheckLogText(const std::string& bytes, const LogLineSplitter::DecodeAnsi& decodeAnsi) {
    CheckedLog checked;
    std::size_t offset = 0;
    std::size_t consumed = 0;
    bool ansi = false;
    LogLineSplitter lines(
        [&](char* buffer, std::size_t size) -> std::ptrdiff_t {
            const std::size_t count = std::min(size, bytes.size() - offset);
            std::copy_n(bytes.data() + offset, count, buffer);
            offset += count;
            return static_cast<std::ptrdiff_t>(count);
        },
        [&](const std::string& line) {
            ansi = true;
            consumed += line.size();
            return decodeAnsi(line);
        });
    LogParser parser;
    std::size_t comments = 0;
    bool entries = false;
    std::wstring line;
    std::size_t number = 0;
    const auto malformed = [&] {
        checked.fault = LogFault::malformed;
        checked.line = number;
        return checked;
    };
    while (lines.Next(line)) {
        ++number;
        if (!ansi) consumed += line.size() * sizeof(wchar_t);
        const bool comment = IsComment(line);
        // A comment among the entries or an entry inside the header is not the writer's.
        if (comment ? entries : comments < HeaderLines) return malformed();
        if (comment) ++comments;
        else entries = true;
        if (!parser.Take(line)) return malformed();
    }
    if (!ansi && consumed > 0) consumed += sizeof LogByteOrderMark;
    ++number;
    if (consumed != bytes.size() || comments < HeaderLines || !parser.log.installFolder || !parser.log.startMenuFolder) {
        return malformed();
    }
    checked.log = std::move(parser.log);
    return checked;
}

bool IsBelowFolder(const std::wstring& path, const std::wstring& folder) {
    if (!IsAbsolute(path) || !IsAbsolute(folder) || HasFoldableElement(path)) return false;
    std::wstring base = folder;
    while (base.size() > 3 && base.back() == L'\\') base.pop_back();
    if (base.back() != L'\\') base += L'\\';
    return path.size() > base.size() && EqualIgnoringCase(path.substr(0, base.size()), base);
}

std::optional<std::wstring> FileOutside(const LoadedLog& log, const InstallationFolders& folders) {
    for (const UninstallLogEntry& entry : log.entries) {
        if (entry.path.empty()) continue;
        if (IsShortcut(entry.kind)) {
            if (!IsLink(entry.path)) return entry.path;
            continue;
        }
        if (entry.kind != EntryKind::File) continue;
        const auto below = [&](const std::wstring& folder) { return IsBelowFolder(entry.path, folder); };
        const auto sampleBelow = [&](const std::wstring& parent) {
            return IsBelowFolder(ParentOf(entry.path), parent);
        };
        const bool inside = std::any_of(folders.files.begin(), folders.files.end(), below) ||
                            (entry.subtype == cv::sample && std::any_of(folders.sampleParents.begin(),
                                                               folders.sampleParents.end(), sampleBelow));
        if (!inside) return entry.path;
    }
    return std::nullopt;
}
