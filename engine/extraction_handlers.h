// The installer's answers to the payload reader: the rules per entry kind, the verification
// of the payload, and the progress fed during the extraction.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <system_error>

#include "app/install_context.h"
#include "engine/install_progress.h"
#include "engine/notification.h"
#include "engine/temp_files.h"

// What the extraction leaves to the later steps: where the program and the uninstaller went.
struct ExtractedPrograms {
    std::wstring programPath;
    std::wstring uninstallerPath;
};

class CExtractionHandlers {
public:
    CExtractionHandlers(InstallContext& context, InstallProgress& progress, std::istream& payload,
                        ExtractedPrograms& programs, TempFolder& tempFolder)
        : context_(context), progress_(progress), payload_(payload), programs_(programs), tempFolder_(tempFolder) {}

    // Dispatches to the handler of the notification, then lets the window process its messages.
    cv::notification::result operator()(const cv::notification& event);

    cv::notification::result OnStarted();
    cv::notification::result OnEntryBegin(const cv::archive_entry& entry);
    cv::notification::result OnEntryEnd(const cv::archive_entry& entry);
    cv::notification::result OnProgress(std::uint64_t done, std::uint64_t total);
    cv::notification::result OnFinished(std::uint64_t read, std::uint64_t total);
    cv::notification::result OnError(const std::error_code& code, const std::wstring& path);

private:
    InstallContext& context_;
    InstallProgress& progress_;
    std::istream& payload_;
    ExtractedPrograms& programs_;
    TempFolder& tempFolder_;
};
