// Registration of the project file type.
#include "demo/product/file_type.h"

#include <windows.h>
#include <shlwapi.h>

#include "support/handles.h"

namespace {

constexpr const wchar_t* Extension = L".vtp";
constexpr const wchar_t* ProgId = L"Veltrano.Project.7";

bool set_value(const std::wstring& key, const std::wstring& value, const wchar_t* name = nullptr) {
    cv::unique_hkey handle;
    // Creates the key or opens the existing one, with set-value access only.
    if (::RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, handle.put(),
                          nullptr) != ERROR_SUCCESS)
        return false;
    // The byte count includes the terminating null.
    const auto bytes = static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t));
    return ::RegSetValueExW(handle.get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                            bytes) == ERROR_SUCCESS;
}

// A missing key counts as removed.
bool delete_tree(const std::wstring& key) {
    const LSTATUS status = ::SHDeleteKeyW(HKEY_CLASSES_ROOT, key.c_str());
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

bool names_our_type(const std::wstring& key) {
    wchar_t value[64] = {};
    // One wchar_t is held back so the buffer always keeps a terminator; a value that does not fit
    // fails the read and counts as not ours.
    DWORD size = sizeof value - sizeof(wchar_t);
    return ::RegGetValueW(HKEY_CLASSES_ROOT, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, value, &size) ==
               ERROR_SUCCESS &&
           std::wstring(value) == ProgId;
}

}  // namespace

bool RegisterProjectFileType(const std::wstring& programPath, const std::wstring& commandLine) {
    const std::wstring quoted = L"\"" + programPath + L"\"";
    const std::wstring progId = ProgId;
    // Stops at the first failed write, and keys written before it remain; the open command quotes
    // both the program and the document's "%1".
    return set_value(Extension, progId) && set_value(progId, L"Veltrano Project") &&
           set_value(progId + L"\\DefaultIcon", quoted + L",0") &&
           set_value(progId + L"\\shell\\open\\command", quoted + L" \"%1\"") &&
           set_value(progId, commandLine, L"RegistrationCommand");
}

bool UnregisterProjectFileType() {
    // Evaluated first, so the ProgId key is deleted whatever happens to the extension; both must
    // succeed for true.
    const bool extension = !names_our_type(Extension) || delete_tree(Extension);
    return delete_tree(ProgId) && extension;
}
