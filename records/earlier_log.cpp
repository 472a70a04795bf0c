// The earlier installation: where its log lies, and which of its files it recorded.
#include "records/earlier_log.h"

#include <windows.h>

#include <boost/filesystem/path.hpp>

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

}  // namespace

std::wstring FindEarlierLog(const std::wstring& keyName, const std::wstring& installedProgramPath) {
    for (const auto& candidate : {LogOfUninstallString(keyName), LogOfThisProgram(), LogBeside(installedProgramPath)}) {
        if (!candidate.empty() && cv::path_exists(candidate)) return candidate;
    }
    return {};
}
