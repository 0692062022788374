/*
 * Shows SQL progress texts in a small, borderless, always-on-top tool window that does not take
 * focus when shown. The constructor registers ShowText as the progress sink of the given
 * TGlobalStatus, and the destructor clears that sink so the status no longer reaches this window.
 * ShowText turns each text into a percentage for paintEvent's bar and closes the window when given
 * an empty text.
 */
#include "TfSQLProgress.h"

#include "SqlProgressText.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

TfSQLProgress::TfSQLProgress(TGlobalStatus *status, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_status(status)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(302, 26);
    // With no status the window only shows what ShowText is called with directly.
    if (m_status)
        m_status->SetSqlProgressSink([this](const QString &text) { ShowText(text); });
}

TfSQLProgress::~TfSQLProgress()
{
    if (m_status)
        m_status->SetSqlProgressSink({});
}

void TfSQLProgress::ShowText(const QString &text)
{
    if (text.isEmpty()) {
        m_text.clear();
        m_percent = -1;
        close();
        return;
    }
    m_text = text;
    const std::optional<TMultiCommStep> step = ParseMultiComm(text);
    m_percent = step ? MultiCommPercent(*step) : -1;
    update();
    // Processing events here lets the repaint and showing happen while the caller's SQL run keeps
    // the event loop busy.
    QCoreApplication::processEvents();
    // The window is centred only when it first appears; later texts leave it where it is.
    if (!isVisible()) {
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
        show();
    }
}

void TfSQLProgress::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect panel = rect();
    painter.fillRect(panel, QColor(255, 255, 128));
    // -1 and 0 draw no bar. For example, the 302-wide panel has an inner width of 300, so 30%
    // fills 90 pixels.
    if (m_percent > 0) {
        QRect done = panel.adjusted(1, 1, -1, -1);
        done.setWidth(done.width() * m_percent / 100);
        painter.fillRect(done, QColor(240, 220, 80));
    }
    painter.setPen(Qt::gray);
    painter.drawRect(panel.adjusted(0, 0, -1, -1));
    painter.setPen(Qt::black);
    painter.drawText(panel, Qt::AlignCenter, m_text);
}
