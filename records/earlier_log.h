// Where the uninstall log of an earlier installation lies.
#pragma once

#include <string>

// The earlier "Uninstall.ulog": through the UninstallString of the product's key keyName,
// beside this program, beside the installed product's program, in that order; empty when none
// exists. Registry failures other than a missing key throw std::system_error.
std::wstring FindEarlierLog(const std::wstring& keyName, const std::wstring& installedProgramPath);
