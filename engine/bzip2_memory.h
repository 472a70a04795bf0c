// Memory for bzip2 decompressors: what one decompressor frees, the next takes again, and all of
// it goes back to the system when this ends; the heap would keep it for good.
#pragma once

#include <bzlib.h>

#include <cstddef>
#include <vector>

namespace cv {

class bzip2_memory {
public:
    bzip2_memory() = default;
    ~bzip2_memory();
    bzip2_memory(const bzip2_memory&) = delete;
    bzip2_memory& operator=(const bzip2_memory&) = delete;

    // Has stream allocate from this memory; before BZ2_bzDecompressInit.
    void serve(bz_stream& stream) noexcept;

private:
    static void* allocate(void* self, int items, int size);
    static void release(void* self, void* memory);

    struct block {
        void* memory;
        std::size_t size;
        bool used;
    };
    std::vector<block> blocks_;
};

}  // namespace cv
