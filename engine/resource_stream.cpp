// Resource lookup for the payload stream.
#include "engine/resource_stream.h"

#include <windows.h>

#include "support/resource_bytes.h"
#include "support/ui_language.h"

namespace cv {

imemstream open_resource_stream(unsigned type, unsigned name) {
    HMODULE executable = ::GetModuleHandleW(nullptr);
    HMODULE language = current_ui_language().resourceModule;
    if (!language) language = executable;
    resource_bytes found = find_resource_bytes(language, MAKEINTRESOURCEW(type), MAKEINTRESOURCEW(name));
    if (!found.data && language != executable) {
        found = find_resource_bytes(executable, MAKEINTRESOURCEW(type), MAKEINTRESOURCEW(name));
    }
    if (!found.data) return imemstream();
    return imemstream(static_cast<const char*>(found.data), found.size);
}

}  // namespace cv
