// The image's section table maps a relative address back to its place in the file.
#include "support/image_file_offset.h"

namespace cv {

std::optional<std::uint64_t> image_file_offset(HMODULE module, const void* data, std::size_t size) {
    const auto base = reinterpret_cast<ULONG_PTR>(module);
    // Data-file and image-resource modules come with the low bits of their handle set.
    if (base == 0 || (base & 3) != 0) return std::nullopt;
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    if (dos->e_magic != IMAGE_DOS_SIGNATURE) return std::nullopt;
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + static_cast<ULONG_PTR>(dos->e_lfanew));
    if (nt->Signature != IMAGE_NT_SIGNATURE) return std::nullopt;
    const auto address = reinterpret_cast<ULONG_PTR>(data);
    if (address < base) return std::nullopt;
    const std::uint64_t relative = address - base;
    const IMAGE_SECTION_HEADER* section = IMAGE_FIRST_SECTION(nt);
    for (WORD i = 0; i < nt->FileHeader.NumberOfSections; ++i, ++section) {
        const std::uint64_t start = section->VirtualAddress;
        // Only the section's raw data is in the file; the rest of its memory is zeros.
        if (relative >= start && relative + size <= start + section->SizeOfRawData) {
            return section->PointerToRawData + (relative - start);
        }
    }
    return std::nullopt;
}

}  // namespace cv
