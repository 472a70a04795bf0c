// The profile folders of the machine's accounts, and the per-user folders inside them.
#pragma once

#include <string>
#include <vector>

// The per-user folders an installation writes, as they lie inside a profile.
inline constexpr const wchar_t* ProfileDataFolder = L"AppData\\Roaming\\Corvenna";
inline constexpr const wchar_t* ProfileDesktop = L"Desktop";
inline constexpr const wchar_t* ProfilePrograms = L"AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs";

// The profile folder of every account that the system lists under ProfileList, expanded, as
// far as it lies below the system's profiles directory (the system's own accounts do not).
// Empty without the key; registry failures other than a missing key throw std::system_error.
std::vector<std::wstring> AccountProfileFolders();

// Whether folder is the subfolder (relative, as above) of one of profiles; text only.
bool IsProfileFolder(const std::wstring& folder, const std::wstring& subfolder,
                     const std::vector<std::wstring>& profiles);
