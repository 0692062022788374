#pragma once

#include "base/TGlobalStatus.h"

#include <QString>

// The status display of the command tool: status texts and a progress bar on the standard error
// output, drawn on one line when it is a terminal. A nightly job's log (a file or a pipe) gets
// only the messages and the result, not hundreds of counter lines.
class TTerminalStatus : public TGlobalStatus::TWindow
{
public:
    explicit TTerminalStatus(bool terminal);
    ~TTerminalStatus() override;

    void SetStatusText(const QString &text) override;
    bool IsShown() const override { return m_shown; }
    void ShowWindow() override { m_shown = true; }
    void HideWindow() override;
    bool ProgressShown() const override { return m_progressShown; }
    void ShowProgress() override { m_progressShown = true; }
    void HideProgress() override;
    void SetProgressValue(int value) override;

    // The bar of a line: "text [#####.....]  50 %".
    static QString Line(const QString &text, int percent, bool withBar);

private:
    void Draw();
    void EndLine();

    bool m_terminal;
    bool m_shown = false;
    bool m_progressShown = false;
    bool m_lineOpen = false;
    QString m_text;
    int m_percent = -1;
};
