// The folder selection dialog behind the Browse buttons: the shell's folder tree with an edit
// box that keeps a suffix (the product's own folder) behind whatever folder the user selects.
#pragma once

#include <windows.h>
#include <shlobj.h>

#include <string>

#include "support/handles.h"

namespace cv {

// Runs the dialog over the whole folder namespace, starting at inOut. Returns the chosen path,
// or empty when the user cancelled or chose no file-system folder. On success inOut becomes
// the chosen path without the suffix; on cancel it is left as it was. Modal; call it on the
// user-interface thread.
std::wstring browse_for_folder(std::wstring& inOut, const std::wstring& suffix, const std::wstring& title);

// The same over the common Programs folder of the Start menu. On success relativeOut, when
// given, receives the chosen path relative to the parent of the Programs folder.
std::wstring browse_for_program_group(std::wstring& inOut, const std::wstring& suffix, const std::wstring& title,
                                      std::wstring* relativeOut);

// One run of the dialog and what it keeps between the shell's notifications.
class folder_browser {
public:
    // root: the folder at the top of the tree, or null for the whole namespace.
    explicit folder_browser(unique_task_memory<PIDLIST_ABSOLUTE> root = {}) noexcept;

    // Shows the dialog; the result and inOut as browse_for_folder says.
    std::wstring run(std::wstring& inOut, const std::wstring& suffix, const std::wstring& title);

    // The chosen path relative to the parent of the root; the path itself without a root.
    std::wstring chosen_relative();

    // The answer to a confirmed text that names no existing folder: 0 takes it as the choice
    // (the dialog closes); 1 after an error box owned by dialog (the dialog stays open).
    int on_validate_failed(HWND dialog, const wchar_t* text);

private:
    enum : unsigned { dialog_initialized = 1u << 1, text_accepted = 1u << 2 };

    static int CALLBACK callback(HWND dialog, UINT message, LPARAM lParam, LPARAM data);
    void on_initialized(HWND dialog);
    void on_selection_changed(HWND dialog, PCIDLIST_ABSOLUTE item);
    // The suffix behind current; in the program-group dialog, relative to the root's parent.
    void apply_suffix();
    void show_current();
    // Filled on first use; empty without a root.
    const std::wstring& root_parent();

    std::wstring current;
    std::wstring suffix;
    std::wstring title;
    unique_task_memory<PIDLIST_ABSOLUTE> root;
    std::wstring rootParent;
    unsigned flags = 0;
    HWND edit = nullptr;
    // Bit 0 of the flags: COM initialised by this object, uninitialised when it goes.
    unique_com_apartment apartment;
};

}  // namespace cv
