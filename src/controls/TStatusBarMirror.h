#pragma once

#include "base/TGlobalStatus.h"

#include <QObject>
#include <QPointer>

class QLabel;

// Repeats the program's status text in one panel of a window's status bar. It lives as a child
// of the panel, so the panel leaves the status display when its window is destroyed.
class TStatusBarMirror : public QObject, public TGlobalStatus::TMirror
{
    Q_OBJECT

public:
    enum class TWhen {
        WindowShown, // only while the panel's window is shown
        Always,      // as long as the window exists (the report window)
    };

    TStatusBarMirror(TGlobalStatus &status, QLabel *panel, TWhen when = TWhen::WindowShown);

    bool Mirrors() const override;
    void ShowStatusText(const QString &text) override;

private:
    QPointer<QLabel> m_panel;
    TWhen m_when;
};
