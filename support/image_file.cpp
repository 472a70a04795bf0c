// The loaded image's own file: asked of the memory manager by file identity, not by name.
#include "support/image_file.h"

#include "support/library_function.h"
#include "support/paths.h"

namespace cv {

namespace {

void unmap_view(void* view) noexcept { ::UnmapViewOfFile(view); }
using unique_view = unique_null<void*, &unmap_view>;

}  // namespace

bool is_image_file(HMODULE module, HANDLE file) noexcept {
    // The loader's own test: whether an image view and a data view map the same file. A name
    // would not do: the name a renamed image was mapped under may still be reported for it.
    using are_mapped_files_the_same = LONG(NTAPI*)(PVOID image, PVOID data);
    const auto same = library_function<are_mapped_files_the_same>(::GetModuleHandleW(L"ntdll.dll"),
                                                                 "NtAreMappedFilesTheSame");
    if (!same || !module || file == INVALID_HANDLE_VALUE) return false;
    const unique_handle mapping(::CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr));
    if (!mapping) return false;
    const unique_view view(::MapViewOfFile(mapping.get(), FILE_MAP_READ, 0, 0, 1));
    return view && same(module, view.get()) == 0;
}

unique_file open_image_file(HMODULE module) {
    const std::wstring path = module_path(module);
    if (path.empty()) return {};
    unique_file file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file || !is_image_file(module, file.get())) return {};
    return file;
}

}  // namespace cv
