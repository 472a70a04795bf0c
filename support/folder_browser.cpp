// The folder selection dialog: one run of SHBrowseForFolderW and its notifications.
#include "support/folder_browser.h"

#include <shlwapi.h>

#include <utility>

#include "support/error_text.h"
#include "support/folder_browser_paths.h"
#include "support/paths.h"

namespace cv {

namespace {

// The edit box and BIF_VALIDATE are requested only with a suffix. BIF_VALIDATE sends a confirmed
// text that names no folder to BFFM_VALIDATEFAILEDW.
constexpr UINT flags_without_suffix = BIF_RETURNONLYFSDIRS | BIF_RETURNFSANCESTORS | BIF_NEWDIALOGSTYLE;
constexpr UINT flags_with_suffix = flags_without_suffix | BIF_EDITBOX | BIF_VALIDATE;

// Empty for a null item and for an item with no file-system path, such as a virtual folder.
std::wstring path_of(PCIDLIST_ABSOLUTE item) {
    wchar_t path[MAX_PATH] = {};
    return item && ::SHGetPathFromIDListW(item, path) ? std::wstring(path) : std::wstring();
}

// A callback for EnumChildWindows. It stores the first child whose class is "Edit" (case ignored)
// into the HWND that found points at, and returns FALSE to stop the enumeration.
BOOL CALLBACK find_edit(HWND window, LPARAM found) {
    wchar_t name[16] = {};
    ::GetClassNameW(window, name, 16);
    if (::lstrcmpiW(name, L"Edit") != 0) return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

}  // namespace

folder_browser::folder_browser(unique_task_memory<PIDLIST_ABSOLUTE> root) noexcept : root(std::move(root)) {}

std::wstring folder_browser::run(std::wstring& inOut, const std::wstring& suffixWanted, const std::wstring& titleText) {
    const HWND owner = owner_window();
    // COM is initialised once per object. The apartment holder then calls CoUninitialize when the
    // object goes, so later runs do not initialise again.
    if (!apartment) {
        const HRESULT result = ::CoInitialize(nullptr);
        if (FAILED(result)) {
            error_box(owner, static_cast<DWORD>(result));
            return {};
        }
        apartment.reset(true);
    }
    // The per-run bits are cleared so that a second run on the same object does not inherit the
    // last run's state.
    flags &= ~(dialog_initialized | text_accepted);

    // A relative inOut is ignored. The start is then the root's path, and failing that the
    // Documents folder.
    current = ::PathIsRelativeW(inOut.c_str()) ? std::wstring() : inOut;
    if (current.empty()) current = path_of(root.get());
    if (current.empty()) current = documents_folder();
    // A bare drive such as "C:" is made to name the drive's root, "C:\".
    if (!current.empty() && current.back() == L':') current += L'\\';
    // A suffix with invalid or wildcard characters is dropped, and the dialog then runs without an
    // edit box.
    suffix = is_valid_path_text(suffixWanted) ? suffixWanted : std::wstring();
    title = titleText;
    apply_suffix();

    BROWSEINFOW info = {};
    info.hwndOwner = owner;
    info.pidlRoot = root.get();
    info.lpszTitle = title.empty() ? nullptr : title.c_str();
    info.ulFlags = suffix.empty() ? flags_without_suffix : flags_with_suffix;
    info.lpfn = &folder_browser::callback;
    // The callback recovers this object from lParam. The modal call returns before run does, so
    // the pointer stays valid for every notification.
    info.lParam = reinterpret_cast<LPARAM>(this);
    const unique_task_memory<PIDLIST_ABSOLUTE> chosen(::SHBrowseForFolderW(&info));
    if (!chosen) return {};

    const std::wstring path = path_of(chosen.get());
    if (path.empty()) return {};
    // An accepted typed text names a folder that need not exist; the tree cannot select it.
    if (!(flags & text_accepted)) current = path;
    // inOut loses the suffix components that current ends with, while the return keeps them. For
    // example, "C:\Corvenna\Veltrano 7" with the suffix "Corvenna\Veltrano 7" matches 2
    // components, so inOut becomes "C:\".
    inOut = base_path(current, suffix);
    return current;
}

std::wstring folder_browser::chosen_relative() { return relative_path(current, root_parent()); }

int CALLBACK folder_browser::callback(HWND dialog, UINT message, LPARAM lParam, LPARAM data) {
    auto* browser = reinterpret_cast<folder_browser*>(data);
    // Nothing may unwind into the shell's dialog code.
    try {
        switch (message) {
            case BFFM_INITIALIZED:
                browser->on_initialized(dialog);
                break;
            case BFFM_SELCHANGED:
                // The tree selects items while it builds itself; those are not the user's choice.
                if (browser->flags & dialog_initialized) {
                    browser->on_selection_changed(dialog, reinterpret_cast<PCIDLIST_ABSOLUTE>(lParam));
                }
                break;
            case BFFM_VALIDATEFAILEDW:
                return browser->on_validate_failed(dialog, reinterpret_cast<const wchar_t*>(lParam));
        }
    } catch (...) {
    }
    // 0 is returned for every message except a failed validation, whose answer decides whether the
    // dialog closes.
    return 0;
}

void folder_browser::on_initialized(HWND dialog) {
    flags |= dialog_initialized;
    // The folders of the initial path need not exist yet: open the tree at the nearest one that does.
    wchar_t start[MAX_PATH] = {};
    bool fits = current.size() < MAX_PATH;
    // In the program-group dialog, current is relative to rootParent, so it is appended to
    // rootParent to give a real path.
    if (root_parent().empty()) {
        if (fits) current.copy(start, current.size());
    } else {
        fits = fits && rootParent.size() < MAX_PATH;
        if (fits) rootParent.copy(start, rootParent.size());
        fits = fits && ::PathAppendW(start, current.c_str());
    }
    bool found = false;
    if (fits) {
        // Components are removed one at a time until an existing directory is found or none is
        // left. For example, "C:\Corvenna\Veltrano 7" where only "C:\" exists gives "C:\Corvenna",
        // then "C:\".
        while (!(found = ::PathIsDirectoryW(start) != FALSE) && ::PathRemoveFileSpecW(start)) {
        }
    }
    if (found) {
        ::SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(start));
        ::SendMessageW(dialog, BFFM_SETEXPANDED, TRUE, reinterpret_cast<LPARAM>(start));
    }
    // The edit box exists only when the flags asked for it, which happens only with a suffix.
    if (!suffix.empty()) ::EnumChildWindows(dialog, &find_edit, reinterpret_cast<LPARAM>(&edit));
    if (found && edit) show_current();
}

// A selection with no file-system path keeps the previous current. Without a suffix, OK is
// disabled for such a selection.
void folder_browser::on_selection_changed(HWND dialog, PCIDLIST_ABSOLUTE item) {
    const std::wstring path = path_of(item);
    if (!path.empty()) {
        current = path;
        apply_suffix();
    }
    if (edit) show_current();
    // With a suffix OK stays on: the edit box names the folder.
    if (suffix.empty()) ::SendMessageW(dialog, BFFM_ENABLEOK, 0, path.empty() ? 0 : 1);
}

int folder_browser::on_validate_failed(HWND dialog, const wchar_t* text) {
    std::wstring qualified;
    // A null text is treated as empty, and qualify_typed_path turns an empty text into the current
    // directory.
    const DWORD error = qualify_typed_path(text ? text : L"", root_parent(), qualified);
    if (error != ERROR_SUCCESS) {
        error_box(dialog, error);
        return 1;
    }
    current = qualified;
    // This bit makes run keep the qualified text rather than the path of the item the tree
    // returns.
    flags |= text_accepted;
    return 0;
}

void folder_browser::apply_suffix() {
    if (suffix.empty()) return;
    // with_suffix appends only the part of the suffix the path does not already end with.
    // rootParent is read directly on the next line because root_parent() has just filled it.
    current = with_suffix(current, suffix);
    // The program-group dialog shows the group relative to the parent of the Programs folder.
    if (!root_parent().empty()) current = relative_path(current, rootParent);
}

void folder_browser::show_current() {
    ::SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(current.c_str()));
    ::SendMessageW(edit, EM_SETSEL, 0, -1);
}

// The value is cached after the first success. If the root's path cannot be read, it stays empty
// and the look-up is tried again on the next call.
const std::wstring& folder_browser::root_parent() {
    if (rootParent.empty() && root) {
        wchar_t path[MAX_PATH] = {};
        if (::SHGetPathFromIDListW(root.get(), path) && ::PathRemoveFileSpecW(path)) rootParent = path;
    }
    return rootParent;
}

std::wstring browse_for_folder(std::wstring& inOut, const std::wstring& suffix, const std::wstring& title) {
    folder_browser browser;
    return browser.run(inOut, suffix, title);
}

std::wstring browse_for_program_group(std::wstring& inOut, const std::wstring& suffix, const std::wstring& title,
                                      std::wstring* relativeOut) {
    // Without the Programs folder the tree shows the whole namespace.
    unique_task_memory<PIDLIST_ABSOLUTE> programs;
    ::SHGetSpecialFolderLocation(nullptr, CSIDL_COMMON_PROGRAMS, programs.put());
    folder_browser browser(std::move(programs));
    std::wstring chosen = browser.run(inOut, suffix, title);
    // relativeOut is written only when a folder was chosen.
    if (!chosen.empty() && relativeOut) *relativeOut = browser.chosen_relative();
    return chosen;
}

}  // namespace cv
