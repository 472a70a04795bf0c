// Writing and read-back verification of entry files with the Windows file functions.
#include "engine/entry_file.h"

#include <windows.h>

#include <system_error>
#include <vector>

#include "engine/compress_error.h"
#include "engine/crc32.h"
#include "support/open_in_place.h"

namespace cv {

namespace {

constexpr int VerifyRepeats = 3;
constexpr DWORD VerifyPause = 1000;
// Read back in pieces larger than the pump's: every read is a call into the system, and the
// read-back runs on the thread that writes the files, which sets the installation's pace.
constexpr std::size_t ReadBackPiece = 64 * 1024;

std::error_code last_error() { return {static_cast<int>(::GetLastError()), std::system_category()}; }

// The file's CRC-32 and the file as read, or the Windows error that kept it from being read.
std::error_code checksum(const std::wstring& path, std::uint32_t& crc, unique_file& file) {
    file.reset(::CreateFileW(path.c_str(), GENERIC_READ | FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                             OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file) return last_error();
    cv::crc32 sum;
    std::vector<char> piece(ReadBackPiece);
    for (;;) {
        DWORD read = 0;
        if (!::ReadFile(file.get(), piece.data(), static_cast<DWORD>(piece.size()), &read, nullptr))
            return last_error();
        if (read == 0) break;
        sum.update(piece.data(), read);
    }
    crc = sum.value();
    return {};
}

}  // namespace

entry_file::entry_file(const std::wstring& path) {
    if (::GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
        file_ = open_in_place(path, GENERIC_WRITE, CREATE_NEW, FILE_SHARE_READ);
        return;
    }
    // A read-only file cannot be opened for writing: its attributes go first, through a handle
    // of their own; the file is judged again when it is opened for writing.
    const unique_file attributes = open_in_place(path, FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES);
    FILE_BASIC_INFO basic = {};
    if (!::GetFileInformationByHandleEx(attributes.get(), FileBasicInfo, &basic, sizeof basic))
        throw std::system_error(last_error());
    if (basic.FileAttributes & FILE_ATTRIBUTE_READONLY) {
        const DWORD kept = basic.FileAttributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
        basic = {};  // times of 0 stay as they are
        basic.FileAttributes = kept ? kept : FILE_ATTRIBUTE_NORMAL;
        if (!::SetFileInformationByHandle(attributes.get(), FileBasicInfo, &basic, sizeof basic))
            throw std::system_error(last_error());
    }
    file_ = open_in_place(path, GENERIC_WRITE, OPEN_EXISTING, FILE_SHARE_READ);
    if (!::SetEndOfFile(file_.get())) throw std::system_error(last_error());
}

void entry_file::write(const char* data, std::size_t size) {
    while (size != 0) {
        DWORD written = 0;
        if (!::WriteFile(file_.get(), data, static_cast<DWORD>(size), &written, nullptr))
            throw std::system_error(last_error());
        data += written;
        size -= written;
    }
}

unique_file verify_file(const std::wstring& path, std::uint32_t crc) {
    for (int attempt = 0;; ++attempt) {
        std::uint32_t actual = 0;
        unique_file file;
        const std::error_code error = checksum(path, actual, file);
        if (!error) {
            if (actual != crc) throw_compress(compress_errc::invalid_checksum);
            return file;
        }
        // A virus scanner may hold a new file for a moment.
        if (error != std::error_code(ERROR_SHARING_VIOLATION, std::system_category()) ||
            attempt == VerifyRepeats)
            throw std::system_error(error);
        ::Sleep(VerifyPause);
    }
}

}  // namespace cv
