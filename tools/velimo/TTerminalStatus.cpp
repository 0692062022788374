/*
 * Shows the status text and a percentage bar on one line of the error output, redrawing it in
 * place. It draws only when the output is a terminal; otherwise the setters just keep the state.
 * EndLine finishes an open line with a newline when the window is hidden and at destruction, so
 * later output starts on a fresh line.
 */
#include "TTerminalStatus.h"

#include <QTextStream>

namespace {

constexpr int BarWidth = 30;

} // namespace

TTerminalStatus::TTerminalStatus(bool terminal)
    : m_terminal(terminal)
{
}

TTerminalStatus::~TTerminalStatus()
{
    EndLine();
}

QString TTerminalStatus::Line(const QString &text, int percent, bool withBar)
{
    if (!withBar || percent < 0)
        return text;
    // With 50 percent, 15 of the 30 places are '#' and 15 are '.'.
    const int filled = percent * BarWidth / 100;
    return QStringLiteral("%1 [%2%3] %4 %")
        .arg(text, QString(filled, QLatin1Char('#')), QString(BarWidth - filled, QLatin1Char('.')))
        .arg(percent, 3);
}

void TTerminalStatus::SetStatusText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    if (!text.isEmpty() && m_terminal)
        Draw();
}

void TTerminalStatus::HideWindow()
{
    m_shown = false;
    EndLine();
    m_text.clear();
}

void TTerminalStatus::HideProgress()
{
    m_progressShown = false;
    m_percent = -1;
    if (m_terminal)
        Draw();
}

void TTerminalStatus::SetProgressValue(int value)
{
    if (value == m_percent)
        return;
    m_percent = value;
    if (m_terminal)
        Draw();
}

void TTerminalStatus::Draw()
{
    // With neither text nor percent there is nothing to draw, and no empty line is opened.
    if (m_text.isEmpty() && m_percent < 0)
        return;
    // "\r" and clear to the end of the line: the bar redraws in place.
    QTextStream(stderr) << "\r\x1b[K" << Line(m_text, m_percent, m_progressShown) << Qt::flush;
    m_lineOpen = true;
}

void TTerminalStatus::EndLine()
{
    if (m_lineOpen)
        QTextStream(stderr) << "\n" << Qt::flush;
    m_lineOpen = false;
}
