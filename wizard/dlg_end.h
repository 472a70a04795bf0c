// The wizard's final page: the installation is complete, Exit leaves.
#pragma once

#include "app/install_context.h"
#include "framework/dialog.h"

class CDlgEnd : public CDialog {
public:
    explicit CDlgEnd(InstallContext& context);
    ~CDlgEnd() override;

    void ApplyTexts();
    void Layout(int extraWidth, int extraHeight);

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    InstallContext& m_context;
};
