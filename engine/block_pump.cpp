// Each worker decompresses every n-th block (block_decoder) into a queue of pieces; the calling
// thread takes the queues' pieces in block order. The queues are bounded, so memory stays flat
// whatever the payload's size.
#include "engine/block_pump.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <new>
#include <vector>

#include "engine/block_decoder.h"
#include "engine/compress_error.h"
#include "support/handles.h"

namespace cv {

namespace {

// A piece holds at most 16 KiB, four times the sequential pump's block, so with PiecesAhead a
// queue holds at most 512 KiB.
constexpr std::size_t PieceSize = 16 * 1024;
// Per worker: enough for the worker to go on while the writing thread reads a file back.
constexpr std::size_t PiecesAhead = 32;
constexpr SIZE_T WorkerStack = 256 * 1024;  // the decompressor's state lives in its own memory

// Either decompressed bytes or, alone, the exception that ended its worker.
struct piece {
    std::vector<char> bytes;
    bool last = false;      // of its block
    std::uint32_t crc = 0;  // the block's, on its last piece
    std::exception_ptr failure;
};

class block_workers {
public:
    block_workers(const payload_blocks& payload, unsigned count) : payload_(payload), queues_(count) {
        // A null event from CreateEventW is reported as lack of memory.
        if (!ready_) throw std::bad_alloc();
        threads_.reserve(count);
        for (unsigned number = 0; number < count; ++number) {
            // starts_ is a deque, so each thread's record keeps its address as more are added.
            starts_.push_back({this, number});
            unique_handle thread(::CreateThread(nullptr, WorkerStack, &block_workers::run, &starts_.back(),
                                                STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr));
            if (!thread) {
                // The destructor does not run for a constructor that throws, so the threads
                // already started are stopped here.
                stop();
                throw std::bad_alloc();
            }
            threads_.push_back(std::move(thread));
        }
    }

    ~block_workers() { stop(); }
    block_workers(const block_workers&) = delete;
    block_workers& operator=(const block_workers&) = delete;

    HANDLE ready() const noexcept { return ready_.get(); }

    // The next piece of block number's bytes, if one is decompressed.
    bool take(std::size_t number, piece& next) {
        // Worker number % count decodes this block, in order, so the front of its queue is the
        // next piece of this block.
        queue& from = queues_[number % queues_.size()];
        const std::lock_guard<std::mutex> lock(from.mutex);
        if (from.pieces.empty()) return false;
        next = std::move(from.pieces.front());
        from.pieces.pop_front();
        return true;
    }

    // A taken piece's memory, for the worker's next piece.
    void give_back(std::size_t number, piece& used) {
        queue& to = queues_[number % queues_.size()];
        {
            const std::lock_guard<std::mutex> lock(to.mutex);
            to.spare.push_back(std::move(used.bytes));
        }
        // take wakes no worker, so a worker waiting on a full queue resumes here.
        to.space.notify_one();
    }

private:
    struct queue {
        std::mutex mutex;
        std::condition_variable space;
        std::deque<piece> pieces;
        std::vector<std::vector<char>> spare;  // pieces' memory given back
    };
    struct start {
        block_workers* workers;
        unsigned number;
    };

    static DWORD WINAPI run(void* parameter) {
        const auto* begin = static_cast<start*>(parameter);
        begin->workers->work(begin->number);
        return 0;
    }

    void work(unsigned number) {
        queue& to = queues_[number];
        try {
            block_decoder decoder(payload_);
            // Blocks number, number + count, and so on: with 2 workers, worker 1 decodes blocks 1,
            // 3, 5.
            for (std::size_t block = number; block < payload_.index.blocks(); block += queues_.size()) {
                const std::uint32_t crc = decoder.start(block);
                for (bool ended = false; !ended;) {
                    piece next;
                    // Given-back memory keeps its capacity, so the resize to PieceSize and down to
                    // what was produced seldom allocates.
                    next.bytes = spare(to);
                    next.bytes.resize(PieceSize);
                    next.bytes.resize(decoder.read(next.bytes.data(), PieceSize, ended));
                    next.last = ended;
                    next.crc = crc;
                    if (!push(to, std::move(next))) return;
                }
            }
        } catch (...) {
            // The failure goes into the queue in place of the next piece, so the caller rethrows
            // it when it reaches this worker's block.
            piece failed;
            failed.failure = std::current_exception();
            push(to, std::move(failed));
        }
    }

    std::vector<char> spare(queue& from) {
        const std::lock_guard<std::mutex> lock(from.mutex);
        if (from.spare.empty()) return {};
        std::vector<char> memory = std::move(from.spare.back());
        from.spare.pop_back();
        return memory;
    }

    // false when the pump stopped
    bool push(queue& to, piece next) {
        {
            std::unique_lock<std::mutex> lock(to.mutex);
            // stop() takes this lock before notifying, so a worker between its check and its wait
            // cannot miss the wake.
            to.space.wait(lock, [&] { return stopped_ || to.pieces.size() < PiecesAhead; });
            if (stopped_) return false;
            to.pieces.push_back(std::move(next));
        }
        ::SetEvent(ready_.get());
        return true;
    }

    // Waits for every thread; a second call finds none, as threads_ is cleared.
    void stop() noexcept {
        stopped_ = true;
        for (queue& each : queues_) {
            { const std::lock_guard<std::mutex> lock(each.mutex); }
            each.space.notify_all();
        }
        for (const unique_handle& thread : threads_) ::WaitForSingleObject(thread.get(), INFINITE);
        threads_.clear();
    }

    const payload_blocks& payload_;
    unique_handle ready_{::CreateEventW(nullptr, FALSE, FALSE, nullptr)};
    std::deque<queue> queues_;
    std::deque<start> starts_;
    std::vector<unique_handle> threads_;
    std::atomic<bool> stopped_{false};
};

}  // namespace

std::uint64_t pump_bzip2_blocks(const payload_blocks& payload, unsigned workers, const byte_consumer& consume,
                                const ready_wait& wait) {
    // The end marker is checked before any thread starts.
    const std::uint32_t expected = stream_crc(payload);
    const std::size_t blocks = payload.index.blocks();
    // At least one worker and no more than there are blocks: 2 workers over 1 block start 1
    // thread.
    block_workers decoding(payload, static_cast<unsigned>(std::clamp<std::size_t>(workers, 1, blocks)));
    std::uint32_t combined = 0;
    for (std::size_t block = 0; block < blocks; ++block) {
        for (bool last = false; !last;) {
            piece next;
            if (!decoding.take(block, next)) {
                // The event may have been set by another queue's push, so take is tried again.
                wait(decoding.ready());
                continue;
            }
            // Leaving here destroys decoding, whose stop() joins the workers.
            if (next.failure) std::rethrow_exception(next.failure);
            offer_all(consume, next.bytes.data(), next.bytes.size());
            last = next.last;
            // Each block's CRC joins the combination on its last piece, in block order, as the end
            // marker's CRC was made.
            if (last) combined = combine_crc(combined, next.crc);
            decoding.give_back(block, next);
        }
    }
    if (combined != expected) throw_compress(compress_errc::bzip2);
    return payload.bytes->size();
}

}  // namespace cv
