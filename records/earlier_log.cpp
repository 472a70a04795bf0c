// The earlier installation: where its log lies, and whether that place is to be trusted.
#include "records/earlier_log.h"

#include <windows.h>

#include <boost/filesystem/path.hpp>

#include <system_error>

#include "support/held_folder.h"
#include "support/held_path.h"
#include "support/open_to_others.h"
#include "support/paths.h"
#include "support/registry.h"
#include "support/uninstall_key.h"

namespace {

// The log beside the file at path; none for an empty path or one without a folder.
std::wstring LogBeside(const std::wstring& path) {
    const boost::filesystem::path folder = boost::filesystem::path(path).parent_path();
    if (folder.empty()) return {};
    return (folder / L"Uninstall.ulog").wstring();
}

std::wstring LogOfUninstallString(const std::wstring& keyName) {
    const cv::reg_key uninstall = cv::reg_open_key(HKEY_LOCAL_MACHINE, cv::uninstall_key_path(keyName).c_str());
    std::wstring uninstaller;
    if (!uninstall || !cv::reg_read_string(uninstall.get(), L"UninstallString", uninstaller)) return {};
    return LogBeside(uninstaller);
}

std::wstring LogOfThisProgram() {
    const std::wstring module = cv::module_path();
    return module.empty() ? std::wstring{} : LogBeside(module);
}

// The log opened inside its held folder, without following a link; null unless only the
// system and the administrators can change the folder and the log.
cv::unique_file LogOnlyAdministratorsWrite(const std::wstring& path) {
    const cv::held_folder folder(cv::parent_folder(path));
    cv::unique_file log = folder.open(cv::element_name(path), GENERIC_READ | READ_CONTROL, OPEN_EXISTING,
                                      FILE_SHARE_READ);
    if (cv::open_to_others(folder.handle(), false) || cv::open_to_others(log.get(), false)) return {};
    return log;
}

}  // namespace

EarlierLog FindEarlierLog(const std::wstring& keyName, const std::wstring& installedProgramPath) {
    const std::wstring recorded = LogOfUninstallString(keyName);
    if (!recorded.empty() && cv::path_exists(recorded)) return {recorded, true};
    for (const auto& candidate : {LogOfThisProgram(), LogBeside(installedProgramPath)}) {
        if (!candidate.empty() && cv::path_exists(candidate)) return {candidate, false};
    }
    return {};
}

cv::unique_file OpenEarlierLog(const EarlierLog& log) {
    if (log.path.empty()) return {};
    if (log.inInstallationFolder) {
        return cv::unique_file(::CreateFileW(log.path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                             FILE_ATTRIBUTE_NORMAL, nullptr));
    }
    try {
        return LogOnlyAdministratorsWrite(log.path);
    } catch (const std::system_error&) {
        return {};
    }
}
