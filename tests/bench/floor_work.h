// The design's work and nothing else, the same in both floor programs: the embedded payload
// decompressed once to check it, then again with every file written and read back.
#pragma once

#include <boost/filesystem/path.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>

namespace bench {

// Called before each decompressed block of either pass is taken: whether the files are being
// written, and how many of the payload's total bytes that pass has read.
using FloorStep = std::function<void(bool writing, std::uint64_t read, std::uint64_t total)>;

// Writes below folder (see FloorSink) and answers the number of files written and verified;
// throws when the payload is damaged, a file cannot be written or its CRC-32 differs.
std::size_t InstallFloor(const boost::filesystem::path& folder, const FloorStep& step = {});

}  // namespace bench
