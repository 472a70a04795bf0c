// The design's work, through the loaded image: the check with the calling thread helping, then
// the writing pass with the decompression ahead on workers when there is a second processor, as
// the installer has it.
#include "tests/bench/floor_work.h"

#include <stdexcept>

#include "engine/decode_workers.h"
#include "engine/payload.h"
#include "engine/payload_check.h"
#include "tests/bench/floor_sink.h"

namespace bench {

std::size_t InstallFloor(const boost::filesystem::path& folder, const FloorStep& step,
                         const std::function<void(HANDLE ready)>& wait) {
    const auto waiting = [&](HANDLE ready) {
        if (wait) wait(ready);
        else ::WaitForSingleObject(ready, INFINITE);
    };
    // Without the executable's file, the payload and its blocks are read from the loaded image.
    cv::payload source = cv::open_payload(INVALID_HANDLE_VALUE);
    {
        cv::payload_check check(source);
        while (::WaitForSingleObject(check.done(), 0) != WAIT_OBJECT_0) {
            if (!check.help()) waiting(check.done());
            if (step) step(false, 0, 0);
        }
        if (!check.good()) throw std::runtime_error("the payload is damaged");
    }
    FloorSink sink(folder);
    const unsigned workers = cv::decode_workers();
    cv::pump_payload(
        source, workers,
        [&](const char* data, std::size_t size) {
            if (step) step(true, sink.processed(), sink.total());
            return sink.Write(data, size);
        },
        waiting);
    sink.Finish();
    if (!sink.complete()) throw std::runtime_error("the archive ended before its last entry");
    return sink.files();
}

}  // namespace bench
