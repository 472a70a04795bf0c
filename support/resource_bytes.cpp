// A resource's bytes as the loader maps them with their module, found by type and name.
#include "support/resource_bytes.h"

namespace cv {

namespace {

resource_bytes bytes_of(HMODULE module, HRSRC found) {
    if (!found) return {};
    const HGLOBAL loaded = ::LoadResource(module, found);
    const void* data = loaded ? ::LockResource(loaded) : nullptr;
    if (!data) return {};
    return {data, ::SizeofResource(module, found)};
}

}  // namespace

resource_bytes find_resource_bytes(HMODULE module, const wchar_t* type, const wchar_t* name) {
    return bytes_of(module, ::FindResourceW(module, name, type));
}

resource_bytes find_resource_bytes(HMODULE module, const wchar_t* type, const wchar_t* name, LANGID language) {
    HRSRC found = ::FindResourceExW(module, type, name, language);
    if (!found) found = ::FindResourceW(module, name, type);
    return bytes_of(module, found);
}

}  // namespace cv
