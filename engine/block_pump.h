// The parallel pump: the payload's bzip2 blocks decompressed apart on worker threads, their bytes
// handed on in order on the calling thread.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/block_index.h"
#include "engine/bzip2_pump.h"
#include "engine/payload_reader.h"

namespace cv {

struct payload_blocks {
    std::shared_ptr<const payload_reader> bytes;
    block_index index;
};

// Called on the calling thread whenever the next bytes are not decompressed yet; returns when
// ready is set, or sooner.
using ready_wait = std::function<void(HANDLE ready)>;

// Decompresses the blocks on up to `workers` threads of its own while the calling thread hands
// all the decompressed bytes to consume in order, in pieces larger than the sequential pump's;
// returns the number of compressed bytes. Damaged data, a block that does not fill its place in
// the index exactly, or a stream CRC that is not its blocks' raise code 6 of
// compress_category(), as the sequential pump does. Whatever ends the pump early, consume's own
// failures included, stops the workers before it returns.
std::uint64_t pump_bzip2_blocks(const payload_blocks& payload, unsigned workers, const byte_consumer& consume,
                                const ready_wait& wait);

}  // namespace cv
