#pragma once

#include "TNeuvoInstall.h"

#include <QWidget>

class QLabel;
class QProgressBar;
class QThread;
class TCopyAnimation;

// The updater's only window: borderless, black, the copying animation above, the status text and
// the progress of the unpacking below. The installation runs on a thread of its own, starting a
// second after the window shows; the window closes when it ends.
class TfMain : public QWidget
{
    Q_OBJECT

public:
    explicit TfMain(TNeuvoInstall::TOptions options, QWidget *parent = nullptr);
    ~TfMain() override;

    QString StatusText() const;
    bool Installed() const { return m_installed; }

signals:
    void Finished();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void Start();
    void SetStatus(const QString &text);

    TNeuvoInstall::TOptions m_options;
    TCopyAnimation *m_animation = nullptr;
    QLabel *m_status = nullptr;
    QProgressBar *m_progress = nullptr;
    QThread *m_worker = nullptr;
    bool m_started = false;
    bool m_installed = false;
};

// The information the updater gives when it is started without an archive.
void ShowEmptyParameterBox();
