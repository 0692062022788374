/*
 * Repeats the global status text in a status-bar label. The mirror is the label's child and joins
 * the status display when constructed, and the QPointer makes every call do nothing once the label
 * is gone.
 */
#include "controls/TStatusBarMirror.h"

#include <QLabel>

TStatusBarMirror::TStatusBarMirror(TGlobalStatus &status, QLabel *panel, TWhen when)
    : QObject(panel)
    , m_panel(panel)
    , m_when(when)
{
    status.Join(this);
}

bool TStatusBarMirror::Mirrors() const
{
    if (!m_panel)
        return false;
    return m_when == TWhen::Always || m_panel->window()->isVisible();
}

void TStatusBarMirror::ShowStatusText(const QString &text)
{
    if (m_panel)
        m_panel->setText(text);
}
