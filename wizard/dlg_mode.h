// The wizard's method page: the quick or the advanced installation.
#pragma once

#include "app/install_context.h"
#include "framework/dialog.h"

class CDlgMode : public CDialog {
public:
    explicit CDlgMode(InstallContext& context);
    ~CDlgMode() override;

    void ApplyTexts();
    void Layout(int extraWidth, int extraHeight);

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    InstallContext& m_context;
    int m_method = -1;  // 0 quick, 1 advanced
};
