// Resource lookup for the payload stream.
#include "engine/resource_stream.h"

#include <windows.h>

#include <optional>

#include "support/file_range_stream.h"
#include "support/image_file_offset.h"
#include "support/handles.h"
#include "support/imemstream.h"
#include "support/ui_language.h"

namespace cv {

namespace {

struct file_range {
    unique_file file;
    std::uint64_t offset = 0;
};

// The pages of a mapped image stay in the working set once read: a payload read through
// them would cost its whole size in memory. Read from the file, the memory stays flat. Only
// a file confirmed at start-up to be the image's own is read: whatever stands at the
// program's path now may be another.
std::optional<file_range> range_in_file(const found_resource& found, HANDLE file) {
    if (found.module != ::GetModuleHandleW(nullptr) || file == INVALID_HANDLE_VALUE || !file) return std::nullopt;
    const std::optional<std::uint64_t> offset = image_file_offset(found.module, found.bytes.data, found.bytes.size);
    if (!offset) return std::nullopt;
    HANDLE process = ::GetCurrentProcess();
    file_range range;
    range.offset = *offset;
    if (!::DuplicateHandle(process, file, process, range.file.put(), 0, FALSE, DUPLICATE_SAME_ACCESS))
        return std::nullopt;
    return range;
}

}  // namespace

found_resource find_resource(unsigned type, unsigned name) {
    HMODULE executable = ::GetModuleHandleW(nullptr);
    found_resource found;
    found.module = current_ui_language().resourceModule;
    if (!found.module) found.module = executable;
    found.bytes = find_resource_bytes(found.module, MAKEINTRESOURCEW(type), MAKEINTRESOURCEW(name));
    if (!found.bytes.data && found.module != executable) {
        found.module = executable;
        found.bytes = find_resource_bytes(found.module, MAKEINTRESOURCEW(type), MAKEINTRESOURCEW(name));
    }
    return found;
}

std::unique_ptr<std::istream> open_resource_stream(const found_resource& found, HANDLE executableFile) {
    if (!found.bytes.data) return std::make_unique<imemstream>();
    if (std::optional<file_range> range = range_in_file(found, executableFile))
        return std::make_unique<file_range_stream>(std::move(range->file), range->offset, found.bytes.size);
    return std::make_unique<imemstream>(static_cast<const char*>(found.bytes.data), found.bytes.size);
}

std::unique_ptr<std::istream> open_resource_stream(unsigned type, unsigned name, HANDLE executableFile) {
    return open_resource_stream(find_resource(type, name), executableFile);
}

std::unique_ptr<payload_reader> open_resource_reader(const found_resource& found, HANDLE executableFile) {
    if (!found.bytes.data) return nullptr;
    if (std::optional<file_range> range = range_in_file(found, executableFile))
        return file_payload_reader(std::move(range->file), range->offset, found.bytes.size);
    return memory_payload_reader(found.bytes.data, found.bytes.size);
}

}  // namespace cv
