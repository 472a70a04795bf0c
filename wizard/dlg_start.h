// The wizard's start page: the language with its flag, and what this run will do.
#pragma once

#include <functional>

#include "app/install_context.h"
#include "framework/combo_box_ex.h"
#include "framework/dialog.h"

class CDlgStart : public CDialog {
public:
    explicit CDlgStart(InstallContext& context);
    ~CDlgStart() override;

    const MessageMap* GetMessageMap() const override;
    void ApplyTexts();
    void Layout(int extraWidth, int extraHeight);
    // What the owner does once the current language changed: renew every text it shows.
    void OnLanguageChanged(std::function<void()> renewTexts) { m_renewTexts = std::move(renewTexts); }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;

private:
    void OnSelectLanguage();
    void AddLanguages();

    InstallContext& m_context;
    CComboBoxEx m_languages;
    CImageList m_flags;
    SIZE m_flagSize{};  // the flags' size for the display's DPI
    std::function<void()> m_renewTexts;
};
