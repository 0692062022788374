/*
 * Keeps the program-wide status display: status text goes to an optional waiting window and to
 * every joined mirror panel, the window and its progress bar are shown or hidden to match, and SQL
 * progress text is passed to a settable sink. Display and mirrors link both ways: a mirror's
 * destructor leaves its display, and the display's destructor clears each mirror's link.
 */
#include "TGlobalStatus.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

void ProcessPendingEvents()
{
    // Without an application object there is no event loop to run, so the update goes straight on.
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

} // namespace

TGlobalStatus::TMirror::~TMirror()
{
    if (m_joined)
        m_joined->Leave(this);
}

TGlobalStatus::~TGlobalStatus()
{
    // Panels may outlive the display at program end; they must not leave a display that is gone.
    for (TMirror *mirror : std::as_const(m_mirrors))
        mirror->m_joined = nullptr;
}

void TGlobalStatus::Join(TMirror *mirror)
{
    if (!mirror || mirror->m_joined == this)
        return;
    // A mirror belongs to at most one display, so joining another first takes it off the old one's
    // list.
    if (mirror->m_joined)
        mirror->m_joined->Leave(mirror);
    mirror->m_joined = this;
    m_mirrors.append(mirror);
}

void TGlobalStatus::Leave(TMirror *mirror)
{
    if (!mirror || mirror->m_joined != this)
        return;
    // With the link cleared, the mirror's destructor makes no second Leave call.
    mirror->m_joined = nullptr;
    m_mirrors.removeOne(mirror);
}

void TGlobalStatus::SetStatus(const QString &text)
{
    ProcessPendingEvents();
    if (m_window)
        m_window->SetStatusText(text);
    for (TMirror *mirror : std::as_const(m_mirrors)) {
        // A panel whose window is hidden keeps its old text.
        if (mirror->Mirrors())
            mirror->ShowStatusText(text);
    }
    if (m_window) {
        if (!text.isEmpty()) {
            if (!m_window->IsShown())
                m_window->ShowWindow();
        } else if (m_window->IsShown()) {
            m_window->HideProgress();
            m_window->HideWindow();
        }
    }
    ProcessPendingEvents();
}

void TGlobalStatus::SetProgress(int value)
{
    if (m_window) {
        if (value == -1) {
            m_window->HideProgress();
            m_window->HideWindow();
        } else if (value == -2) {
            m_window->HideProgress();
        } else {
            if (!m_window->IsShown())
                m_window->ShowWindow();
            if (!m_window->ProgressShown())
                m_window->ShowProgress();
            // Out-of-range values are clamped: 150 shows 100, -5 shows 0.
            m_window->SetProgressValue(std::clamp(value, 0, 100));
        }
    }
    ProcessPendingEvents();
}

int TGlobalStatus::PercentOf(qint64 i, qint64 n)
{
    if (n == 0)
        n = 1;
    // Kept off -1 and -2, which would close the window instead of showing progress.
    return int(std::clamp<qint64>(i * 100 / n, 0, 100));
}

void TGlobalStatus::ShowSqlProgress(const QString &text)
{
    // With no sink set, the text is dropped.
    if (m_sqlProgress)
        m_sqlProgress(text);
}

TGlobalStatus::TTextSink TGlobalStatus::SqlProgress()
{
    // The callback captures this, so it may only be called while the display exists.
    return [this](const QString &text) { ShowSqlProgress(text); };
}
