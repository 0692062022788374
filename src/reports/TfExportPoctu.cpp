#include "reports/TfExportPoctu.h"

#include "base/TCanteenClock.h"
#include "base/ProgramLocale.h"
#include "base/TDialogs.h"
#include "base/TGlobalStatus.h"
#include "data/TBackgroundWork.h"
#include "reports/TMealCountExport.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextCharFormat>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TfExportPoctu::TfExportPoctu(QString mainSetFile, TGlobalStatus *status, QWidget *parent)
    : QDialog(parent), m_mainSetFile(std::move(mainSetFile)), m_status(status)
{
    setWindowTitle(u"Export počtů jídel"_s);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(u"Výběr dne :"_s, this));
    m_calendar = new QCalendarWidget(this);
    m_calendar->setLocale(ProgramLocale());
    m_calendar->setGridVisible(true);
    layout->addWidget(m_calendar);
    auto *buttons = new QHBoxLayout;
    auto *run = new QPushButton(u"Provést"_s, this);
    auto *close = new QPushButton(u"Zavřít"_s, this);
    buttons->addStretch();
    buttons->addWidget(run);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(m_calendar, &QCalendarWidget::clicked, this, &TfExportPoctu::Picked);
    connect(run, &QPushButton::clicked, this, &TfExportPoctu::Run);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    const QDate today = TCanteenClock::Today();
    SetRange(today, today);
}

void TfExportPoctu::SetRange(const QDate &first, const QDate &last)
{
    m_anchor = first;
    m_first = std::min(first, last);
    m_last = std::max(first, last);
    m_calendar->setSelectedDate(last);
    Mark();
}

void TfExportPoctu::Picked(const QDate &date)
{
    // Shift+click stretches the range from the last plain click.
    if (QApplication::keyboardModifiers() & Qt::ShiftModifier) {
        const QDate anchor = m_anchor;
        SetRange(anchor, date);
        m_anchor = anchor;
    } else {
        SetRange(date, date);
    }
}

void TfExportPoctu::Mark()
{
    m_calendar->setDateTextFormat(QDate(), QTextCharFormat());
    QTextCharFormat marked;
    marked.setBackground(palette().highlight());
    marked.setForeground(palette().highlightedText());
    for (QDate d = m_first; d.isValid() && d <= m_last; d = d.addDays(1))
        m_calendar->setDateTextFormat(d, marked);
}

void TfExportPoctu::Run()
{
    const std::optional<bool> existing = TMealCountExport::HasCounts(m_first, m_last);
    if (!existing)
        return;
    if (*existing && !AskRepeatQuestion(u"Počty v tomto období byly již vytvořeny. Vytvořit znovu ?"_s))
        return;
    TGlobalStatus *status = m_status;
    if (status)
        status->SetStatus(u"Export počtů do skladu..."_s);
    // The export of a long range takes a while: it runs on a worker with its own connection
    // while this window stays painted and the status counts the seconds.
    setEnabled(false);
    QString error;
    const QString mainSetFile = m_mainSetFile;
    const QDate first = m_first;
    const QDate last = m_last;
    TBackgroundWork::Run([&] { error = TMealCountExport::Export(mainSetFile, first, last); },
                         [status](int seconds) {
                             if (status)
                                 status->SetStatus(u"Export počtů do skladu... %1 s"_s.arg(seconds));
                         });
    setEnabled(true);
    if (m_status)
        m_status->ClearStatus();
    if (!error.isEmpty())
        ShowError(error);
    else
        ShowInfo(TMealCountExport::DoneText(m_first, m_last));
}

#include "moc_TfExportPoctu.cpp"
