// Blocks from VirtualAlloc, kept by size for the next decompressor.
#include "engine/bzip2_memory.h"

#include <windows.h>

namespace cv {

bzip2_memory::~bzip2_memory() {
    // Every block goes back, used or not, so no decompressor served by this may outlive it.
    for (const block& each : blocks_) ::VirtualFree(each.memory, 0, MEM_RELEASE);
}

void bzip2_memory::serve(bz_stream& stream) noexcept {
    stream.bzalloc = &bzip2_memory::allocate;
    stream.bzfree = &bzip2_memory::release;
    stream.opaque = this;
}

void* bzip2_memory::allocate(void* self, int items, int size) {
    auto& blocks = static_cast<bzip2_memory*>(self)->blocks_;
    const auto bytes = static_cast<std::size_t>(items) * static_cast<std::size_t>(size);
    // A block freed earlier is reused only for the exact byte count asked.
    for (block& each : blocks) {
        if (!each.used && each.size == bytes) {
            each.used = true;
            return each.memory;
        }
    }
    void* memory = ::VirtualAlloc(nullptr, bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    // A null return makes libbz2 report BZ_MEM_ERROR.
    if (!memory) return nullptr;
    try {
        blocks.push_back({memory, bytes, true});
    } catch (...) {
        ::VirtualFree(memory, 0, MEM_RELEASE);
        // No exception may pass back into libbz2, so a failed record frees the memory and answers
        // null.
        return nullptr;
    }
    return memory;
}

void bzip2_memory::release(void* self, void* memory) {
    // Only marked free; the memory stays for the next allocation of its size.
    for (block& each : static_cast<bzip2_memory*>(self)->blocks_)
        if (each.memory == memory) each.used = false;
}

}  // namespace cv
