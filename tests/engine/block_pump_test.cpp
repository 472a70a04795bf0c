// The demo payload's blocks decompressed on worker threads, with the index the packer wrote
// beside it: the same bytes as the stream read in one piece, and the same refusal of anything
// damaged, wherever the damage is.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <system_error>

#include "engine/block_pump.h"
#include "engine/compress_error.h"
#include "engine/crc32.h"
#include "engine/decode_workers.h"
#include "engine/payload.h"
#include "engine/payload_check.h"
#include "resources/resource_ids.h"
#include "support/imemstream.h"
#include "support/resource_bytes.h"

namespace {

// Finds a resource of type RT_PAYLOAD in the running test executable's own module.
cv::resource_bytes Resource(unsigned name) {
    return cv::find_resource_bytes(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(RT_PAYLOAD), MAKEINTRESOURCEW(name));
}

// Size and CRC-32 of decompressed output, compared together so that reordered, missing or extra
// bytes all show up as a mismatch.
struct Digest {
    std::uint64_t size = 0;
    std::uint32_t crc = 0;
    bool operator==(const Digest& other) const { return size == other.size && crc == other.crc; }
};

// The reference digest is computed once, from the single-stream pump, and cached in a
// function-local static that every test shares.
const Digest& StreamDigest() {
    static const Digest digest = [] {
        const cv::resource_bytes payload = Resource(IDR_PAYLOAD);
        cv::imemstream stream(static_cast<const char*>(payload.data), payload.size);
        cv::crc32 sum;
        Digest whole;
        cv::pump_bzip2(stream, [&](const char* data, std::size_t size) {
            sum.update(data, size);
            whole.size += size;
            return size;
        });
        whole.crc = sum.value();
        return whole;
    }();
    return digest;
}

// The block index is read once and checked against the payload's compressed size; if it does not
// fit, the lambda throws, and every test that calls Index() fails.
const cv::block_index& Index() {
    static const cv::block_index index = [] {
        const cv::resource_bytes blocks = Resource(IDR_PAYLOAD_BLOCKS);
        const std::optional<cv::block_index> read =
            cv::read_block_index(blocks.data, blocks.size, Resource(IDR_PAYLOAD).size);
        if (!read) throw std::runtime_error("the embedded block index does not fit the payload");
        return *read;
    }();
    return index;
}

// The payload's bytes, changed where a test damages them.
struct Copy {
    // An owned copy, so that a test can damage the bytes without writing into the module's
    // resource.
    std::string bytes;
    // The index is taken by value, so a test can pass in an altered index.
    cv::payload_blocks Blocks(cv::block_index index) const {
        return {cv::memory_payload_reader(bytes.data(), bytes.size()), std::move(index)};
    }
};

Copy PayloadCopy() {
    const cv::resource_bytes payload = Resource(IDR_PAYLOAD);
    return {std::string(static_cast<const char*>(payload.data), payload.size)};
}

// The waiting routine handed to pump_bzip2_blocks; it blocks on the handle with no timeout.
void Wait(HANDLE ready) { ::WaitForSingleObject(ready, INFINITE); }

// The sink takes all but 1000 bytes of any offer larger than 1000. An offer of 4096 gives 3096;
// the 1000 left are then taken whole, because 1000 is not greater than 1000.
Digest BlocksDigest(const cv::payload_blocks& blocks, unsigned workers) {
    cv::crc32 sum;
    Digest whole;
    const std::uint64_t read = cv::pump_bzip2_blocks(
        blocks, workers,
        [&](const char* data, std::size_t size) {
            // Taken in small bites, as the archive's sink does at the end of each file.
            const std::size_t taken = size > 1000 ? size - 1000 : size;
            sum.update(data, taken);
            whole.size += taken;
            return taken;
        },
        Wait);
    // The pump must report the whole payload as read.
    EXPECT_EQ(read, blocks.bytes->size());
    whole.crc = sum.value();
    return whole;
}

// More than 100 blocks leaves work for every worker. Counts of 1, 2, 3 and 8 workers must each
// reproduce the single-stream digest.
TEST(BlockPump, EveryNumberOfWorkersGivesTheStreamsBytesInOrder) {
    ASSERT_GT(Index().blocks(), 100u) << "the demo payload should span many blocks";
    const Copy copy = PayloadCopy();
    for (unsigned workers : {1u, 2u, 3u, 8u}) {
        SCOPED_TRACE(workers);
        EXPECT_TRUE(BlocksDigest(copy.Blocks(Index()), workers) == StreamDigest());
    }
}

// Byte positions in the payload: where each damage lands.
std::size_t BitByte(std::uint64_t bit) { return static_cast<std::size_t>(bit / 8); }

// Block offsets are divided by 8 to find the byte that holds them. Each damage goes into a fresh
// copy, and with both 1 and 2 workers the run must throw the bzip2 code.
TEST(BlockPump, DamageAnywhereFailsAsDamagedData) {
    const cv::block_index& index = Index();
    const std::size_t middle = index.blocks() / 2;
    const std::size_t last = index.blocks() - 1;
    const std::size_t lastStart = BitByte(index.offsets[last]);
    // offsets.back() is used as the end of the last block's data, and "the stream's CRC" case sits
    // 7 bytes past it.
    const std::size_t end = BitByte(index.offsets.back());
    const struct {
        const char* where;
        std::size_t at;
        std::size_t length;
    } cases[] = {
        {"the stream's header", 2, 1},
        {"the first block's magic", 5, 1},
        {"the first block's data", BitByte(index.offsets[1]) / 2, 16},
        {"a middle block's data", (BitByte(index.offsets[middle]) + BitByte(index.offsets[middle + 1])) / 2, 16},
        {"the last block's data", (lastStart + end) / 2, 16},
        {"the last block's last bytes", end - 3, 3},
        {"the stream's CRC", end + 7, 1},
    };
    for (const auto& damage : cases) {
        SCOPED_TRACE(damage.where);
        Copy copy = PayloadCopy();
        // XORing with 0x5A changes every byte in the range.
        for (std::size_t i = damage.at; i < damage.at + damage.length; ++i) copy.bytes[i] ^= 0x5A;
        for (unsigned workers : {1u, 2u}) {
            try {
                BlocksDigest(copy.Blocks(index), workers);
                // Reaching this line means the damaged copy decoded without any error.
                ADD_FAILURE() << "no failure with " << workers << " workers";
            } catch (const std::system_error& failure) {
                EXPECT_EQ(failure.code(), cv::compress_errc::bzip2) << failure.what();
            }
        }
    }
}

// The raw index must be refused when it is paired with a payload size one byte larger, when it is
// cut short by 8 bytes, and when byte 4 is flipped.
TEST(BlockPump, AnIndexThatDoesNotDescribeThePayloadIsRefused) {
    const cv::resource_bytes payload = Resource(IDR_PAYLOAD);
    const cv::resource_bytes blocks = Resource(IDR_PAYLOAD_BLOCKS);
    std::string index(static_cast<const char*>(blocks.data), blocks.size);
    EXPECT_FALSE(cv::read_block_index(index.data(), index.size(), payload.size + 1)) << "another payload's size";
    EXPECT_FALSE(cv::read_block_index(index.data(), index.size() - 8, payload.size)) << "an offset missing";
    std::string shifted = index;
    shifted[4] ^= 1;
    EXPECT_FALSE(cv::read_block_index(shifted.data(), shifted.size(), payload.size)) << "a first block off the header";

    // Offsets that still rise but put a block boundary where there is none.
    const Copy copy = PayloadCopy();
    // Moves the boundary of the second, the middle and the last block. An offset moved forward by
    // 8 stays in rising order but misplaces a boundary, and must fail as bzip2 damage. An offset
    // removed merges two blocks, and only a system_error is required.
    for (std::size_t moved : {std::size_t{1}, Index().blocks() / 2, Index().blocks() - 1}) {
        SCOPED_TRACE(moved);
        cv::block_index wrong = Index();
        wrong.offsets[moved] += 8;
        try {
            BlocksDigest(copy.Blocks(wrong), 2);
            ADD_FAILURE() << "the wrong index was followed";
        } catch (const std::system_error& failure) {
            EXPECT_EQ(failure.code(), cv::compress_errc::bzip2) << failure.what();
        }
        cv::block_index dropped = Index();
        dropped.offsets.erase(dropped.offsets.begin() + static_cast<std::ptrdiff_t>(moved));
        EXPECT_THROW(BlocksDigest(copy.Blocks(dropped), 2), std::system_error) << "a boundary left out";
    }
}

// The sink throws once more than 3,000,000 bytes have been taken; that runtime_error must reach
// the caller of pump_bzip2_blocks with its own type while three workers are in use.
TEST(BlockPump, AConsumerThatFailsStopsTheWorkers) {
    const Copy copy = PayloadCopy();
    std::uint64_t taken = 0;
    const auto consume = [&](const char*, std::size_t size) -> std::size_t {
        if (taken > 3'000'000) throw std::runtime_error("disk full");
        taken += size;
        return size;
    };
    EXPECT_THROW(cv::pump_bzip2_blocks(copy.Blocks(Index()), 3, consume, Wait), std::runtime_error);
}

// The stream, and the block reader when requested, read the intact resource or the damaged copy.
// Their length is always the resource's size, so the damaged copy must have that same length.
cv::payload Embedded(bool withBlocks, const std::string* damaged = nullptr) {
    const cv::resource_bytes payload = Resource(IDR_PAYLOAD);
    const char* data = damaged ? damaged->data() : static_cast<const char*>(payload.data);
    cv::payload source;
    source.stream = std::make_unique<cv::imemstream>(data, payload.size);
    if (withBlocks) source.blocks = cv::payload_blocks{cv::memory_payload_reader(data, payload.size), Index()};
    return source;
}

// The check on its own thread, and the calling thread helping as the installation does.
bool CheckResult(cv::payload source, bool helped) {
    // The caller keeps calling help() until it returns false, then waits up to 60 seconds for the
    // done handle.
    cv::payload_check check(std::move(source));
    while (helped && check.help()) {
    }
    EXPECT_EQ(::WaitForSingleObject(check.done(), 60000), WAIT_OBJECT_0);
    return check.good();
}

TEST(PayloadCheck, PassesTheIntactPayloadAndFailsOneDamagedInItsLastBlock) {
    Copy damaged = PayloadCopy();
    // The damage goes halfway between the last block's start and its end, both divided into bytes.
    const std::size_t at = (BitByte(Index().offsets[Index().blocks() - 1]) + BitByte(Index().offsets.back())) / 2;
    for (std::size_t i = at; i < at + 16; ++i) damaged.bytes[i] ^= 0x5A;
    for (const bool withBlocks : {true, false}) {
        for (const bool helped : {true, false}) {
            SCOPED_TRACE(testing::Message() << "blocks " << withBlocks << ", helped " << helped);
            // Every combination of the block reader (with or without) and helping (on or off) must
            // pass the intact payload and fail the damaged one.
            EXPECT_TRUE(CheckResult(Embedded(withBlocks), helped));
            EXPECT_FALSE(CheckResult(Embedded(withBlocks, &damaged.bytes), helped));
        }
    }
}

// A process limited to one processor reads the payload as one stream; given two, it decompresses
// the blocks on two workers.
TEST(DecodeWorkers, NoneOnASingleProcessor) {
    // allowed & (allowed - 1) clears the lowest set bit, so zero means at most one processor is
    // allowed. For 0b1100 this gives 0b1000, which is not zero.
    const HANDLE process = ::GetCurrentProcess();
    DWORD_PTR allowed = 0;
    DWORD_PTR system = 0;
    ASSERT_TRUE(::GetProcessAffinityMask(process, &allowed, &system));
    if ((allowed & (allowed - 1)) == 0) GTEST_SKIP() << "this process runs on a single processor already";
    // With more than one processor allowed, two workers are expected.
    EXPECT_EQ(cv::decode_workers(), 2u);
    // allowed & ~(allowed - 1) keeps only the lowest bit: 0b1100 becomes 0b0100. The original mask
    // is restored at the end.
    if (!::SetProcessAffinityMask(process, allowed & ~(allowed - 1)))
        GTEST_SKIP() << "the process cannot be limited to one processor here (error " << ::GetLastError() << ")";
    EXPECT_EQ(cv::available_processors(), 1u);
    EXPECT_EQ(cv::decode_workers(), 0u);
    ::SetProcessAffinityMask(process, allowed);
}

// A user who leaves the wizard at once leaves a check that still runs.
TEST(PayloadCheck, CanBeLeftWhileItRuns) {
    // The check is destroyed when the test returns, while it is still running. If it had already
    // finished within 20 ms, the test could not show that it can be left.
    const cv::payload_check check(Embedded(true));
    ::Sleep(20);
    EXPECT_EQ(::WaitForSingleObject(check.done(), 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "it ended too soon to tell";
}

}  // namespace
