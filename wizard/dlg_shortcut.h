// The wizard's shortcut page: the program group in the Start menu and the desktop shortcut.
#pragma once

#include <string>

#include "app/install_context.h"
#include "framework/dialog.h"

class CDlgShortcut : public CDialog {
public:
    explicit CDlgShortcut(InstallContext& context);
    ~CDlgShortcut() override;

    const MessageMap* GetMessageMap() const override;
    void ApplyTexts();
    void Layout(int extraWidth, int extraHeight);

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;

private:
    void OnMenuShortcut();
    void OnBrowse();
    // The folder's edit box and Browse button serve only a menu shortcut.
    void ApplyMenuRule() const;

    InstallContext& m_context;
    int m_desktop = 0;
    int m_menu = 0;
    std::wstring m_folder;         // startMenuFolder relative to the Start-menu root
    std::wstring m_startMenuRoot;
};
