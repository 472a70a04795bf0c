// The wizard's progress page: the summary before the installation, then its status line,
// progress bar and details log.
#pragma once

#include <string>

#include "app/install_context.h"
#include "engine/install_progress.h"
#include "engine/install_sequence.h"
#include "framework/controls.h"
#include "framework/dialog.h"

class CDlgInstall : public CDialog, private InstallProgress {
public:
    explicit CDlgInstall(InstallContext& context);
    ~CDlgInstall() override;

    void ApplyTexts();
    void Layout(int extraWidth, int extraHeight);
    // Appends text to the details log; an empty text or separator makes it a separator line
    // with text in its middle. Other texts are appended as given, line ends included.
    void AppendLog(std::wstring text, bool separator);

    // The install sequence; true when the installation succeeded.
    bool Install();
    // Where Install() reads the payload from; by default the executable's payload resource.
    void SetPayloadSource(PayloadSource source) { m_payloadSource = std::move(source); }

    CEdit m_log;
    CProgressCtrl m_progress;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;

private:
    void WriteSummary();

    void Status(const std::wstring& text) override;
    void FileStatus(const std::wstring& text) override;
    void Details(const std::wstring& text) override;
    void Separator() override;
    void StepResult(bool succeeded) override;
    void HoldDetails(bool hold) override;
    void Percent(int percent) override;
    void PumpMessages() override;
    HWND OwnerWindow() const override;

    InstallContext& m_context;
    PayloadSource m_payloadSource;
    bool m_detailsHeld = false;
    std::wstring m_heldDetails;
};
