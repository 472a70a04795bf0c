// Resource lookup for the payload stream.
#include "engine/resource_stream.h"

#include <windows.h>

#include "support/file_range_stream.h"
#include "support/image_file_offset.h"
#include "support/imemstream.h"
#include "support/paths.h"
#include "support/resource_bytes.h"
#include "support/ui_language.h"

namespace cv {

namespace {

// The pages of a mapped image stay in the working set once read: a payload read through
// them would cost its whole size in memory. Read from the file, the memory stays flat.
std::unique_ptr<std::istream> stream_from_file(HMODULE module, const resource_bytes& found) {
    const std::optional<std::uint64_t> offset = image_file_offset(module, found.data, found.size);
    if (!offset) return nullptr;
    const std::wstring path = module_path(module);
    if (path.empty()) return nullptr;
    auto stream = std::make_unique<file_range_stream>(path, *offset, found.size);
    if (!stream->good()) return nullptr;
    return stream;
}

}  // namespace

std::unique_ptr<std::istream> open_resource_stream(unsigned type, unsigned name) {
    HMODULE executable = ::GetModuleHandleW(nullptr);
    HMODULE module = current_ui_language().resourceModule;
    if (!module) module = executable;
    resource_bytes found = find_resource_bytes(module, MAKEINTRESOURCEW(type), MAKEINTRESOURCEW(name));
    if (!found.data && module != executable) {
        module = executable;
        found = find_resource_bytes(module, MAKEINTRESOURCEW(type), MAKEINTRESOURCEW(name));
    }
    if (!found.data) return std::make_unique<imemstream>();
    if (std::unique_ptr<std::istream> file = stream_from_file(module, found)) return file;
    return std::make_unique<imemstream>(static_cast<const char*>(found.data), found.size);
}

}  // namespace cv
