// The private temporary folder of one installation run and the files written into it.
#include "engine/temp_files.h"

#include <windows.h>

#include <system_error>

#include "support/held_path.h"
#include "support/private_folder.h"
#include "support/unlinked_delete.h"

namespace {

[[noreturn]] void Fail(DWORD error, const char* call) {
    throw std::system_error(static_cast<int>(error), std::system_category(), call);
}

cv::unique_file MadeNew(const std::wstring& path) {
    // A folder found there, whoever made it, is not ours to use. The user's %TEMP% lets the
    // user rename what is in it: held without delete sharing from its making on, the folder
    // keeps its name for the whole run.
    cv::unique_file held = cv::hold_new_private_folder(path);
    if (!held) Fail(ERROR_ALREADY_EXISTS, "CreateDirectory");
    return held;
}

}  // namespace

TempFolder::TempFolder(const std::wstring& path) : folder_(MadeNew(path)) {}

TempFolder::~TempFolder() {
    for (const std::wstring& file : files_) {
        try {
            const cv::held_path walk(folder_.duplicate(), cv::parent_folder(file), false);
            if (!walk.complete()) continue;
            if (const cv::unique_file item = walk.last().open_existing(cv::element_name(file), DELETE | FILE_WRITE_ATTRIBUTES))
                cv::delete_opened(item.get());
        } catch (...) {
        }
    }
    // Let go first: nobody else could open it for its deletion while it is held. Opened again
    // inside its parent without following a link, it is the folder made, or it stays.
    const std::wstring place = folder_.place();
    folder_ = cv::held_folder();
    cv::delete_unlinked(cv::parent_folder(place), place, true);
}
