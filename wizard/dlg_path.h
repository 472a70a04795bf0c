// The wizard's folder page: the installation folder, typed or chosen; fixed for an update.
#pragma once

#include <string>

#include "app/install_context.h"
#include "framework/dialog.h"

class CDlgPath : public CDialog {
public:
    explicit CDlgPath(InstallContext& context);
    ~CDlgPath() override;

    const MessageMap* GetMessageMap() const override;
    void ApplyTexts();
    void Layout(int extraWidth, int extraHeight);

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;

private:
    void OnBrowse();

    InstallContext& m_context;
    std::wstring m_folder;
};
