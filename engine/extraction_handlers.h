// The installer's answers to the payload reader: the rules per entry kind, the verification
// of the payload, and the progress fed during the extraction.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <system_error>

#include "app/install_context.h"
#include "engine/install_progress.h"
#include "engine/notification.h"
#include "engine/pace.h"
#include "engine/payload.h"
#include "engine/temp_files.h"
#include "support/handles.h"

// What the extraction leaves to the later steps: where the program and the uninstaller went,
// and both files as their check read them, held without write or delete sharing, so that
// what the later steps mark and run is what was written and checked.
struct ExtractedPrograms {
    std::wstring programPath;
    std::wstring uninstallerPath;
    cv::unique_file program;
    cv::unique_file uninstaller;
};

class CExtractionHandlers {
public:
    // Each append to the details log has the edit control lay its text out again, and each
    // pump costs more than a block's decompression: the log takes the files' lines in batches,
    // and the window processes its messages often enough to answer at once and move the bar
    // smoothly, not after every block of 4096 bytes.
    static constexpr std::chrono::milliseconds DetailsPeriod{200};
    static constexpr std::chrono::milliseconds PumpPeriod{20};

    CExtractionHandlers(InstallContext& context, InstallProgress& progress, cv::payload& payload,
                        ExtractedPrograms& programs, TempFolder& tempFolder)
        : context_(context),
          progress_(progress),
          payload_(payload),
          programs_(programs),
          tempFolder_(tempFolder),
          detailsPace_(DetailsPeriod),
          pumpPace_(PumpPeriod) {}

    // Dispatches to the handler of the notification, then lets the details log take the lines
    // that waited and the window process its messages: at the start and the end, and at their
    // paces in between.
    cv::notification::result operator()(const cv::notification& event);

    cv::notification::result OnStarted();
    cv::notification::result OnEntryBegin(const cv::archive_entry& entry);
    cv::notification::result OnEntryEnd(const cv::archive_entry& entry, HANDLE file);
    cv::notification::result OnProgress(std::uint64_t done, std::uint64_t total);
    cv::notification::result OnFinished(std::uint64_t read, std::uint64_t total);
    cv::notification::result OnError(const std::error_code& code, const std::wstring& path);

    // Serves the window until ready is set, or at most one pump period: while the payload's
    // check or its workers run, the window goes on answering.
    void WaitServing(HANDLE ready);

private:
    InstallContext& context_;
    InstallProgress& progress_;
    cv::payload& payload_;
    ExtractedPrograms& programs_;
    TempFolder& tempFolder_;
    Pace detailsPace_;
    Pace pumpPace_;
    int percent_ = -1;
};
