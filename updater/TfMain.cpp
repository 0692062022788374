/*
 * The updater's window: a borderless black window with a self-drawn animation of a sheet flying
 * between two folders above a status label and a progress bar. Showing the window schedules Start
 * once, a second later. Start runs TNeuvoInstall on a QThread, and the install's stage and
 * progress callbacks are posted back to the window's thread as queued calls, because widgets may
 * only be changed there. When Run returns, the result is stored and Finished is emitted on the
 * window's thread. The destructor waits for the thread before deleting it.
 */
#include "TfMain.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// Sheets flying from one folder to the other while the updater works; the updater's own drawing,
// so that it needs nothing of the desktop.
class TCopyAnimation : public QWidget
{
public:
    explicit TCopyAnimation(QWidget *parent)
        : QWidget(parent)
    {
        setFixedSize(420, 64);
        auto *timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this] {
            // The frame runs 0 to 39, one every 50 ms, so one flight of the sheet takes two
            // seconds before it starts over.
            m_frame = (m_frame + 1) % 40;
            update();
        });
        timer->start(50);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(rect(), QColor(0xf0, 0xf0, 0xf0));
        // The lowered bevel of the panel.
        painter.setPen(QColor(0x80, 0x80, 0x80));
        painter.drawLine(0, 0, width() - 1, 0);
        painter.drawLine(0, 0, 0, height() - 1);
        painter.setPen(Qt::white);
        painter.drawLine(1, height() - 1, width() - 1, height() - 1);
        painter.drawLine(width() - 1, 1, width() - 1, height() - 1);
        const auto folder = [&](int x) {
            painter.setPen(QColor(0x9a, 0x7b, 0x1c));
            painter.setBrush(QColor(0xf2, 0xc9, 0x4c));
            // The folder's body, then its tab sitting on top of the body's upper left edge.
            painter.drawRoundedRect(QRectF(x, 24, 44, 30), 3, 3);
            painter.drawRoundedRect(QRectF(x, 19, 18, 8), 2, 2);
        };
        folder(40);
        folder(336);
        // The sheet follows an arc from the left folder to the right one.
        const double t = m_frame / 39.0;
        // x runs from 62 to 358, the centres of the two 44-pixel folders placed at 40 and 336.
        const double x = 62 + t * (358 - 62);
        // A parabola through the folder height: y is 30 at t = 0 and t = 1 and 30 - 22 = 8 at t =
        // 0.5, so the sheet rises 22 pixels mid-flight.
        const double y = 30 - 22 * 4 * t * (1 - t);
        painter.setPen(QColor(0x40, 0x40, 0x40));
        painter.setBrush(Qt::white);
        painter.drawRect(QRectF(x - 9, y - 11, 18, 22));
        for (int line = 0; line < 4; ++line)
            painter.drawLine(QPointF(x - 5, y - 6 + line * 4), QPointF(x + 5, y - 6 + line * 4));
    }

private:
    int m_frame = 0;
};

TfMain::TfMain(TNeuvoInstall::TOptions options, QWidget *parent)
    : QWidget(parent, Qt::FramelessWindowHint)
    , m_options(std::move(options))
{
    setObjectName(u"fMain"_s);
    setWindowTitle(u"Neuvo"_s);
    setFixedSize(425, 91);
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);

    m_animation = new TCopyAnimation(this);
    m_status = new QLabel(u"..."_s, this);
    m_status->setObjectName(u"stStatus"_s);
    // With the label fixed at 123 pixels, the progress bar's stretch factor of 1 gives it the rest
    // of the row.
    m_status->setFixedWidth(123);
    m_status->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_status->setAutoFillBackground(true);
    QPalette light = m_status->palette();
    light.setColor(QPalette::Window, QColor(0xf0, 0xf0, 0xf0));
    light.setColor(QPalette::WindowText, Qt::black);
    m_status->setPalette(light);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(u"pbProgress"_s);
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(0);
    bar->addWidget(m_status);
    bar->addWidget(m_progress, 1);
    auto *layout = new QVBoxLayout(this);
    // The 3 + 2 side margins around the 420-pixel animation make up the window's fixed width of
    // 425.
    layout->setContentsMargins(3, 3, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(m_animation);
    layout->addLayout(bar);
    m_progress->setFixedHeight(22);
    m_status->setFixedHeight(22);

    // Without a primary screen, the window keeps its default position.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TfMain::~TfMain()
{
    // The worker's lambda captures this, so it must end before the window's members go away.
    if (m_worker) {
        m_worker->wait();
        delete m_worker;
    }
}

QString TfMain::StatusText() const
{
    return m_status->text();
}

void TfMain::SetStatus(const QString &text)
{
    m_status->setText(text);
}

void TfMain::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A window shown again after being hidden must not start a second installation.
    if (!m_started) {
        m_started = true;
        QTimer::singleShot(1000, this, &TfMain::Start);
    }
}

void TfMain::Start()
{
    // The installation blocks while it waits and unpacks: on its own thread, the window painted.
    m_worker = QThread::create([this] {
        TNeuvoInstall install(m_options);
        install.SetOnStage([this](TNeuvoInstall::TStage stage) {
            // Only Waiting and Extracting have their own text; any other stage shows the program
            // being started.
            const QString text
                = stage == TNeuvoInstall::TStage::Waiting      ? u"Ukončení programu ..."_s
                  : stage == TNeuvoInstall::TStage::Extracting ? u"Rozbalení archivu ..."_s
                                                               : u"Spuštění programu ..."_s;
            // The queued call runs SetStatus on the window's thread, not on the worker.
            QMetaObject::invokeMethod(
                this, [this, text] { SetStatus(text); }, Qt::QueuedConnection);
        });
        install.SetOnProgress([this](int percent) {
            QMetaObject::invokeMethod(
                this, [this, percent] { m_progress->setValue(percent); }, Qt::QueuedConnection);
        });
        const bool installed = install.Run();
        // m_installed is set just before Finished, so a handler of Finished that reads Installed()
        // sees the result.
        QMetaObject::invokeMethod(
            this,
            [this, installed] {
                m_installed = installed;
                emit Finished();
            },
            Qt::QueuedConnection);
    });
    m_worker->start();
}

void ShowEmptyParameterBox()
{
    QMessageBox box(QMessageBox::Information, u"Informace"_s, u"Prázdný parametr !!!"_s);
    box.addButton(u"Ok"_s, QMessageBox::AcceptRole);
    box.exec();
}
