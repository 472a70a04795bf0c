// Opening the payload with its index, and choosing the pump.
#include "engine/payload.h"

#include "engine/resource_stream.h"
#include "resources/resource_ids.h"

namespace cv {

payload open_payload(HANDLE executableFile) {
    payload opened;
    const found_resource found = find_resource(RT_PAYLOAD, IDR_PAYLOAD);
    opened.stream = open_resource_stream(found, executableFile);
    // Without the resource's bytes the payload keeps only its stream and a null identity, so
    // pump_payload takes the stream path.
    if (!found.bytes.data) return opened;
    opened.identity = found.bytes.data;
    const resource_bytes index = find_resource_bytes(found.module, MAKEINTRESOURCEW(RT_PAYLOAD),
                                                     MAKEINTRESOURCEW(IDR_PAYLOAD_BLOCKS));
    // The index is judged against the payload's size; when it is missing or does not fit, blocks
    // stays empty and the stream alone serves.
    std::optional<block_index> blocks = read_block_index(index.data, index.size, found.bytes.size);
    if (!blocks) return opened;
    std::unique_ptr<payload_reader> reader = open_resource_reader(found, executableFile);
    // Blocks are set only once a reader opened, so a payload with blocks always has something to
    // read them through.
    if (reader) opened.blocks = payload_blocks{std::move(reader), std::move(*blocks)};
    return opened;
}

std::uint64_t pump_payload(payload& source, unsigned workers, const byte_consumer& consume, const ready_wait& wait) {
    // Both tests are needed: with workers 0 even a payload with blocks is pumped from its stream
    // on the calling thread.
    if (source.blocks && workers != 0) return pump_bzip2_blocks(*source.blocks, workers, consume, wait);
    return pump_bzip2(*source.stream, consume);
}

}  // namespace cv
