#pragma once

#include "ClockHands.h"
#include "base/TGlobalStatus.h"

#include <QPixmap>
#include <QTimer>
#include <QWidget>

class QLabel;
class QProgressBar;

// The borderless waiting window of long operations: the status text, an optional progress bar
// and a small analogue clock that moves every second while the window is shown. Created once at
// start-up and driven through TGlobalStatus.
class TFormStatus : public QWidget, public TGlobalStatus::TWindow
{
    Q_OBJECT

public:
    // Attaches itself to the status display (when given) for its lifetime.
    explicit TFormStatus(TGlobalStatus *status = nullptr, QWidget *parent = nullptr);
    ~TFormStatus() override;

    void SetStatusText(const QString &text) override;
    bool IsShown() const override;
    void ShowWindow() override;
    void HideWindow() override;
    bool ProgressShown() const override;
    void ShowProgress() override;
    void HideProgress() override;
    void SetProgressValue(int value) override;

    QString StatusText() const;
    int ProgressValue() const;
    bool ClockRunning() const { return m_clock.isActive(); }
    TClockHands Hands() const { return m_hands; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void Tick();
    void PaintClock();
    static QPixmap ClockFace();

    TGlobalStatus *m_status = nullptr;
    QWidget *m_clockBox = nullptr;
    QLabel *m_label = nullptr;
    QWidget *m_progressPanel = nullptr;
    QProgressBar *m_progress = nullptr;
    QPixmap m_face;
    QTimer m_clock;
    TClockHands m_hands;
};
