// Where Windows lists the installed programs: a product's key under the Uninstall key.
#pragma once

#include <string>

namespace cv {

// Under HKEY_LOCAL_MACHINE.
inline constexpr const wchar_t* uninstall_root = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

inline std::wstring uninstall_key_path(const std::wstring& keyName) {
    return std::wstring(uninstall_root) + L"\\" + keyName;
}

}  // namespace cv
