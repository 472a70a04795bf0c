// The installation's shortcut step: the program group's two links and the desktop link.
#include <shlobj.h>

#include "app/language.h"
#include "app/message_ids.h"
#include "app/product.h"
#include "engine/install_sequence.h"
#include "records/shortcut.h"

void InstallSequence::ShortcutStep() {
    CUninstallLog& log = m_context.uninstallLog;
    const std::wstring text = LoadLocalizedString(msg::ShortcutsCreation);
    m_progress.Status(text);
    m_progress.Details(text);

    // The results are combined with &=, so every requested link is still attempted after one of
    // them fails, and the outcome is reported once at the end.
    bool allMade = true;
    if (m_context.createMenuShortcut) {
        allMade &= MakeRecordedShortcut(log, EntryKind::MenuShortcut, m_context.startMenuFolder,
                                        m_programs.programPath, ProductTitle(false));
        allMade &= MakeRecordedShortcut(log, EntryKind::UninstallShortcut, m_context.startMenuFolder,
                                        m_programs.uninstallerPath,
                                        FormatLocalized(msg::UninstallShortcut, ProductTitle(true)));
    }
    if (m_context.createDesktopShortcut) {
        const HWND owner = m_progress.OwnerWindow();
        wchar_t desktop[MAX_PATH] = {};
        // The all-users desktop is tried first, then the user's own; whichever call succeeds fills
        // desktop.
        if (::SHGetSpecialFolderPathW(owner, desktop, CSIDL_COMMON_DESKTOPDIRECTORY, FALSE) ||
            ::SHGetSpecialFolderPathW(owner, desktop, CSIDL_DESKTOPDIRECTORY, FALSE)) {
            allMade &= MakeRecordedShortcut(log, EntryKind::DesktopShortcut, desktop, m_programs.programPath,
                                            ProductTitle(false));
        } else {
            allMade = false;  // no desktop to put the link on
        }
    }
    // Reports true when neither kind of shortcut was requested.
    m_progress.StepResult(allMade);
}
