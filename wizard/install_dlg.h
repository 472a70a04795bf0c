// The wizard frame: the maker's logo, one of six pages, and Back, Next and Cancel below them.
#pragma once

#include <array>

#include "app/install_context.h"
#include "framework/dialog.h"
#include "support/gdi_handles.h"
#include "wizard/dlg_end.h"
#include "wizard/dlg_install.h"
#include "wizard/dlg_mode.h"
#include "wizard/dlg_path.h"
#include "wizard/dlg_shortcut.h"
#include "wizard/dlg_start.h"

class CInstallDlg : public CDialog {
public:
    explicit CInstallDlg(InstallContext& context);
    ~CInstallDlg() override;

    const MessageMap* GetMessageMap() const override;

    // Leaves the shown page (when it lets itself be stored) for page index; quick installation
    // passes over the folder and shortcut pages.
    void ShowPage(int index);
    // The labels of the three buttons for the shown page and the installation's outcome.
    void UpdateButtons();
    // Every localized text of the frame and of its pages.
    void ApplyTexts();

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

private:
    enum : int { StartPage, ModePage, PathPage, ShortcutPage, ProgressPage, EndPage, PageCount };

    LRESULT OnSysCommand(WPARAM command, LPARAM);
    LRESULT OnGetMinMaxInfo(WPARAM, LPARAM info);
    LRESULT OnInitMenuPopup(WPARAM, LPARAM);
    void OnBack();

    void AddAboutItem();
    // Shows the logo at the size that the display gives its place in the template.
    void FitLogo();
    void CreatePages();
    // Grows the frame to the largest page and moves its own controls along.
    void Layout();
    void RunInstallation();

    template <typename Action>
    void ForEachPage(Action&& action) {
        action(m_start);
        action(m_mode);
        action(m_path);
        action(m_shortcut);
        action(m_install);
        action(m_end);
    }

    InstallContext& m_context;
    CDlgStart m_start;
    CDlgMode m_mode;
    CDlgPath m_path;
    CDlgShortcut m_shortcut;
    CDlgInstall m_install;
    CDlgEnd m_end;
    std::array<CDialog*, PageCount> pages;
    int currentPage = -1;
    bool m_installing = false;  // the frame's commands wait while the install sequence runs
    cv::unique_hbitmap m_logo;  // shown by the logo's control when the display is scaled
};
