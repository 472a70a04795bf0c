// The check's thread and its helpers. With blocks, each takes the next block left and
// decompresses it; whoever finishes the last compares the stream's CRC with the blocks'. Without,
// one thread reads the stream from start to end.
#include "engine/payload_check.h"

#include <new>

namespace cv {

namespace {

// Reserved, not committed, stack for the check thread (STACK_SIZE_PARAM_IS_A_RESERVATION).
constexpr SIZE_T CheckStack = 256 * 1024;

// Thrown from the stream pump's consumer to cut the read short once stopping_ is set; run's
// catch-all turns it into a failure.
struct stopped {};

}  // namespace

payload_check::payload_check(payload&& source) : owned_(std::move(source)), source_(*owned_) { start(); }

payload_check::payload_check(payload& source) : source_(source) { start(); }

// The thread sees stopping_, ends its work and fails, which sets done_, so the wait returns and
// nothing still waiting on done_ is left blocked.
payload_check::~payload_check() {
    stopping_ = true;
    ::WaitForSingleObject(thread_.get(), INFINITE);
}

// One CRC slot per block; next_ hands the slots out and finished_ counts them back. The event is
// manual-reset, so once set it stays set for every waiter.
void payload_check::start() {
    if (source_.blocks) crcs_.resize(source_.blocks->index.blocks());
    done_.reset(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!done_) throw std::bad_alloc();
    thread_.reset(::CreateThread(nullptr, CheckStack, &payload_check::run, this, STACK_SIZE_PARAM_IS_A_RESERVATION,
                                 nullptr));
    if (!thread_) throw std::bad_alloc();
}

DWORD WINAPI payload_check::run(void* check) {
    auto* self = static_cast<payload_check*>(check);
    try {
        if (!self->source_.blocks) {
            self->check_stream();
        } else {
            helper own(*self->source_.blocks);
            while (!self->stopping_ && self->decompress_next(own)) {
            }
        }
    } catch (...) {
        self->fail();
    }
    // A run stopped by the destructor counts as failed even when its work ended first.
    if (self->stopping_) self->fail();
    return 0;
}

void payload_check::check_stream() {
    std::istream& stream = *source_.stream;
    pump_bzip2(stream, [this](const char*, std::size_t size) -> std::size_t {
        if (stopping_) throw stopped{};
        return size;
    });
    // Reading to the end leaves eof and fail set; they are cleared so peek can tell whether bytes
    // follow the compressed data. Whole only when the stream ends right there.
    stream.clear(stream.rdstate() & ~(std::ios::eofbit | std::ios::failbit));
    const bool whole = stream.good() && stream.peek() == std::char_traits<char>::eof();
    stream.clear();
    // Rewound so the installation reads the payload from its start after the check.
    stream.seekg(0);
    good_ = whole && stream.good();
    ::SetEvent(done_.get());
}

// Lets another thread decompress one block beside the check thread; its helper is kept between
// calls and dropped once no block is left or the check failed.
bool payload_check::help() {
    if (!source_.blocks || failed_ || next_ >= crcs_.size()) {
        helper_.reset();
        return false;
    }
    try {
        if (!helper_) helper_ = std::make_unique<helper>(*source_.blocks);
        if (decompress_next(*helper_)) return true;
    } catch (...) {
        fail();
    }
    helper_.reset();
    return false;
}

bool payload_check::decompress_next(helper& with) {
    if (failed_) return false;
    const std::size_t number = next_++;
    if (number >= crcs_.size()) return false;
    try {
        crcs_[number] = with.decoder.start(number);
        for (bool ended = false; !ended;) with.decoder.read(with.scratch.data(), with.scratch.size(), ended);
    } catch (...) {
        fail();
        return false;
    }
    // The thread that finishes the last block combines the CRCs in block order: with 3 blocks,
    // finished_ reaches 3 on the third completion, whichever block that was.
    if (++finished_ == crcs_.size()) {
        try {
            std::uint32_t combined = 0;
            for (const std::uint32_t crc : crcs_) combined = combine_crc(combined, crc);
            good_ = combined == stream_crc(*source_.blocks);
        } catch (...) {
            good_ = false;
        }
        ::SetEvent(done_.get());
    }
    return true;
}

void payload_check::fail() noexcept {
    failed_ = true;
    ::SetEvent(done_.get());
}

}  // namespace cv
