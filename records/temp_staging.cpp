// Temporary staging: a file moved or copied aside into the installation's private folder.
#include "records/temp_staging.h"

#include <windows.h>

#include <system_error>

#include "support/held_path.h"
#include "support/paths.h"
#include "support/step_hook.h"
#include "support/system_error.h"

namespace {

// Room for the folder's path and the names kept inside it ("cv", four digits, ".tmp"): the
// saved Uninstall key is written and read by path.
constexpr std::size_t MaxFolderLength = MAX_PATH - 14;
constexpr unsigned NameAttempts = 0x10000;
constexpr std::size_t CopyPiece = 64 * 1024;

std::wstring CandidateName(unsigned number) {
    wchar_t name[16] = {};
    ::wsprintfW(name, L"cv%04X.tmp", number & 0xFFFF);
    return name;
}

// Tries one free name after another, from a changing start, until place succeeds with one.
template <typename Place>
std::wstring WithFreeName(Place place) {
    const unsigned start = ::GetTickCount();
    for (unsigned attempt = 0; attempt < NameAttempts; ++attempt) {
        const std::wstring name = CandidateName(start + attempt);
        try {
            if (place(name)) return name;
        } catch (const std::system_error& error) {
            const int code = error.code().value();
            if (code != ERROR_ALREADY_EXISTS && code != ERROR_FILE_EXISTS) throw;
        }
    }
    cv::throw_win32(ERROR_FILE_EXISTS);
}

void CopyContents(HANDLE from, HANDLE to) {
    std::string piece(CopyPiece, '\0');
    for (;;) {
        DWORD read = 0;
        if (!::ReadFile(from, piece.data(), static_cast<DWORD>(piece.size()), &read, nullptr))
            cv::throw_win32(::GetLastError());
        if (read == 0) return;
        DWORD written = 0;
        if (!::WriteFile(to, piece.data(), read, &written, nullptr) || written != read)
            cv::throw_win32(::GetLastError());
    }
}

}  // namespace

void CopyInto(const cv::held_folder& folder, const std::wstring& name, HANDLE source) {
    const DWORD attributes = cv::attributes_of(source);
    // A copy ended half way must not pass for the file: the next run would take it for one.
    const std::wstring partName = PartName(name);
    if (const cv::unique_file left = folder.open_existing(partName, DELETE | FILE_WRITE_ATTRIBUTES, 0))
        cv::delete_opened(left.get());
    const cv::unique_file copy =
        folder.open(partName, GENERIC_WRITE | DELETE | FILE_WRITE_ATTRIBUTES, CREATE_NEW, 0);
    try {
        CopyContents(source, copy.get());
        if (!::FlushFileBuffers(copy.get())) cv::throw_win32(::GetLastError());
        folder.move_into(copy.get(), name, false);
        cv::set_attributes(copy.get(), attributes);
    } catch (...) {
        // A copy that failed half way (a full drive) leaves no part behind.
        cv::delete_opened(copy.get());
        throw;
    }
}

void MoveInto(const cv::held_folder& folder, const std::wstring& name, HANDLE item) {
    try {
        folder.move_into(item, name, false);
        return;
    } catch (const std::system_error& error) {
        // Another drive: the file is copied, then deleted, as a move between drives is.
        if (error.code().value() != ERROR_NOT_SAME_DEVICE) throw;
    }
    CopyInto(folder, name, item);
    try {
        cv::delete_opened(item);
    } catch (...) {
        if (const cv::unique_file copy = folder.open_existing(name, DELETE | FILE_WRITE_ATTRIBUTES, 0))
            cv::delete_opened(copy.get());
        throw;
    }
}

namespace {

std::wstring Stash(const cv::held_folder& folder, const std::optional<std::wstring>& sourcePath, bool copy,
                   const std::vector<std::wstring>& roots,
                   const std::function<void(const std::wstring&)>& announce) {
    if (!folder) cv::throw_win32(ERROR_PATH_NOT_FOUND);
    if (folder.place().size() + 1 > MaxFolderLength) cv::throw_win32(ERROR_FILENAME_EXCED_RANGE);
    // The private folder is the installation's alone: a name free now stays free.
    const std::wstring name = WithFreeName([&](const std::wstring& candidate) {
        return !folder.open_existing(candidate, FILE_READ_ATTRIBUTES) &&
               !folder.open_existing(PartName(candidate), FILE_READ_ATTRIBUTES);
    });
    const std::wstring staged = folder.path() + L"\\" + name;
    if (!sourcePath) return staged;
    const std::wstring root = cv::deepest_root(*sourcePath, roots);
    if (root.empty()) cv::throw_win32(ERROR_BAD_PATHNAME);
    const cv::held_path walk(root, cv::parent_folder(*sourcePath), false);
    if (!walk.complete()) cv::throw_win32(ERROR_PATH_NOT_FOUND);
    const std::wstring sourceName = cv::element_name(*sourcePath);
    const DWORD access = GENERIC_READ | (copy ? 0 : DELETE | FILE_WRITE_ATTRIBUTES);
    const cv::unique_file source = walk.last().open(sourceName, access, OPEN_EXISTING, FILE_SHARE_READ | FILE_SHARE_DELETE);
    if (announce) announce(staged);
    if (copy) CopyInto(folder, name, source.get());
    else MoveInto(folder, name, source.get());
    cv::step_done(cv::step_kind::changed);
    return staged;
}

}  // namespace

std::wstring StashToTemp(const cv::held_folder& folder, const std::optional<std::wstring>& sourcePath, bool copy,
                         const std::vector<std::wstring>& roots,
                         const std::function<void(const std::wstring&)>& announce) {
    try {
        return Stash(folder, sourcePath, copy, roots, announce);
    } catch (const std::system_error& error) {
        ::SetLastError(static_cast<DWORD>(error.code().value()));
    } catch (...) {
        ::SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    }
    return {};
}

std::wstring PartName(const std::wstring& name) {
    if (name.empty()) return name;
    return name.substr(0, name.size() - 1) + (name.back() == L'~' ? L'_' : L'~');
}

std::wstring StagedName(const cv::held_folder& folder, const std::wstring& stagedPath) {
    if (!folder || !cv::same_path(cv::parent_folder(stagedPath), folder.path())) return {};
    return cv::element_name(stagedPath);
}
