/*
 * Shows a small always-on-top tool window with a status text, an optional progress bar and an
 * analogue clock, and hands itself to a TGlobalStatus, which drives it through the overridden
 * TWindow methods. The clock face is painted once into a pixmap at construction. While the window
 * is shown, a one-second timer recomputes the hand positions from TCanteenClock::Time() and asks
 * the clock box to repaint. The event filter catches that box's paint events and draws the face
 * and hands through PaintClock.
 */
#include "TFormStatus.h"

#include "base/TCanteenClock.h"
#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>

#include <cmath>
#include <numbers>

using namespace Qt::StringLiterals;

TFormStatus::TFormStatus(TGlobalStatus *status, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_status(status)
    , m_face(ClockFace())
{
    setWindowTitle(u"Čekejte, prosím..."_s);
    // The operator keeps typing in the window that started the operation.
    setAttribute(Qt::WA_ShowWithoutActivating);
    // The size is the left frame's 134 plus the right frame's 338 wide, and 134 high; the fixed
    // geometries below rely on it.
    setFixedSize(472, 134);

    auto *left = new QFrame(this);
    left->setFrameShape(QFrame::Panel);
    left->setFrameShadow(QFrame::Raised);
    left->setGeometry(0, 0, 134, 134);
    m_clockBox = new QWidget(left);
    m_clockBox->setGeometry(4, 4, 126, 126);
    // The box's paint events come to eventFilter, so the clock is drawn without a QWidget subclass
    // of its own.
    m_clockBox->installEventFilter(this);

    auto *right = new QFrame(this);
    right->setFrameShape(QFrame::Panel);
    right->setFrameShadow(QFrame::Raised);
    right->setGeometry(134, 0, 338, 134);
    // Taller than one line so that a long text wraps instead of being cut.
    m_label = new QLabel(u"LabelStatus"_s, right);
    m_label->setGeometry(11, 8, 316, 88);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setWordWrap(true);

    m_progressPanel = new QFrame(right);
    m_progressPanel->setGeometry(2, 98, 334, 34);
    m_progress = new QProgressBar(m_progressPanel);
    m_progress->setGeometry(9, 7, 316, 20);
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    // The bar stays hidden until ShowProgress, and ProgressShown reads this same hidden flag.
    m_progressPanel->hide();

    // The clock runs on the user-interface thread: a timer tick only reads the time and repaints,
    // so no worker thread is needed to keep it moving while the window is shown.
    m_clock.setInterval(1000);
    connect(&m_clock, &QTimer::timeout, this, &TFormStatus::Tick);

    if (m_status)
        m_status->AttachWindow(this);
}

TFormStatus::~TFormStatus()
{
    // The form detaches only while it is still the attached window, so destroying one form does
    // not unhook another that attached later.
    if (m_status && m_status->Window() == this)
        m_status->AttachWindow(nullptr);
}

void TFormStatus::SetStatusText(const QString &text)
{
    m_label->setText(text);
}

bool TFormStatus::IsShown() const
{
    return isVisible();
}

void TFormStatus::ShowWindow()
{
    // The window is centred on the primary screen's free area. For example, a 1920×1040 area has
    // its centre at (959, 519), and this window's rect centre is (235, 66), so it moves to (724,
    // 453).
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    show();
}

void TFormStatus::HideWindow()
{
    hide();
}

bool TFormStatus::ProgressShown() const
{
    // isHidden reads the panel's own flag, so the answer holds even while the whole window is
    // hidden.
    return !m_progressPanel->isHidden();
}

void TFormStatus::ShowProgress()
{
    m_progressPanel->show();
}

void TFormStatus::HideProgress()
{
    m_progressPanel->hide();
}

void TFormStatus::SetProgressValue(int value)
{
    m_progress->setValue(value);
}

QString TFormStatus::StatusText() const
{
    return m_label->text();
}

int TFormStatus::ProgressValue() const
{
    return m_progress->value();
}

bool TFormStatus::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_clockBox && event->type() == QEvent::Paint) {
        PaintClock();
        // Returning true stops the box's own painting from running after the clock.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TFormStatus::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The first tick runs before the timer starts, so the hands are right at once and not a second
    // late.
    Tick();
    m_clock.start();
}

void TFormStatus::hideEvent(QHideEvent *event)
{
    m_clock.stop();
    QWidget::hideEvent(event);
}

void TFormStatus::Tick()
{
    m_hands = ClockHands(TCanteenClock::Time());
    m_clockBox->update();
}

void TFormStatus::PaintClock()
{
    QPainter painter(m_clockBox);
    painter.drawPixmap(0, 0, m_face);
    // The hands are drawn hour, minute, second, so the thin red second hand lies on top of the
    // other two.
    const struct
    {
        QPoint end;
        QColor colour;
        int width;
    } hands[] = {{m_hands.hour, QColor(0, 128, 0), 3},
                 {m_hands.minute, Qt::black, 2},
                 {m_hands.second, Qt::red, 1}};
    for (const auto &hand : hands) {
        painter.setPen(QPen(hand.colour, hand.width));
        painter.drawLine(ClockHub, hand.end);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::red);
    // The hub dot is drawn last, over the roots of the hands.
    painter.drawEllipse(ClockHubDot);
}

QPixmap TFormStatus::ClockFace()
{
    // Drawn once instead of shipped as a picture; the hands are drawn over it every second.
    QPixmap face(128, 128);
    face.fill(Qt::transparent);
    QPainter painter(&face);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(62.5, 63.5);
    painter.setPen(QPen(Qt::darkGray, 2));
    painter.setBrush(Qt::white);
    painter.drawEllipse(centre, 58, 58);
    for (int hour = 0; hour < 12; ++hour) {
        // Each hour is 30 degrees. Hour 3 gives 90°, so the direction is (1, 0), pointing right;
        // the y part is negated because screen y grows downward.
        const double radians = hour * 30 * std::numbers::pi / 180.0;
        const QPointF direction(std::sin(radians), -std::cos(radians));
        const bool quarter = hour % 3 == 0;
        painter.setPen(QPen(Qt::black, quarter ? 3 : 1));
        // The marks at 0, 3, 6 and 9 run from radius 48 to 55 with a 3-pixel pen, and the others
        // run from 51 to 55 with a 1-pixel pen.
        painter.drawLine(centre + direction * (quarter ? 48 : 51), centre + direction * 55);
    }
    return face;
}
