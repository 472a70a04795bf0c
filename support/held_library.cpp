// Loading a library from a held folder after its file was confirmed.
#include "support/held_library.h"

#include <system_error>

#include "support/paths.h"

namespace cv {

bool same_file(HANDLE a, HANDLE b) noexcept {
    BY_HANDLE_FILE_INFORMATION first{}, second{};
    return ::GetFileInformationByHandle(a, &first) && ::GetFileInformationByHandle(b, &second) &&
           first.dwVolumeSerialNumber == second.dwVolumeSerialNumber && first.nFileIndexHigh == second.nFileIndexHigh &&
           first.nFileIndexLow == second.nFileIndexLow;
}

unique_module load_held_library(const held_folder& folder, const std::wstring& name) noexcept {
    try {
        const unique_file held = folder.open_existing(name, FILE_READ_ATTRIBUTES, FILE_SHARE_READ);
        if (!held) return {};
        const std::wstring path = folder.place() + L"\\" + name;
        // Shared for reading only: while it loads, nobody writes, replaces or renames it.
        const unique_file byPath(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                               FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!byPath || !same_file(held.get(), byPath.get())) return {};
        return unique_module(load_system_library(path.c_str()));
    } catch (...) {
        return {};
    }
}

}  // namespace cv
