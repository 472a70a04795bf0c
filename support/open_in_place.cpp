// Opening an element without following a link, then judging it against its parent folder.
#include "support/open_in_place.h"

#include "support/element_check.h"
#include "support/final_path.h"
#include "support/system_error.h"

namespace cv {

namespace {

constexpr DWORD InPlace = FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS;

std::wstring known_final_path(HANDLE handle) {
    std::wstring path = final_path(handle);
    if (path.empty()) throw_win32(::GetLastError());
    return path;
}

}  // namespace

unique_file open_in_place(const std::wstring& path, DWORD access, DWORD disposition, DWORD share) {
    const std::size_t separator = path.find_last_of(L"\\/");
    std::wstring parent = separator == std::wstring::npos ? L"." : path.substr(0, separator);
    if (parent.size() == 2 && parent[1] == L':') parent += L'\\';

    element_facts facts;
    facts.name = separator == std::wstring::npos ? path : path.substr(separator + 1);
    unique_file element(::CreateFileW(path.c_str(), access, share, nullptr, disposition, InPlace, nullptr));
    if (!element) throw_win32(::GetLastError());
    facts.attributesByPath = ::GetFileAttributesW(path.c_str());
    BY_HANDLE_FILE_INFORMATION information = {};
    if (!::GetFileInformationByHandle(element.get(), &information)) throw_win32(::GetLastError());
    facts.attributesByHandle = information.dwFileAttributes;
    facts.links = information.nNumberOfLinks;
    facts.finalPath = known_final_path(element.get());
    const unique_file folder(::CreateFileW(parent.c_str(), FILE_READ_ATTRIBUTES,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!folder) throw_win32(::GetLastError());
    facts.parentFinalPath = known_final_path(folder.get());
    if (judge_element(facts) != element_verdict::sound) throw_win32(error_reparse_point_encountered);
    return element;
}

}  // namespace cv
