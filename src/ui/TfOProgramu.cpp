/*
 * Shows the about dialog, which has two framed groups. The first holds the program title and
 * version, both read again each time the dialog is shown. The second holds a clock label that a
 * one-second timer refreshes only while the dialog is visible. showEvent fills the labels, sets
 * the clock at once and starts the timer, and hideEvent stops it.
 */
#include "TfOProgramu.h"

#include "base/TCanteenClock.h"
#include "base/TProgram.h"
#include "base/TVersionInfo.h"

#include <QApplication>
#include <QDateTime>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TfOProgramu::TfOProgramu(QWidget *parent)
    : QDialog(parent)
    , m_timer(new QTimer(this))
{
    setWindowTitle(u"Velimo - modul stravné"_s);
    auto *versionBox = new QGroupBox(u" Verze programu "_s, this);
    auto *versionLayout = new QVBoxLayout(versionBox);
    m_title = new QLabel(versionBox);
    m_version = new QLabel(versionBox);
    versionLayout->addWidget(m_title);
    versionLayout->addWidget(m_version);
    auto *infoBox = new QGroupBox(u" Informace "_s, this);
    auto *infoLayout = new QVBoxLayout(infoBox);
    m_clock = new QLabel(infoBox);
    infoLayout->addWidget(m_clock);
    auto *close = new QPushButton(u"Zavřít"_s, this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(versionBox);
    layout->addWidget(infoBox);
    layout->addWidget(close, 0, Qt::AlignRight);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // Tick is connected once here, and the show and hide handlers decide when the timer runs.
    connect(m_timer, &QTimer::timeout, this, &TfOProgramu::Tick);
}

void TfOProgramu::showEvent(QShowEvent *event)
{
    // The main window's title: the program's name, version and the seat's caption.
    m_title->setText(TProgram::WindowTitle(QCoreApplication::arguments(), TProgram::ServiceMode()));
    m_version->setText(TVersionInfo::OfProgram().Text());
    // Tick runs before the timer starts so the clock is filled straight away rather than a second
    // after the dialog appears.
    Tick();
    m_timer->start(1000);
    QDialog::showEvent(event);
}

void TfOProgramu::hideEvent(QHideEvent *event)
{
    // A hidden dialog keeps no timer running, so reopening it starts again from a fresh Tick.
    m_timer->stop();
    QDialog::hideEvent(event);
}

void TfOProgramu::Tick()
{
    // The time comes from TCanteenClock::Now; day and month have no leading zeros, while hours,
    // minutes and seconds do.
    m_clock->setText(TCanteenClock::Now().toString(u"d.M.yyyy hh:mm:ss"));
}
