/*
 * Draws the start-up splash, a fixed 181×198 frameless window centred on the primary screen.
 * paintEvent draws the gradient background and the name, and a yellow label on top lists recent
 * steps. AddStep keeps only the last MaxLines names and, while the window is visible, repaints and
 * pumps events so each step shows even though start-up keeps the event loop busy.
 */
#include "TfS.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>

using namespace Qt::StringLiterals;

TfS::TfS(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setFixedSize(181, 198);
    m_label = new QLabel(this);
    m_label->setGeometry(54, 60, 79, 112);
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont font = m_label->font();
    font.setPointSize(8);
    m_label->setFont(font);
    m_label->setStyleSheet(u"color: yellow; background: transparent;"_s);
    // With no primary screen the window stays wherever Qt places it.
    if (const QScreen *screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TfS::AddStep(const QString &name)
{
    if (name.isEmpty())
        return;
    m_lines.append(name);
    // The label holds 112 / (8 + 4) = 9 lines; the oldest goes when the ninth arrives.
    while (m_lines.size() > MaxLines)
        m_lines.removeFirst();
    m_label->setText(m_lines.join(u'\n'));
    if (isVisible()) {
        repaint();
        // Only non-input events are processed, so clicks and keys stay queued until start-up
        // returns to the event loop.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

void TfS::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    // The gradient runs top to bottom, from a lighter blue at the top to a darker blue at the
    // bottom.
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, QColor(0, 60, 120));
    gradient.setColorAt(1, QColor(0, 20, 50));
    painter.fillRect(rect(), gradient);
    painter.setPen(QColor(255, 220, 0));
    QFont font = painter.font();
    font.setPointSize(14);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRect(0, 12, width(), 40), Qt::AlignCenter, u"Velimo"_s);
}
