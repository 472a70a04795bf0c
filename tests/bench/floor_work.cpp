// The design's work, through the loaded image: the check with the calling thread helping, then
// the writing pass with the decompression ahead on workers when there is a second processor, as
// the installer has it.
#include "tests/bench/floor_work.h"

#include <stdexcept>

#include "engine/decode_workers.h"
#include "engine/payload.h"
#include "engine/payload_check.h"
#include "resources/resource_ids.h"
#include "support/imemstream.h"
#include "support/resource_bytes.h"
#include "tests/bench/floor_sink.h"

namespace bench {

namespace {

cv::payload EmbeddedPayload() {
    const HMODULE module = ::GetModuleHandleW(nullptr);
    const cv::resource_bytes found =
        cv::find_resource_bytes(module, MAKEINTRESOURCEW(RT_PAYLOAD), MAKEINTRESOURCEW(IDR_PAYLOAD));
    const cv::resource_bytes index =
        cv::find_resource_bytes(module, MAKEINTRESOURCEW(RT_PAYLOAD), MAKEINTRESOURCEW(IDR_PAYLOAD_BLOCKS));
    cv::payload source;
    source.stream = std::make_unique<cv::imemstream>(static_cast<const char*>(found.data), found.size);
    std::optional<cv::block_index> blocks = cv::read_block_index(index.data, index.size, found.size);
    if (blocks)
        source.blocks = cv::payload_blocks{cv::memory_payload_reader(found.data, found.size), std::move(*blocks)};
    return source;
}

}  // namespace

std::size_t InstallFloor(const boost::filesystem::path& folder, const FloorStep& step,
                         const std::function<void(HANDLE ready)>& wait) {
    const auto waiting = [&](HANDLE ready) {
        if (wait) wait(ready);
        else ::WaitForSingleObject(ready, INFINITE);
    };
    cv::payload source = EmbeddedPayload();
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
