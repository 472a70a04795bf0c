// The design's work, through the loaded image, as the reader was first built: the reference
// the installer's time and memory are set against.
#include "tests/bench/floor_work.h"

#include <windows.h>

#include <stdexcept>

#include "engine/bzip2_pump.h"
#include "resources/resource_ids.h"
#include "support/imemstream.h"
#include "support/resource_bytes.h"
#include "tests/bench/floor_sink.h"

namespace bench {

std::size_t InstallFloor(const boost::filesystem::path& folder, const FloorStep& step) {
    const cv::resource_bytes found = cv::find_resource_bytes(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(RT_PAYLOAD),
                                                             MAKEINTRESOURCEW(IDR_PAYLOAD));
    cv::imemstream payload(static_cast<const char*>(found.data), found.size);
    const auto stepped = [&](bool writing) {
        if (!step) return;
        // The decompressor may have read to the end already, where the stream answers -1.
        const std::streamoff at = payload.tellg();
        step(writing, at < 0 ? found.size : static_cast<std::uint64_t>(at), found.size);
    };
    cv::pump_bzip2(payload, [&](const char*, std::size_t size) {
        stepped(false);
        return size;
    });
    payload.clear();
    payload.seekg(0);
    FloorSink sink(folder);
    cv::pump_bzip2(payload, [&](const char* data, std::size_t size) {
        stepped(true);
        return sink.Write(data, size);
    });
    sink.Finish();
    if (!sink.complete()) throw std::runtime_error("the archive ended before its last entry");
    return sink.files();
}

}  // namespace bench
