// Where an open handle really is: the path that the file system resolved, links followed.
#pragma once

#include <windows.h>

#include <string>

namespace cv {

// The handle's final path in DOS form ("\\?\C:\..." or "\\?\UNC\..."); empty when it cannot
// be read.
std::wstring final_path(HANDLE handle);

// Whether the final path path is folder itself or lies below it; case ignored, as the file
// system compares names.
bool is_at_or_below(const std::wstring& path, const std::wstring& folder);

}  // namespace cv
