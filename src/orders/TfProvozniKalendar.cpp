/*
 * Shows one year of the canteen's operating calendar as a 12-by-31 grid coloured by the kind of
 * each day, with a list of the year's holidays and closures below it, and lets an operator holding
 * Right::OrderCalendar add and remove closures. ShowYear is the single refresh path: it loads
 * TCanteenCalendar for the year plus a month on either side, repaints the grid, refills
 * TCanteenCalendarModel and recomputes the buttons. Adding runs AskAndAdd, then TfPridatUzavreni,
 * then Add, which counts the standing orders through TDayClosing, asks what to do with them,
 * closes the days and logs. Removing asks first, then calls TCanteenCalendar::RemoveClosure and
 * logs. Both end in ShowYear.
 */
#include "TfProvozniKalendar.h"

#include "data/TFormat.h"
#include "orders/TDayClosing.h"

#include "TCanteenCalendarModel.h"
#include "TfPridatUzavreni.h"
#include "base/TDialogs.h"
#include "users/RightsCatalogue.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// One fill colour per kind of day. The first three also appear in the legend, and NoDayColor marks
// cells that have no date, such as 30 February.
const QColor HolidayColor(255, 170, 170);
const QColor ClosureColor(255, 205, 110);
const QColor WeekendColor(210, 210, 210);
const QColor NoDayColor(120, 120, 120);

// A colour swatch made of non-breaking spaces on a coloured background, followed by the text. The
// text is HTML-escaped, so characters such as & or < show literally.
QLabel *LegendItem(const QColor &color, const QString &text)
{
    auto *label = new QLabel(u"<span style=\"background-color:%1\">&nbsp;&nbsp;&nbsp;&nbsp;</span>"
                             "&nbsp;%2"_s.arg(color.name(), text.toHtmlEscaped()));
    return label;
}

} // namespace

TfProvozniKalendar::TfProvozniKalendar(TContext context, QWidget *parent)
    : QDialog(parent)
    , m_context(std::move(context))
{
    setWindowTitle(u"Provozní kalendář"_s);

    m_year = new QSpinBox(this);
    // Years outside 2000–2100 cannot be chosen; QSpinBox clamps any value set outside this range.
    m_year->setRange(2000, 2100);
    m_weekends = new QLabel(this);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(u"Rok :"_s, this));
    top->addWidget(m_year);
    top->addSpacing(16);
    top->addWidget(m_weekends, 1);

    // Months by days: one glance shows the school year's holidays.
    m_yearView = new QTableWidget(12, 31, this);
    m_yearView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_yearView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_yearView->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_yearView->horizontalHeader()->setMinimumSectionSize(10);
    m_yearView->horizontalHeader()->setDefaultSectionSize(24);
    m_yearView->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_yearView->verticalHeader()->setDefaultSectionSize(20);
    // Month names come from the Czech locale whatever the system locale is, in the standalone form
    // a row header needs.
    const QLocale czech(QLocale::Czech);
    QStringList months;
    for (int month = 1; month <= 12; ++month)
        months << czech.standaloneMonthName(month);
    m_yearView->setVerticalHeaderLabels(months);
    QStringList days;
    for (int day = 1; day <= 31; ++day)
        days << QString::number(day);
    m_yearView->setHorizontalHeaderLabels(days);
    m_yearView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_yearView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The whole year at once, never scrolled.
    const int frame = 2 * m_yearView->frameWidth();
    // Width is the vertical header plus 31 columns of 24 px plus both frame sides. Height is the
    // horizontal header plus 12 rows of 20 px plus the frames. This matches the Fixed section
    // sizes set above.
    m_yearView->setFixedSize(m_yearView->verticalHeader()->sizeHint().width() + 31 * 24 + frame,
                             m_yearView->horizontalHeader()->sizeHint().height() + 12 * 20 + frame);

    auto *legend = new QHBoxLayout;
    legend->addWidget(LegendItem(HolidayColor, u"Státní svátek"_s));
    legend->addSpacing(12);
    legend->addWidget(LegendItem(ClosureColor, u"Uzavřeno"_s));
    legend->addSpacing(12);
    legend->addWidget(LegendItem(WeekendColor, u"Sobota, neděle bez výdeje"_s));
    legend->addStretch();

    m_model = new TCanteenCalendarModel(this);
    m_list = new QTableView(this);
    m_list->setModel(m_model);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->verticalHeader()->hide();
    // Each row is the font height plus 8 px.
    m_list->verticalHeader()->setDefaultSectionSize(m_list->fontMetrics().height() + 8);
    m_list->horizontalHeader()->setStretchLastSection(true);

    m_add = new QPushButton(u"Přidat uzavření…"_s, this);
    m_remove = new QPushButton(u"Odebrat"_s, this);
    m_close = new QPushButton(u"Zavřít"_s, this);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_add);
    buttons->addWidget(m_remove);
    buttons->addStretch();
    buttons->addWidget(m_close);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_yearView);
    layout->addLayout(legend);
    layout->addWidget(new QLabel(u"Svátky a uzavření roku :"_s, this));
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);

    resize(sizeHint().width() + 24, 680);

    connect(m_year, &QSpinBox::valueChanged, this, &TfProvozniKalendar::ShowYear);
    connect(m_add, &QPushButton::clicked, this, [this] {
        // The grid's current cell proposes the day. With no current cell, or on a cell such as 31
        // April, DayOfCell returns an invalid date and the dialog starts on 1 January of the shown
        // year.
        const QDate selected = DayOfCell(m_yearView->currentRow(), m_yearView->currentColumn());
        AskAndAdd(selected.isValid() ? selected : QDate(Year(), 1, 1));
    });
    connect(m_remove, &QPushButton::clicked, this, &TfProvozniKalendar::RemoveSelected);
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);
    // Double-clicking adds only on a real date and only while Přidat is enabled, so an operator
    // without the right gets no dialog.
    connect(m_yearView, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) {
        const QDate day = DayOfCell(row, column);
        if (day.isValid() && m_add->isEnabled())
            AskAndAdd(day);
    });
    // The list selection decides whether Odebrat applies, so every selection change rechecks the
    // buttons.
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TfProvozniKalendar::UpdateActions);
}

void TfProvozniKalendar::Run(const QDate &today)
{
    {
        // Blocked so that setting the year does not fire valueChanged into ShowYear. ShowYear is
        // called once, explicitly, below; that call also covers the case where the box already
        // held this year and no signal would come.
        const QSignalBlocker blocker(m_year);
        m_year->setValue(today.year());
    }
    ShowYear(today.year());
    // Rows are months and columns are days, both zero-based: 15 March becomes row 2, column 14.
    m_yearView->setCurrentCell(today.month() - 1, today.day() - 1);
    exec();
}

int TfProvozniKalendar::Year() const
{
    return m_year->value();
}

QDate TfProvozniKalendar::DayOfCell(int row, int column) const
{
    // A row or column of -1, which currentRow and currentColumn return when no cell is current,
    // means no day. Otherwise the row and column are the month and day minus one.
    if (row < 0 || column < 0)
        return {};
    return QDate(Year(), row + 1, column + 1); // invalid for 30 February and the like
}

void TfProvozniKalendar::ShowYear(int year)
{
    // When called with a year other than the one shown, as Add may do, it only moves the spin box.
    // valueChanged then calls back here with matching values, so the loading below runs once.
    if (m_year->value() != year) {
        m_year->setValue(year); // shows the year through the signal
        return;
    }
    // A month on either side, so that a range across New Year is listed whole.
    m_calendar.Load(QDate(year - 1, 12, 1), QDate(year + 1, 1, 31));
    // The label reads WeekendService from the calendar just loaded, so it reflects the settings as
    // of this refresh.
    m_weekends->setText(m_calendar.WeekendService()
                            ? u"O sobotách a nedělích se vydává."_s
                            : u"O sobotách a nedělích se nevydává (Nastavení programu)."_s);
    FillYearView();
    // The list rows are built from the same loaded calendar as the grid. UpdateActions follows
    // because the rows just replaced may have changed what the selection points at.
    m_model->SetRows(TCanteenCalendarModel::Rows(m_calendar, year));
    m_list->resizeColumnsToContents();
    UpdateActions();
}

void TfProvozniKalendar::FillYearView()
{
    for (int row = 0; row < 12; ++row) {
        for (int column = 0; column < 31; ++column) {
            // A new item is made for every cell on each refresh. setItem gives it to the table,
            // which deletes the item that held the cell before.
            auto *item = new QTableWidgetItem;
            const QDate day = DayOfCell(row, column);
            if (!day.isValid()) {
                item->setBackground(NoDayColor);
                // Without flags the cell cannot be selected; DayOfCell returns an invalid day for
                // it in any case.
                item->setFlags(Qt::NoItemFlags);
                m_yearView->setItem(row, column, item);
                continue;
            }
            const QString reason = m_calendar.Reason(day);
            // Each kind of day gets its colour. The tooltip shows the Czech weekday and date as
            // "dddd d.M.yyyy", followed by " - " and the reason when the calendar gives one.
            switch (m_calendar.Kind(day)) {
            case TCanteenCalendar::TDayKind::Holiday:
                item->setBackground(HolidayColor);
                break;
            case TCanteenCalendar::TDayKind::Closure:
                item->setBackground(ClosureColor);
                break;
            case TCanteenCalendar::TDayKind::Weekend:
                item->setBackground(WeekendColor);
                break;
            case TCanteenCalendar::TDayKind::Open:
                item->setBackground(Qt::white);
                break;
            }
            const QString date = QLocale(QLocale::Czech).toString(day, u"dddd d.M.yyyy"_s);
            item->setToolTip(reason.isEmpty() ? date : date + u" - "_s + reason);
            m_yearView->setItem(row, column, item);
        }
    }
}

void TfProvozniKalendar::UpdateActions()
{
    // Adding needs only the right. Removing also needs a selected row that is not a public
    // holiday, so holidays are listed but cannot be removed.
    const bool mayChange = HasRight(Right::OrderCalendar);
    const QModelIndexList selected = m_list->selectionModel()->selectedRows();
    const TCanteenCalendarModel::TRow *row
        = selected.isEmpty() ? nullptr : m_model->RowAt(selected.first().row());
    m_add->setEnabled(mayChange);
    m_remove->setEnabled(mayChange && row && !row->holiday);
}

void TfProvozniKalendar::AskAndAdd(const QDate &day)
{
    // The buttons are recomputed here rather than taken from the last refresh, so a direct call
    // sees the rights and selection as they are now.
    UpdateActions();
    if (!m_add->isEnabled())
        return;
    TfPridatUzavreni dialog(day, this);
    // A refused closure keeps the dialog's values for another try.
    while (dialog.exec() == QDialog::Accepted)
        if (Add(dialog.From(), dialog.To(), dialog.Reason()))
            return;
}

bool TfProvozniKalendar::Add(const QDate &from, const QDate &to, const QString &reason)
{
    // Orders standing on the days are named before anything is written: closing cancels them
    // unless the operator keeps them.
    const TDayClosing::TOrders standing = TDayClosing::OrdersOn(from, to);
    // When the orders on the days cannot be counted, nothing is written and false is returned.
    if (!standing.ok)
        return false;
    bool cancel = false;
    // With no undispensed orders on the days there is nothing to ask, and cancel stays false.
    if (standing.orders > 0) {
        // The placeholders are filled from the list in order: orders, pieces, boarders. The part
        // about dispensed orders is added only when some exist.
        QString question = FormatText(
            u"V uzavíraných dnech jsou nevydané objednávky: %0:d (jídel: %1:d, strávníků: %2:d)."_s,
            {standing.orders, standing.pieces, standing.boarders});
        if (standing.dispensed > 0)
            question += FormatText(u" Už vydané objednávky (%0:d) zůstanou."_s,
                                   {standing.dispensed});
        question += u"\n\nZrušit objednávky – strávníkům se tyto dny nebudou účtovat.\n"
                    "Ponechat objednávky – zůstanou objednané, jídelna je přesto vydá.\n"
                    "Storno – dny se neuzavřou."_s;
        const TDialogAnswer answer = ShowDialog(
            question, TMsgDlgType::Confirmation,
            {TMsgDlgBtn::Yes, TMsgDlgBtn::No, TMsgDlgBtn::Cancel}, {}, false,
            u"Objednávky v uzavíraných dnech"_s,
            {u"Zrušit objednávky"_s, u"Ponechat objednávky"_s, u"Storno"_s},
            2); // Enter closes nothing: both other answers change what is charged
        // Yes carries the first caption, Zrušit objednávky, and cancels the orders; No keeps them.
        // Any other result, Storno included, writes nothing.
        if (answer.result != mrYes && answer.result != mrNo)
            return false;
        cancel = answer.result == mrYes;
    }
    // The closure and the optional cancelling go through TDayClosing, with the main set file and
    // the user name taken from the context.
    const TDayClosing::TResult closed = TDayClosing(m_context.mainSetFile)
                                            .Close(from, to, reason, m_context.userName, cancel);
    if (!closed.ok) {
        ShowError(closed.message);
        return false;
    }
    // The log line names the range, the reason with its whitespace collapsed, and then either how
    // many orders were cancelled or, when orders stood but were kept, how many were kept.
    if (m_context.log) {
        QString line = u"Provozní kalendář: uzavřeno %1 - %2 (%3)"_s.arg(
            from.toString(u"d.M.yyyy"_s), to.toString(u"d.M.yyyy"_s), reason.simplified());
        if (closed.cancelled > 0)
            line += u", zrušeno objednávek: %1"_s.arg(closed.cancelled);
        else if (standing.orders > 0)
            line += u", objednávky ponechány: %1"_s.arg(standing.orders);
        m_context.log(line);
    }
    // The view stays on the shown year when the range touches it. With year Y shown, a closure
    // lying wholly in Y+1 moves the view to Y+1.
    ShowYear(from.year() == Year() || to.year() == Year() ? Year() : from.year());
    // The days are closed either way; splitOk only decides whether TDayClosing's message appears
    // as information or as a warning.
    if (closed.splitOk)
        ShowInfo(closed.message);
    else
        ShowWarning(closed.message);
    return true;
}

void TfProvozniKalendar::RemoveSelected()
{
    // This is the same guard as in AskAndAdd. An enabled Odebrat guarantees that a non-holiday row
    // is selected before RowAt is dereferenced.
    UpdateActions();
    if (!m_remove->isEnabled())
        return;
    const TCanteenCalendarModel::TRow row
        = *m_model->RowAt(m_list->selectionModel()->selectedRows().first().row());
    // A one-day closure shows as a single date; a longer one shows as "first - last".
    const QString range = row.from == row.to ? row.from.toString(u"d.M.yyyy"_s)
                                             : row.from.toString(u"d.M.yyyy"_s) + u" - "_s
                                                   + row.to.toString(u"d.M.yyyy"_s);
    // The default answer is No, so pressing Enter keeps the closure.
    if (!AskQuestion(
            u"Odebrat uzavření %1 (%2) ? Jídelna v těch dnech zase vydává."_s.arg(range, row.text),
            TDefaultAnswer::No))
        return;
    // The closure is removed by the row's first and last day.
    const TCanteenCalendar::TChange change = TCanteenCalendar::RemoveClosure(row.from, row.to);
    if (!change.ok) {
        ShowError(change.message);
        return;
    }
    if (m_context.log)
        m_context.log(u"Provozní kalendář: otevřeno %1 (%2)"_s.arg(range, row.text));
    // Refreshes the shown year: the removed row leaves the list, and the buttons are rechecked
    // through UpdateActions.
    ShowYear(Year());
}

#include "moc_TfProvozniKalendar.cpp"
