// The payload checked as a whole on a thread of its own: decompressed once, every byte
// discarded. It can start as soon as the program does and run while the user reads the
// wizard's pages; the installation then waits only for what is left of it, and helps with it.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/block_decoder.h"
#include "engine/payload.h"
#include "support/handles.h"

namespace cv {

class payload_check {
public:
    // Checks a payload of its own.
    explicit payload_check(payload&& source);
    // Checks source, which nobody else reads until the check is done; afterwards its stream is
    // back at its start.
    explicit payload_check(payload& source);
    // Stops a check that still runs, and waits for it.
    ~payload_check();
    payload_check(const payload_check&) = delete;
    payload_check& operator=(const payload_check&) = delete;

    // Set when the check has ended.
    HANDLE done() const noexcept { return done_.get(); }
    // Decompresses one block of a payload with blocks on the calling thread; false when no
    // block is left to take, or the payload has none.
    bool help();
    // Once done: nothing was damaged, truncated or left over.
    bool good() const noexcept { return good_ && !failed_; }
    // The checked payload's identity (cv::payload::identity).
    const void* identity() const noexcept { return source_.identity; }

private:
    struct helper {
        explicit helper(const payload_blocks& blocks) : decoder(blocks), scratch(64 * 1024) {}
        block_decoder decoder;
        std::vector<char> scratch;
    };

    void start();
    static DWORD WINAPI run(void* check);
    void check_stream();
    // Takes and decompresses the next block; false when none is left.
    bool decompress_next(helper& with);
    void fail() noexcept;

    std::optional<payload> owned_;
    payload& source_;
    std::vector<std::uint32_t> crcs_;  // each block's, once decompressed
    std::atomic<std::size_t> next_{0};
    std::atomic<std::size_t> finished_{0};
    std::atomic<bool> failed_{false};
    std::atomic<bool> good_{false};
    std::atomic<bool> stopping_{false};
    std::unique_ptr<helper> helper_;  // the helping thread's, while there is something to help with
    unique_handle done_;
    unique_handle thread_;
};

}  // namespace cv
