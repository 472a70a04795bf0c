// The payload reader: the archive decompressed as a stream, each file written and verified.
#pragma once

#include <istream>
#include <string>

#include "engine/notification.h"
#include "engine/payload.h"

namespace cv {

// Extracts the archive in source into the folders its destinations name; callback hears every
// event. true when every entry was completed; false after an error notification. No failure
// leaves the function.
bool extract_payload(std::istream& source, const std::wstring& installFolder, const std::wstring& sample_path,
                     const std::wstring& temporary_path, const extract_callback& callback);

// The same for a payload whose blocks may be decompressed on worker threads (cv::pump_payload);
// the files are still written and verified one after another on the calling thread, which wait
// serves while the next bytes are not ready.
bool extract_payload(payload& source, unsigned workers, const ready_wait& wait, const std::wstring& installFolder,
                     const std::wstring& sample_path, const std::wstring& temporary_path,
                     const extract_callback& callback);

}  // namespace cv
