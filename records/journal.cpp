// The journal on disk: one record a line, UTF-8, tab-separated, each line closed by its checksum.
#include "records/journal.h"

#include <cwctype>
#include <string>
#include <system_error>

#include "support/element_check.h"
#include "support/step_hook.h"
#include "support/system_error.h"
#include "support/unlinked_delete.h"

namespace {

// HeaderOf refuses any journal whose first two header fields differ from these, so a journal
// written in another layout is never read as this one.
constexpr const wchar_t* FormatTag = L"cvjournal";
constexpr const wchar_t* FormatVersion = L"1";
// A journal many times longer than any installation writes is not one.
constexpr LONGLONG MaxJournalBytes = 8 << 20;

// Bits of the fourth entry field: an entry that is completed and kept is written as 1 | 4 = 5, and
// EntryOf reads each bit back into its own member.
enum Flags : unsigned { Completed = 1, KeyExisted = 2, Kept = 4 };

// The first call only measures and the second fills the buffer. Empty text returns at once,
// because a zero length would make the measuring call fail.
std::string Utf8(const std::wstring& text) {
    if (text.empty()) return {};
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                           nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size, nullptr,
                          nullptr);
    return bytes;
}

// With MB_ERR_INVALID_CHARS, bytes that are not valid UTF-8 fail the measuring call and become
// ERROR_INVALID_DATA, rather than text with replacement characters.
std::wstring Wide(const std::string& bytes) {
    if (bytes.empty()) return {};
    const int size = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(),
                                           static_cast<int>(bytes.size()), nullptr, 0);
    if (size <= 0) cv::throw_win32(ERROR_INVALID_DATA);
    std::wstring text(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()), text.data(),
                          size);
    return text;
}

// FNV-1a: a torn or altered record must not read as a whole one.
std::wstring Checksum(const std::string& bytes) {
    // The 32-bit FNV offset basis and prime. The hash is printed as eight lowercase hex digits
    // with leading zeros, which with the terminator fill text[9].
    std::uint32_t hash = 2166136261u;
    for (const char byte : bytes) hash = (hash ^ static_cast<unsigned char>(byte)) * 16777619u;
    wchar_t text[9] = {};
    ::wsprintfW(text, L"%08x", hash);
    return text;
}

// An empty field still takes its place between tabs: {L"commit", path, L""} becomes
// "commit\tpath\t", which Split turns back into three fields.
std::wstring Joined(const std::vector<std::wstring>& fields) {
    std::wstring text;
    for (const std::wstring& field : fields) {
        // A tab or a line end would change what the record says.
        for (const wchar_t c : field) {
            if (c == L'\t' || c == L'\r' || c == L'\n') cv::throw_win32(ERROR_INVALID_NAME);
        }
        if (!text.empty()) text += L'\t';
        text += field;
    }
    return text;
}

// Empty fields are kept, so "a\t\tb" gives three and a line without a tab gives one. On the last
// field, tab is npos, and substr takes the rest of the line.
std::vector<std::wstring> Split(const std::wstring& line) {
    std::vector<std::wstring> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find(L'\t', start);
        fields.push_back(line.substr(start, tab - start));
        if (tab == std::wstring::npos) return fields;
        start = tab + 1;
    }
}

// Totals across every CJournal in the process. They count only appends that were written and
// flushed.
JournalWrites writes;

// Seconds on the performance counter. Only the difference around one write and flush is used.
double Now() {
    LARGE_INTEGER count{};
    LARGE_INTEGER frequency{};
    ::QueryPerformanceCounter(&count);
    ::QueryPerformanceFrequency(&frequency);
    return static_cast<double>(count.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Every breach of the format ends here, so callers of ReadJournal see a single code,
// ERROR_INVALID_DATA.
[[noreturn]] void Refuse() { cv::throw_win32(ERROR_INVALID_DATA); }

// Accepts one to nine decimal digits, with no sign or space, so the value stays below 10^9. "007"
// reads as 7; "" and "-1" are refused.
std::size_t Number(const std::wstring& text) {
    if (text.empty() || text.size() > 9) Refuse();
    std::size_t value = 0;
    for (const wchar_t c : text) {
        if (c < L'0' || c > L'9') Refuse();
        value = value * 10 + static_cast<std::size_t>(c - L'0');
    }
    return value;
}

// Drive-absolute or UNC, without "." or ".." on the way: every path is walked from a root by name.
bool IsAbsolutePath(const std::wstring& path) {
    // A third character of '?' or '.' after two backslashes shuts out the "\\?\" and "\\.\" forms;
    // only drive paths and UNC shares pass.
    const bool drive = path.size() >= 3 && std::iswalpha(path[0]) && path[1] == L':' && path[2] == L'\\';
    const bool unc = path.size() > 2 && path[0] == L'\\' && path[1] == L'\\' && path[2] != L'?' && path[2] != L'.';
    if (!drive && !unc) return false;
    // The added backslash lets a final "\.." match the same search as a middle one: "C:\a\.."
    // becomes "C:\a\..\" and is refused.
    const std::wstring padded = path + L'\\';
    return padded.find(L"\\.\\") == std::wstring::npos && padded.find(L"\\..\\") == std::wstring::npos &&
           path.find(L'/') == std::wstring::npos;
}

const std::wstring& AbsoluteOrEmpty(const std::wstring& path) {
    if (!path.empty() && !IsAbsolutePath(path)) Refuse();
    return path;
}

// The fields are: tag, index, kind, flags, subtype, path, backup name, backup source and undo
// data. The checksum has already been removed by ReadJournal.
UninstallLogEntry EntryOf(const std::vector<std::wstring>& fields) {
    if (fields.size() != 9) Refuse();
    UninstallLogEntry entry;
    const std::size_t kind = Number(fields[2]);
    // The kind is checked against JournalKindCount before the cast, so the value reaching
    // entry.kind is below JournalKindCount.
    if (kind >= JournalKindCount) Refuse();
    entry.kind = static_cast<EntryKind>(kind);
    const std::size_t flags = Number(fields[3]);
    entry.flag = (flags & Completed) != 0;
    entry.keyExisted = (flags & KeyExisted) != 0;
    entry.kept = (flags & Kept) != 0;
    // "-" is how JournalEntryFields writes any negative subtype, so every negative subtype comes
    // back as -1.
    entry.subtype = fields[4] == L"-" ? -1 : static_cast<std::int32_t>(Number(fields[4]));
    // The registration run's path is its program; every other kind names a file or a folder.
    entry.path = AbsoluteOrEmpty(fields[5]);
    // The backup is a bare name inside the journal's folder, as JournalEntryFields keeps only the
    // part after the last backslash.
    if (!fields[6].empty() && !cv::is_plain_name(fields[6])) Refuse();
    entry.backupPath = fields[6];
    entry.backupSource = AbsoluteOrEmpty(fields[7]);
    entry.undoData = fields[8];
    return entry;
}

// The header needs the tag, the version, the installation folder and the start menu folder, in
// that order. Every further field is a root and must be absolute. Only the start menu folder may
// be empty.
JournalHeader HeaderOf(const std::vector<std::wstring>& fields) {
    if (fields.size() < 4 || fields[0] != FormatTag || fields[1] != FormatVersion) Refuse();
    JournalHeader header;
    header.installFolder = fields[2];
    if (!IsAbsolutePath(header.installFolder)) Refuse();
    header.startMenuFolder = AbsoluteOrEmpty(fields[3]);
    for (std::size_t i = 4; i < fields.size(); ++i) {
        if (!IsAbsolutePath(fields[i])) Refuse();
        header.roots.push_back(fields[i]);
    }
    return header;
}

}  // namespace

// The checksum covers the UTF-8 bytes of the joined text, the same bytes ReadJournal hashes. It
// follows one last tab, which is how the reader finds it.
std::wstring JournalLine(const std::vector<std::wstring>& fields) {
    const std::wstring text = Joined(fields);
    return text + L'\t' + Checksum(Utf8(text)) + L'\n';
}

std::vector<std::wstring> JournalHeaderFields(const JournalHeader& header) {
    // This order must match what HeaderOf reads back field by field.
    std::vector<std::wstring> fields{FormatTag, FormatVersion, header.installFolder, header.startMenuFolder};
    fields.insert(fields.end(), header.roots.begin(), header.roots.end());
    return fields;
}

std::vector<std::wstring> JournalEntryFields(std::size_t index, const UninstallLogEntry& entry) {
    const unsigned flags = (entry.flag ? Completed : 0u) | (entry.keyExisted ? KeyExisted : 0u) | (entry.kept ? Kept : 0u);
    // Only the last element of the backup path is written; the reader resolves it inside the
    // journal's folder.
    const std::size_t separator = entry.backupPath.find_last_of(L'\\');
    const std::wstring backupName =
        separator == std::wstring::npos ? entry.backupPath : entry.backupPath.substr(separator + 1);
    return {L"entry",
            std::to_wstring(index),
            std::to_wstring(static_cast<int>(entry.kind)),
            std::to_wstring(flags),
            entry.subtype < 0 ? std::wstring(L"-") : std::to_wstring(entry.subtype),
            entry.path,
            backupName,
            entry.backupSource,
            entry.undoData};
}

// CREATE_NEW fails when a journal already stands in the folder, so a journal left for the next run
// to undo is never overwritten. The header is durable before the constructor returns.
CJournal::CJournal(const cv::held_folder& folder, const JournalHeader& header)
    : file_(folder.open(JournalName, GENERIC_WRITE | DELETE, CREATE_NEW, FILE_SHARE_READ)) {
    Append(JournalLine(JournalHeaderFields(header)));
}

// Does nothing when the journal was default-made or discarded. A short write or a failed flush
// throws, using the last error, or ERROR_WRITE_FAULT when none is set.
void CJournal::Append(const std::wstring& line) {
    if (!file_) return;
    const std::string bytes = Utf8(line);
    const double start = Now();
    DWORD written = 0;
    if (!::WriteFile(file_.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
        written != bytes.size() || !::FlushFileBuffers(file_.get())) {
        cv::throw_win32(::GetLastError() != ERROR_SUCCESS ? ::GetLastError() : ERROR_WRITE_FAULT);
    }
    writes.seconds += Now() - start;
    ++writes.records;
    writes.bytes += bytes.size();
    cv::step_done(cv::step_kind::recorded);
}

void CJournal::Record(std::size_t index, const UninstallLogEntry& entry) {
    Append(JournalLine(JournalEntryFields(index, entry)));
}

// A drop record has exactly two fields and a commit record three, which are the counts ReadJournal
// accepts.
void CJournal::Drop(std::size_t index) { Append(JournalLine({L"drop", std::to_wstring(index)})); }

void CJournal::Commit(const std::wstring& logPath, const std::wstring& writtenName) {
    Append(JournalLine({L"commit", logPath, writtenName}));
}

// Failure to delete is swallowed, and the handle is reset either way, so any later Append does
// nothing.
void CJournal::Discard() noexcept {
    if (!file_) return;
    try {
        cv::delete_opened(file_.get());
        cv::step_done(cv::step_kind::changed);
    } catch (const std::system_error&) {
        // Left, it is found by the next run, which sees that nothing is left to undo.
    }
    file_.reset();
}

const JournalWrites& JournalWritesSoFar() { return writes; }

JournalContents ReadJournal(HANDLE file) {
    LARGE_INTEGER size{};
    // The size is checked before anything is allocated: at most 8 << 20, or 8,388,608 bytes.
    if (!::GetFileSizeEx(file, &size) || size.QuadPart > MaxJournalBytes) Refuse();
    std::string bytes(static_cast<std::size_t>(size.QuadPart), '\0');
    DWORD read = 0;
    if (!bytes.empty() &&
        (!::ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) || read != bytes.size()))
        cv::throw_win32(::GetLastError());

    JournalContents contents;
    bool headerRead = false;
    bool torn = false;
    std::size_t start = 0;
    while (start < bytes.size()) {
        const std::size_t end = bytes.find('\n', start);
        // Only the last record can be torn; a bad one before a good one is not a torn write.
        if (torn) Refuse();
        std::wstring line;
        std::size_t checksumAt = std::string::npos;
        // A line with no '\n' is not accepted even when its checksum matches, because Append
        // always ends a record with one.
        if (end != std::string::npos) {
            const std::string text = bytes.substr(start, end - start);
            checksumAt = text.find_last_of('\t');
            if (checksumAt != std::string::npos &&
                Utf8(Checksum(text.substr(0, checksumAt))) == text.substr(checksumAt + 1)) {
                line = Wide(text.substr(0, checksumAt));
            }
        }
        start = end == std::string::npos ? bytes.size() : end + 1;
        if (line.empty()) {
            torn = true;
            continue;
        }
        const std::vector<std::wstring> fields = Split(line);
        if (!headerRead) {
            contents.header = HeaderOf(fields);
            headerRead = true;
        } else if (fields[0] == L"entry") {
            if (fields.size() < 2) Refuse();
            // A later record with the same index replaces the earlier one, so the map keeps the
            // last record of each entry. A drop of an index that is unknown changes nothing.
            contents.entries[Number(fields[1])] = EntryOf(fields);
        } else if (fields[0] == L"drop" && fields.size() == 2) {
            contents.entries.erase(Number(fields[1]));
        } else if (fields[0] == L"commit" && fields.size() == 3) {
            // The log path must be absolute, and the written name, when present, a plain name.
            if (!IsAbsolutePath(fields[1]) || (!fields[2].empty() && !cv::is_plain_name(fields[2]))) Refuse();
            contents.commit = JournalCommit{fields[1], fields[2]};
        } else {
            Refuse();
        }
    }
    // Without a whole header the run had changed nothing yet: the contents name nothing.
    return contents;
}
