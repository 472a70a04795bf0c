// The compressed payload as the installation reads it: a stream, and its blocks when an index
// came with it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <istream>
#include <memory>
#include <optional>

#include "engine/block_pump.h"
#include "engine/bzip2_pump.h"

namespace cv {

struct payload {
    std::unique_ptr<std::istream> stream;
    std::optional<payload_blocks> blocks;
    // The resource's bytes, which tell two openings of one payload apart from others; null for
    // a payload that is no resource of this program.
    const void* identity = nullptr;
};

// The payload resource and, from the same module, its block index, found as the payload
// stream is (cv::open_resource_stream); the blocks are read through the executable's own file
// when the stream is. No blocks when the index is missing or does not fit the payload.
payload open_payload(HANDLE executableFile);

// Decompresses the payload through consume: its blocks on `workers` threads beside the calling
// one when it has blocks and workers is not 0, else its stream on the calling thread. wait
// serves the calling thread while it waits for the workers.
std::uint64_t pump_payload(payload& source, unsigned workers, const byte_consumer& consume, const ready_wait& wait);

}  // namespace cv
