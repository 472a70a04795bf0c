// Where the uninstall log of an earlier installation lies, and whether it may steer this one.
#pragma once

#include <string>

#include "support/handles.h"

struct EarlierLog {
    std::wstring path;
    // Found in the folder that the product's Uninstall key names as the installation's.
    bool inInstallationFolder = false;
};

// The earlier "Uninstall.ulog": through the UninstallString of the product's key keyName,
// beside this program, beside the installed product's program, in that order; an empty path
// when none exists. Registry failures other than a missing key throw std::system_error.
EarlierLog FindEarlierLog(const std::wstring& keyName, const std::wstring& installedProgramPath);

// The log opened for reading when it may steer the installation, else no handle. One in the
// installation folder may; any other only when neither it nor the folder that holds it can be
// changed by anyone but the administrators (judged through their handles; the folder is held
// while the log is opened, and the log must lie in it as itself, no link and one name).
cv::unique_file OpenEarlierLog(const EarlierLog& log);
