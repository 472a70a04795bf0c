// The install context: the shared record of one run, which start-up fills and the wizard's pages
// and the install sequence read and change.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/instance_checks.h"
#include "app/product.h"
#include "engine/decode_workers.h"
#include "records/uninstall_log.h"
#include "support/image_file.h"

namespace cv {
class payload_check;
}

enum PreviousInstall : std::int32_t {
    NoneInstalled = 0,
    SameVersion = 1,   // this product version, or a program without version data
    OlderVersion = 2,  // the run is an update
    NewerVersion = -1, // the wizard refuses to install
};

struct InstallContext {
    explicit InstallContext(const std::wstring& installerMutexName)
        : installerFile(cv::open_image_file(::GetModuleHandleW(nullptr))),
          installerMutex(installerMutexName, false, true),
          uninstallLog({product_key_name(VeltranoProductId), ProductTitle(false)}) {}

    // The program's own file, held from start-up so that it stays the file that was approved
    // and loaded; the payload is read through it. Empty when another file stood at its path.
    cv::unique_file installerFile;
    // The threads that decompress the payload's blocks (cv::decode_workers).
    unsigned decodeWorkers = cv::decode_workers();
    // The payload's check, started with the program; null until then.
    std::shared_ptr<cv::payload_check> payloadCheck;

    PreviousInstall previousState = NoneInstalled;
    std::wstring installedVersionText;
    NamedMutex installerMutex;
    std::wstring installFolder;
    std::wstring startMenuFolder;
    std::wstring tempFolder;
    std::uint8_t createMenuShortcut = 0;
    std::uint8_t createDesktopShortcut = 0;
    std::uint8_t advancedInstall = 0;
    CUninstallLog uninstallLog;
    std::uint8_t installDone = 0;
    std::uint64_t installedVersion = 0;
};
