// The design's work and nothing else, the same in both floor programs: the embedded payload
// decompressed once to check it, then again with every file written and read back, with the
// installer's own means: its blocks decompressed on the threads the installer would use.
#pragma once

#include <windows.h>

#include <boost/filesystem/path.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>

namespace bench {

// Called between the steps of both passes: whether the files are being written, the archive's
// bytes written so far and its length (0 until it is known).
using FloorStep = std::function<void(bool writing, std::uint64_t done, std::uint64_t total)>;

// Writes below folder (see FloorSink) and answers the number of files written and verified;
// throws when the payload is damaged, a file cannot be written or its CRC-32 differs. wait is
// called with an event whenever the work waits for another thread.
std::size_t InstallFloor(const boost::filesystem::path& folder, const FloorStep& step = {},
                         const std::function<void(HANDLE ready)>& wait = {});

}  // namespace bench
