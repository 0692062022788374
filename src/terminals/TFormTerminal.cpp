/*
 * Drives the terminal dialog: two week pickers, send and download buttons, a clock group and a
 * checkable service group whose block buttons act on all terminals. Each command asks first, then
 * runs inside RunExchange, which turns the controls off, shows the seconds elapsed and puts the
 * controls back. Afterwards Refresh asks the terminal layer where the data are, which decides
 * whether only sending or only downloading is offered. m_running and m_dataInTerminal together set
 * every control's enabled state, and reject and closeEvent refuse to close while m_running is set.
 */
#include "terminals/TFormTerminal.h"

#include "base/TCanteenClock.h"
#include "base/TDialogs.h"
#include "terminals/TAktualizaceStrav.h"

#include <QCloseEvent>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Both pickers share this setup, so they show and accept dates in the same dd.MM.yyyy form that
// WeeksQuestion prints.
QDateEdit *WeekPicker(QWidget *parent)
{
    auto *picker = new QDateEdit(parent);
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(u"dd.MM.yyyy"_s);
    return picker;
}

} // namespace

TFormTerminal::TFormTerminal(TAktualizaceStrav &terminals, QWidget *parent)
    : QDialog(parent)
    , m_terminals(terminals)
{
    setWindowTitle(u"Posílání dat"_s);
    setObjectName(u"FormTerminal"_s);

    auto *weeks = new QFormLayout;
    m_week1 = WeekPicker(this);
    m_week2 = WeekPicker(this);
    weeks->addRow(u"Pondělí prvního týdne :"_s, m_week1);
    weeks->addRow(u"Pondělí druhého týdne :"_s, m_week2);

    m_send = new QPushButton(u"Do terminálu"_s, this);
    m_download = new QPushButton(u"Do počítače"_s, this);
    auto *transfer = new QHBoxLayout;
    transfer->addWidget(m_send);
    transfer->addWidget(m_download);

    auto *clock = new QGroupBox(u"Datum a čas v terminálu"_s, this);
    m_time = new QLabel(clock);
    m_time->setMinimumWidth(260);
    m_readTime = new QPushButton(u"Přečíst z terminálu"_s, clock);
    m_setTime = new QPushButton(u"Nastavit podle PC"_s, clock);
    auto *clockButtons = new QHBoxLayout;
    clockButtons->addWidget(m_readTime);
    clockButtons->addWidget(m_setTime);
    auto *clockLayout = new QVBoxLayout(clock);
    clockLayout->addWidget(m_time);
    clockLayout->addLayout(clockButtons);

    // The group's own check box lets the blocking buttons be used.
    m_service = new QGroupBox(u" Blokování terminálu - servis"_s, this);
    m_service->setCheckable(true);
    m_service->setChecked(false);
    QGroupBox *service = m_service;
    m_block = new QPushButton(u"Zablokovat"_s, service);
    m_unblock = new QPushButton(u"Odblokovat"_s, service);
    // The buttons start off to match the unchecked group; from then on only the toggled handler
    // below switches them.
    m_block->setEnabled(false);
    m_unblock->setEnabled(false);
    auto *serviceLayout = new QHBoxLayout(service);
    serviceLayout->addWidget(m_block);
    serviceLayout->addWidget(m_unblock);

    m_close = new QPushButton(u"Zavřít okno"_s, this);
    m_elapsed = new QLabel(this);
    auto *closeRow = new QHBoxLayout;
    closeRow->addWidget(m_elapsed);
    closeRow->addStretch();
    closeRow->addWidget(m_close);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(weeks);
    layout->addLayout(transfer);
    layout->addWidget(clock);
    layout->addWidget(service);
    layout->addLayout(closeRow);
    setMinimumWidth(380);

    connect(m_week1, &QDateEdit::dateChanged, this, &TFormTerminal::FirstWeekChanged);
    connect(m_week2, &QDateEdit::dateChanged, this, &TFormTerminal::SecondWeekChanged);
    connect(m_send, &QPushButton::clicked, this, &TFormTerminal::SendToTerminal);
    connect(m_download, &QPushButton::clicked, this, &TFormTerminal::DownloadToPc);
    connect(m_readTime, &QPushButton::clicked, this, &TFormTerminal::ReadTerminalTime);
    connect(m_setTime, &QPushButton::clicked, this, &TFormTerminal::SetTerminalTimeFromPc);
    connect(m_service, &QGroupBox::toggled, this, [this](bool on) {
        m_block->setEnabled(on);
        m_unblock->setEnabled(on);
    });
    connect(m_block, &QPushButton::clicked, this, [this] { Block(true); });
    connect(m_unblock, &QPushButton::clicked, this, [this] { Block(false); });
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);
    // Ticks update the elapsed label once a second; e.g. after 2500 ms it shows 2 s, because the
    // division truncates.
    m_tick.setInterval(1000);
    m_tick.setTimerType(Qt::PreciseTimer);
    connect(&m_tick, &QTimer::timeout, this, [this] {
        m_elapsed->setText(u"Probíhá výměna dat: %1 s"_s.arg(m_clock.elapsed() / 1000));
    });

    // The focus order follows the form from top to bottom, so keyboard users meet the weeks before
    // the transfer buttons.
    setTabOrder(m_week1, m_week2);
    setTabOrder(m_week2, m_send);
    setTabOrder(m_send, m_download);
    setTabOrder(m_download, m_readTime);
    setTabOrder(m_readTime, m_setTime);
    setTabOrder(m_setTime, m_service);
    setTabOrder(m_service, m_block);
    setTabOrder(m_block, m_unblock);
    setTabOrder(m_unblock, m_close);

    // Before anything is known about the terminals the window shows the PC case: this week and the
    // next, with only sending enabled.
    Refresh(false);
}

void TFormTerminal::FirstWeekChanged(const QDate &day)
{
    // The blockers keep the two setDate calls from re-entering this handler and SecondWeekChanged.
    const QSignalBlocker first(m_week1);
    const QSignalBlocker second(m_week2);
    const QDate monday = TAktualizaceStrav::Monday(day);
    m_week1->setDate(monday);
    // The second week always follows the first by seven days, whatever the operator had there.
    m_week2->setDate(monday.addDays(7));
}

void TFormTerminal::SecondWeekChanged(const QDate &day)
{
    // Only the second picker is snapped; a second week that is no later than the first is caught
    // when sending.
    const QSignalBlocker second(m_week2);
    m_week2->setDate(TAktualizaceStrav::Monday(day));
}

void TFormTerminal::Refresh()
{
    Refresh(m_terminals.DataInTerminal());
}

void TFormTerminal::Refresh(bool dataInTerminal)
{
    m_dataInTerminal = dataInTerminal;
    QDate week1;
    QDate week2;
    // With data held by the PC, the pickers reset to the Monday of today's week and the one after;
    // with data in the terminals, the weeks come from HeldWeeks, and when that fails the pickers
    // keep their current dates.
    if (!dataInTerminal) {
        week1 = TAktualizaceStrav::Monday(TCanteenClock::Today());
        week2 = week1.addDays(7);
    } else if (!m_terminals.HeldWeeks(week1, week2)) {
        week1 = m_week1->date();
        week2 = m_week2->date();
    }
    {
        const QSignalBlocker first(m_week1);
        const QSignalBlocker second(m_week2);
        m_week1->setDate(week1);
        m_week2->setDate(week2);
    }
    // Reapplies the enabled states for the new m_dataInTerminal while leaving m_running as it was.
    SetRunning(m_running);
}

void TFormTerminal::SetRunning(bool running)
{
    m_running = running;
    // Exactly one of send and download is enabled when idle: download when the terminals hold the
    // data, send when the PC does.
    m_download->setEnabled(!running && m_dataInTerminal);
    m_send->setEnabled(!running && !m_dataInTerminal);
    m_week1->setEnabled(!running && !m_dataInTerminal);
    m_week2->setEnabled(!running && !m_dataInTerminal);
    m_readTime->setEnabled(!running);
    m_setTime->setEnabled(!running);
    m_service->setEnabled(!running);
    m_close->setEnabled(!running);
}

// The exchange runs synchronously on this thread; the tick timer's updates only arrive while the
// exchange spins an event loop of its own.
void TFormTerminal::RunExchange(const std::function<void()> &exchange)
{
    SetRunning(true);
    m_clock.start();
    m_elapsed->setText(u"Probíhá výměna dat: 0 s"_s);
    m_tick.start();
    // The exchange must not throw: the controls are switched back on only after it returns.
    exchange();
    m_tick.stop();
    m_elapsed->clear();
    SetRunning(false);
}

void TFormTerminal::reject()
{
    // Esc and the close paths do nothing during an exchange, so the dialog cannot be dismissed
    // while a command waits.
    if (!m_running)
        QDialog::reject();
}

void TFormTerminal::closeEvent(QCloseEvent *event)
{
    if (m_running)
        event->ignore();
    else
        QDialog::closeEvent(event);
}

QString TFormTerminal::WeeksQuestion(const QString &first) const
{
    // The confirmation text gets the two picker dates appended, each on its own CRLF-separated
    // line.
    return first
           + u"\r\n\r\n1. týden : %1\r\n2. týden : %2\r\n"_s.arg(
               m_week1->date().toString(u"dd.MM.yyyy"_s),
               m_week2->date().toString(u"dd.MM.yyyy"_s));
}

void TFormTerminal::SendToTerminal()
{
    // Each command returns early when an exchange is already running, since the commands can also
    // be called directly, not only from disabled buttons.
    if (m_running)
        return;
    // A second week before the first would send weeks the record lines cannot tell apart.
    if (m_week2->date() <= m_week1->date()) {
        ShowWarning(u"Pondělí druhého týdne musí být až po pondělí prvního týdne."_s);
        return;
    }
    if (!ConfirmYesNo(WeeksQuestion(u"Skutečně poslat data do terminálu ?"_s)))
        return;
    bool sent = false;
    RunExchange([&] { sent = m_terminals.Transfer(m_week1->date(), m_week2->date()); });
    // Refresh runs whatever the result, so the pickers and buttons follow where the data actually
    // are now.
    Refresh();
    // A failure has been told by the layer with its outcome.
    if (sent && !m_terminals.Outcome().isEmpty()) {
        QString text = m_terminals.Outcome();
        // The count of orders the terminals cannot carry whole is appended only when it is
        // positive.
        if (const int uncarried = m_terminals.UncarriedCount(); uncarried > 0)
            text += u"\r\n\r\nObjednávky strávníků, které terminály nepřenesou celé (více kusů "
                    "nebo více chodů jednoho symbolu v jednom dni): %1. Terminály je mají jako "
                    "jeden kus jednoho chodu; seznam je v protokolu komunikace."_s.arg(uncarried);
        ShowInfo(text);
    }
}

void TFormTerminal::DownloadToPc()
{
    if (m_running)
        return;
    if (!ConfirmYesNo(WeeksQuestion(u"Skutečně stáhnout data z terminálu ?"_s)))
        return;
    bool downloaded = false;
    RunExchange([&] { downloaded = m_terminals.Download(); });
    Refresh();
    if (downloaded && !m_terminals.Outcome().isEmpty())
        ShowInfo(m_terminals.Outcome());
}

void TFormTerminal::ReadTerminalTime()
{
    if (m_running)
        return;
    QDateTime moment;
    // moment stays an invalid QDateTime unless GetDateTime returns a valid one.
    RunExchange([&] { moment = m_terminals.GetDateTime(); });
    // An older reading shown now would pass for the terminals' clock.
    m_time->setText(moment.isValid() ? TAktualizaceStrav::TimeText(moment)
                                     : u"Čas v terminálu není známý"_s);
}

void TFormTerminal::SetTerminalTimeFromPc()
{
    if (m_running || !ConfirmYesNo(u"Skutečně nastavit datum a čas v terminálu podle PC ?"_s))
        return;
    RunExchange([&] { m_terminals.SetDateTime(TCanteenClock::Now()); });
    // Reading the clock back right away shows what the terminals actually took rather than the PC
    // time that was sent.
    ReadTerminalTime();
}

void TFormTerminal::Block(bool block)
{
    if (m_running)
        return;
    // The whole canteen stops ordering and dispensing, or starts again.
    if (!ConfirmYesNo(block ? u"Opravdu zablokovat všechny terminály ?"_s
                            : u"Opravdu odblokovat všechny terminály ?"_s,
                      TDefaultAnswer::No))
        return;
    // The default answer No makes a stray Enter keep the terminals as they are.
    RunExchange([&] { m_terminals.SetBlocking(block ? 1 : 0); });
}

#include "moc_TFormTerminal.cpp"
