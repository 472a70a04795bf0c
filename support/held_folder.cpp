// Folders held open and the elements inside them, opened, made and moved relative to the handles.
#include "support/held_folder.h"

#include <winternl.h>

#include <algorithm>
#include <system_error>
#include <vector>

#include "support/final_path.h"
#include "support/system_error.h"

namespace cv {

namespace {

// Listing access makes the sharing bind (a handle that neither reads, writes nor deletes binds
// nobody); without delete sharing the folder can be neither renamed nor removed while held.
constexpr DWORD HoldAccess = FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES | READ_CONTROL | SYNCHRONIZE;
// Delete sharing is added by the constructor only when hold is false.
constexpr DWORD HoldShare = FILE_SHARE_READ | FILE_SHARE_WRITE;
// A file opened with any of these bits has its link count checked in open().
constexpr DWORD WritingAccess =
    GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA | FILE_APPEND_DATA | WRITE_DAC | WRITE_OWNER;

std::wstring place_of(HANDLE handle) {
    const std::wstring path = final_path(handle);
    if (path.empty()) throw_win32(::GetLastError());
    return plain_final_path(path);
}

// A status with no Win32 equivalent maps to 0 and is reported as ERROR_GEN_FAILURE.
[[noreturn]] void throw_status(NTSTATUS status) {
    const ULONG error = ::RtlNtStatusToDosError(status);
    throw_win32(error != 0 ? error : ERROR_GEN_FAILURE);
}

std::wstring joined(const std::wstring& folder, const std::wstring& name) {
    // No second backslash is added after a folder that already ends with one, and an empty folder
    // gives the name alone.
    return folder.empty() || folder.back() == L'\\' ? folder + name : folder + L"\\" + name;
}

ULONG nt_disposition(DWORD disposition) {
    switch (disposition) {
    case OPEN_EXISTING:
        return FILE_OPEN;
    case CREATE_NEW:
        return FILE_CREATE;
    default:
        // Only OPEN_EXISTING and CREATE_NEW are supported; any other disposition throws
        // ERROR_INVALID_PARAMETER.
        throw_win32(ERROR_INVALID_PARAMETER);
    }
}

bool is_absence(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

}  // namespace

held_folder::held_folder(const std::wstring& path, bool hold)
    : path_(path), share_(hold ? HoldShare : HoldShare | FILE_SHARE_DELETE) {
    // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a directory.
    handle_.reset(::CreateFileW(path.c_str(), HoldAccess, share_, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!handle_) throw_win32(::GetLastError());
    // place_ is the resolved location of this handle, against which judge() checks the parent of
    // every element opened inside it.
    place_ = place_of(handle_.get());
}

held_folder::held_folder(unique_file handle) : handle_(std::move(handle)) {
    place_ = place_of(handle_.get());
    // Without a given path, the path shown for this folder is its resolved place.
    path_ = place_;
}

held_folder::held_folder(std::wstring path, unique_file handle, std::wstring place, DWORD share)
    : path_(std::move(path)), place_(std::move(place)), handle_(std::move(handle)), share_(share) {}

held_folder held_folder::duplicate() const {
    HANDLE copy = nullptr;
    if (!::DuplicateHandle(::GetCurrentProcess(), handle_.get(), ::GetCurrentProcess(), &copy, 0, FALSE,
                           DUPLICATE_SAME_ACCESS))
        throw_win32(::GetLastError());
    // The copy refers to the same open folder with the same access, and carries the same path,
    // place and share mode.
    return held_folder(path_, unique_file(copy), place_, share_);
}

unique_file held_folder::create(const std::wstring& name, DWORD access, DWORD share, ULONG disposition, ULONG options,
                                PSECURITY_DESCRIPTOR descriptor, DWORD attributes) const {
    // The name is resolved relative to handle_, so it must be a single plain name.
    if (!is_plain_name(name)) throw_win32(ERROR_INVALID_NAME);
    UNICODE_STRING text{};
    text.Buffer = const_cast<wchar_t*>(name.c_str());
    // UNICODE_STRING lengths are counted in bytes and do not include a terminator.
    text.Length = static_cast<USHORT>(name.size() * sizeof(wchar_t));
    text.MaximumLength = text.Length;
    OBJECT_ATTRIBUTES object;
    InitializeObjectAttributes(&object, &text, OBJ_CASE_INSENSITIVE, handle_.get(), descriptor);
    IO_STATUS_BLOCK status{};
    HANDLE opened = nullptr;
    const NTSTATUS result =
        ::NtCreateFile(&opened, access | SYNCHRONIZE | FILE_READ_ATTRIBUTES, &object, &status, nullptr, attributes,
                       share, disposition, options | FILE_OPEN_REPARSE_POINT | FILE_SYNCHRONOUS_IO_NONALERT, nullptr, 0);
    if (!NT_SUCCESS(result)) throw_status(result);
    return unique_file(opened);
}

void held_folder::judge(HANDLE element, const std::wstring& name, bool folder) const {
    BY_HANDLE_FILE_INFORMATION information{};
    if (!::GetFileInformationByHandle(element, &information)) throw_win32(::GetLastError());
    element_facts facts;
    facts.name = name;
    facts.attributesByHandle = information.dwFileAttributes;
    // A file of several names is refused only by open(), where it would be written through.
    facts.links = 1;
    facts.finalPath = place_of(element);
    facts.parentFinalPath = place_;
    // The element's final path and its recorded parent place go to judge_element. Any verdict
    // other than sound throws link_in_the_way.
    if (judge_element(facts) != element_verdict::sound) throw_win32(link_in_the_way);
    // A kind other than the one asked for throws: ERROR_DIRECTORY when a folder was wanted,
    // ERROR_ACCESS_DENIED when a file was wanted.
    if (folder != ((information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0))
        throw_win32(folder ? ERROR_DIRECTORY : ERROR_ACCESS_DENIED);
}

held_folder held_folder::open_folder(const std::wstring& name) const {
    unique_file handle = create(name, HoldAccess, share_, FILE_OPEN, FILE_DIRECTORY_FILE, nullptr, 0);
    judge(handle.get(), name, true);
    std::wstring place = place_of(handle.get());
    // The child is held with the parent's share mode, and its shown path is built from path_, not
    // from the place.
    return held_folder(joined(path_, name), std::move(handle), std::move(place), share_);
}

held_folder held_folder::create_folder(const std::wstring& name, PSECURITY_DESCRIPTOR descriptor) const {
    unique_file handle;
    try {
        handle = create(name, HoldAccess, share_, FILE_CREATE, FILE_DIRECTORY_FILE, descriptor,
                        FILE_ATTRIBUTE_DIRECTORY);
    } catch (const std::system_error& error) {
        // A FILE_CREATE on an existing name surfaces as ERROR_FILE_EXISTS; it is rethrown as
        // ERROR_ALREADY_EXISTS.
        if (error.code().value() == ERROR_FILE_EXISTS) throw_win32(ERROR_ALREADY_EXISTS);
        throw;
    }
    judge(handle.get(), name, true);
    std::wstring place = place_of(handle.get());
    return held_folder(joined(path_, name), std::move(handle), std::move(place), share_);
}

unique_file held_folder::open(const std::wstring& name, DWORD access, DWORD disposition, DWORD share,
                              bool folder) const {
    const ULONG options = folder ? FILE_DIRECTORY_FILE : FILE_NON_DIRECTORY_FILE;
    // The disposition arrives in Win32 terms and is converted. A file created here gets
    // FILE_ATTRIBUTE_NORMAL.
    unique_file element = create(name, access, share, nt_disposition(disposition), options, nullptr,
                                 folder ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL);
    judge(element.get(), name, folder);
    if (!folder && (access & WritingAccess)) {
        BY_HANDLE_FILE_INFORMATION information{};
        if (!::GetFileInformationByHandle(element.get(), &information)) throw_win32(::GetLastError());
        // Written through another name, the write would land in a file that is not the installation's.
        if (information.nNumberOfLinks > 1) throw_win32(link_in_the_way);
    }
    return element;
}

unique_file held_folder::open_existing(const std::wstring& name, DWORD access, DWORD share, bool folder) const {
    try {
        return open(name, access, OPEN_EXISTING, share, folder);
    } catch (const std::system_error& error) {
        // A missing file or a missing path gives an empty handle. Every other failure,
        // link_in_the_way included, still throws.
        if (is_absence(static_cast<DWORD>(error.code().value()))) return {};
        throw;
    }
}

void held_folder::move_into(HANDLE item, const std::wstring& name, bool replace) const {
    if (!is_plain_name(name)) throw_win32(ERROR_INVALID_NAME);
    const std::size_t bytes = name.size() * sizeof(wchar_t);
    // The buffer holds the header followed by the name's bytes; the name needs no terminator.
    std::vector<BYTE> buffer(sizeof(FILE_RENAME_INFORMATION) + bytes);
    auto* rename = reinterpret_cast<FILE_RENAME_INFORMATION*>(buffer.data());
    rename->ReplaceIfExists = replace ? TRUE : FALSE;
    // RootDirectory makes the new name relative to this held folder, so the item lands inside it
    // whatever its path is.
    rename->RootDirectory = handle_.get();
    rename->FileNameLength = static_cast<ULONG>(bytes);
    std::copy(name.begin(), name.end(), rename->FileName);
    IO_STATUS_BLOCK status{};
    const NTSTATUS result = ::NtSetInformationFile(item, &status, rename, static_cast<ULONG>(buffer.size()),
                                                   FileRenameInformation);
    if (!NT_SUCCESS(result)) throw_status(result);
}

DWORD attributes_of(HANDLE element) {
    FILE_BASIC_INFO basic{};
    if (!::GetFileInformationByHandleEx(element, FileBasicInfo, &basic, sizeof basic)) throw_win32(::GetLastError());
    return basic.FileAttributes;
}

void set_attributes(HANDLE element, DWORD attributes) {
    FILE_BASIC_INFO basic{};  // times of 0 stay as they are
    // In FILE_BASIC_INFO, attributes of 0 leave the attributes unchanged. FILE_ATTRIBUTE_NORMAL is
    // sent instead so that every attribute is cleared.
    basic.FileAttributes = attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL;
    if (!::SetFileInformationByHandle(element, FileBasicInfo, &basic, sizeof basic)) throw_win32(::GetLastError());
}

void delete_opened(HANDLE element) {
    const DWORD attributes = attributes_of(element);
    const bool readOnly = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
    // A read-only element cannot be marked for deletion, so the flag is cleared first; if marking
    // fails, the original attributes are restored before the error is thrown.
    if (readOnly) set_attributes(element, attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
    // The element is marked for deletion; it goes once every handle to it has been closed.
    FILE_DISPOSITION_INFO disposition{TRUE};
    if (!::SetFileInformationByHandle(element, FileDispositionInfo, &disposition, sizeof disposition)) {
        const DWORD error = ::GetLastError();
        if (readOnly) set_attributes(element, attributes);
        throw_win32(error);
    }
}

}  // namespace cv
