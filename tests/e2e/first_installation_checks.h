// A first installation of the demo payload as it must stand on the machine: the model is built
// before the installation runs, the checks read the machine back after it.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "tests/e2e/installation_checks.h"
#include "tests/e2e/payload_table.h"

namespace e2e {

class FirstInstallation {
public:
    // The payload's files in folder (the demo payload's unless payload names another), the
    // program group's links in menu, the desktop link when desktopLink, and language recorded
    // as the product's.
    FirstInstallation(std::wstring folder, std::wstring menu, bool desktopLink, DWORD language,
                      const std::wstring& payload = DemoPayloadPath());

    const std::vector<PayloadFile>& files() const { return files_; }
    const std::wstring& folder() const { return folder_; }

    // Every file with its CRC-32 (the programs read-only), the links, the Uninstall key's
    // twelve values, the maker's key, the product's file type and the log byte for byte.
    void ExpectOnTheMachine() const;

private:
    std::wstring folder_;
    std::wstring menu_;
    std::wstring desktop_;
    bool desktopLink_;
    DWORD language_;
    std::vector<PayloadFile> files_;
    std::wstring program_;
    std::wstring uninstaller_;
    ExpectedLog log_;
};

}  // namespace e2e
