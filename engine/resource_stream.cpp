// Resource lookup for the payload stream.
#include "engine/resource_stream.h"

#include <windows.h>

#include "support/file_range_stream.h"
#include "support/image_file_offset.h"
#include "support/handles.h"
#include "support/imemstream.h"
#include "support/resource_bytes.h"
#include "support/ui_language.h"

namespace cv {

namespace {

// The pages of a mapped image stay in the working set once read: a payload read through
// them would cost its whole size in memory. Read from the file, the memory stays flat. Only
// a file confirmed at start-up to be the image's own is read: whatever stands at the
// program's path now may be another.
std::unique_ptr<std::istream> stream_from_file(HMODULE module, HANDLE file, const resource_bytes& found) {
    if (file == INVALID_HANDLE_VALUE || !file) return nullptr;
    const std::optional<std::uint64_t> offset = image_file_offset(module, found.data, found.size);
    if (!offset) return nullptr;
    HANDLE process = ::GetCurrentProcess();
    unique_file own;
    if (!::DuplicateHandle(process, file, process, own.put(), 0, FALSE, DUPLICATE_SAME_ACCESS)) return nullptr;
    return std::make_unique<file_range_stream>(std::move(own), *offset, found.size);
}

}  // namespace

std::unique_ptr<std::istream> open_resource_stream(unsigned type, unsigned name, HANDLE executableFile) {
    HMODULE executable = ::GetModuleHandleW(nullptr);
    HMODULE module = current_ui_language().resourceModule;
    if (!module) module = executable;
    resource_bytes found = find_resource_bytes(module, MAKEINTRESOURCEW(type), MAKEINTRESOURCEW(name));
    if (!found.data && module != executable) {
        module = executable;
        found = find_resource_bytes(module, MAKEINTRESOURCEW(type), MAKEINTRESOURCEW(name));
    }
    if (!found.data) return std::make_unique<imemstream>();
    if (module == executable) {
        if (std::unique_ptr<std::istream> file = stream_from_file(module, executableFile, found)) return file;
    }
    return std::make_unique<imemstream>(static_cast<const char*>(found.data), found.size);
}

}  // namespace cv
