#include "TOrdersPage.h"

#include "base/TCanteenClock.h"
#include "base/TDialogs.h"
#include "controls/GridColors.h"
#include "controls/TStringGridX.h"
#include "data/SqlRoutines.h"
#include "data/TADOQueryX.h"
#include "TOrderEvents.h"
#include "prices/TKonto.h"
#include "prices/TOrderQuote.h"
#include "users/RightsCatalogue.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QColor DispensedColor(255, 64, 255);

} // namespace

TOrdersPage::TOrdersPage(TContext context, QWidget *parent)
    : QWidget(parent)
    , m_context(std::move(context))
    , m_orders(m_context.mainSetFile)
{
    setObjectName(u"OrdersPage"_s);
    m_gridPanel = new QWidget(this);
    m_gridPanel->setAutoFillBackground(true);

    m_viewBox = new QComboBox(m_gridPanel);
    m_viewBox->addItems({u"Objednané"_s, u"Odebrané"_s, u"Neodebrané"_s});
    m_pointBox = new QComboBox(m_gridPanel);
    auto *choices = new QFormLayout;
    choices->addRow(u"Typ objednávek :"_s, m_viewBox);
    choices->addRow(u"Výdejna :"_s, m_pointBox);

    m_save = new QPushButton(u"Uložit objednávky"_s, m_gridPanel);
    m_recalculate = new QPushButton(u"Přepočítat"_s, m_gridPanel);
    m_communicate = new QPushButton(u"Komunikace"_s, m_gridPanel);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_save);
    buttons->addWidget(m_recalculate);
    buttons->addWidget(m_communicate);

    m_grid = new TStringGridX(m_gridPanel);
    m_grid->SetFixedRows(1);
    m_grid->SetGridRules({u"%N,clAqua,clBlack,b,c,c"_s, u"%S,clWhite,clBlack,,c,c"_s,
                          u"0,clWhite,clBlack,,c,c"_s, u"*,clRed,clBlack,b,c,c"_s,
                          // the header of a day the canteen is closed
                          u"%VAL1:1,,clGray,i,c,c"_s});
    m_grid->SetFixedColor(*ColorFromText(u"$55F2FF"_s));
    m_grid->SetAutoHeight(true);
    m_grid->SetArrowKeysLeaveEditor(true);
    m_unplaced = new QLabel(m_gridPanel);
    m_unplaced->setWordWrap(true);
    m_saved = new QLabel(m_gridPanel);
    m_saved->setObjectName(u"SavedNotice"_s);

    auto *gridLayout = new QVBoxLayout(m_gridPanel);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->addLayout(choices);
    gridLayout->addLayout(buttons);
    gridLayout->addWidget(m_saved);
    gridLayout->addWidget(m_grid, 1);
    gridLayout->addWidget(m_unplaced);

    m_sides = new QHBoxLayout(this);
    m_sides->addWidget(m_gridPanel);

    connect(m_viewBox, &QComboBox::currentIndexChanged, this, &TOrdersPage::ViewBoxChanged);
    connect(m_pointBox, &QComboBox::currentIndexChanged, this, &TOrdersPage::PointBoxChanged);
    // The window stays open after a save: the operator sees the orders as stored (split and
    // all) and goes on with the boarder's payments, or closes it himself.
    connect(m_save, &QPushButton::clicked, this, [this] {
        if (!SaveOrders())
            return;
        Reload();
        m_saved->setText(u"Objednávky jsou uloženy."_s);
    });
    connect(m_recalculate, &QPushButton::clicked, this, &TOrdersPage::Recalculate);
    connect(m_communicate, &QPushButton::clicked, this, &TOrdersPage::Communicate);
    connect(m_grid, &TStringGridX::CellEdited, this, [this](int col, int row, const QString &text) {
        if (!m_filling)
            TypeCell(col - 1, row, text);
    });
    connect(m_grid, &TStringGridX::CellSelected, this, &TOrdersPage::CellSelected);

    setTabOrder(m_viewBox, m_pointBox);
    setTabOrder(m_pointBox, m_save);
    setTabOrder(m_save, m_recalculate);
    setTabOrder(m_recalculate, m_communicate);
    setTabOrder(m_communicate, m_grid);
    ApplyViewLook();
}

void TOrdersPage::SetSidePanel(QWidget *panel)
{
    // The grid keeps the width it needs; the panel beside it takes the rest.
    panel->setParent(this);
    m_sides->addWidget(panel, 1);
}

QDate TOrdersPage::Today() const
{
    return m_context.today ? m_context.today() : TCanteenClock::Today();
}

void TOrdersPage::Open(int boarderId, int periodRowId, const QDate &periodDate)
{
    m_boarderId = boarderId;
    m_periodRowId = periodRowId;
    m_month = periodDate;
    // The terminals may hold newer orders than the database.
    if (m_context.events)
        emit m_context.events->OrdersAboutToBeRead(boarderId);
    m_changes.Clear();
    {
        const QSignalBlocker blocker(m_pointBox);
        m_pointBox->clear();
        TADOQueryX points(nullptr, u"QueryVydejny"_s);
        if (points.OpenText(u"SELECT * FROM tvydejny ORDER BY VydejnaTxt"_s))
            for (points.First(); !points.Eof(); points.Next())
                m_pointBox->addItem(points.AsString(u"VydejnaTxt"_s),
                                    points.AsInteger(u"Vydejna_Id"_s));
        m_pointBox->setCurrentIndex(m_pointBox->count() > 0 ? 0 : -1);
    }
    m_servingPoint = m_pointBox->count() > 0 ? m_pointBox->currentData().toInt() : 1;
    Reload();
    emit TerminalRead();
}

void TOrdersPage::Reload()
{
    m_saved->clear();
    m_changes.Clear();
    m_orders.Load(m_boarderId, m_servingPoint, m_month, HasRight(Right::OrdersAllCourses));
    m_calendar.Load(m_orders.First(), m_orders.Last());
    FillGrid();
    UpdateActions();
}

void TOrdersPage::FillGrid()
{
    m_filling = true;
    const QList<TObjednavky::TColumn> &columns = m_orders.Columns();
    const int days = m_orders.Days();
    m_grid->SetColCount(int(columns.size()) + 1);
    m_grid->SetRowCount(days + 1);
    m_grid->SetFixedCols(columns.isEmpty() ? 0 : 1);
    QStringList titles{QString()};
    QList<int> widths{40};
    for (const TObjednavky::TColumn &column : columns) {
        titles.append(column.title);
        widths.append(25);
    }
    m_grid->SetTitles(titles);
    m_grid->SetGridCWidths(widths);
    for (int day = 1; day <= days; ++day) {
        const QDate date = m_orders.First().addDays(day - 1);
        // A closed day: the header greyed, the reason on every cell of the row.
        const QString reason = m_calendar.Reason(date);
        TCellProps header = m_grid->CellProps(0, day);
        header.Text = TObjednavky::RowHeader(date);
        header.InterValue1 = reason.isEmpty() ? 0 : 1;
        header.Hint = reason;
        m_grid->SetCellProps(0, day, header);
        for (int column = 0; column < columns.size(); ++column) {
            TCellProps cell = m_grid->CellProps(column + 1, day);
            cell.Text = m_orders.CellText(column, day, m_view);
            cell.Hint = reason;
            m_grid->SetCellProps(column + 1, day, cell);
        }
    }
    m_changes.Resize(int(columns.size()));
    const QStringList unplaced = m_orders.Unplaced();
    m_unplaced->setText(unplaced.isEmpty()
                            ? QString()
                            : u"Objednávky chodů bez sloupce: "_s + unplaced.join(u", "_s));
    m_unplaced->setVisible(!unplaced.isEmpty());
    m_filling = false;
}

void TOrdersPage::ApplyViewLook()
{
    QColor grid = Qt::white;
    QColor panel = palette().color(QPalette::Button);
    if (m_view == TObjednavky::Dispensed)
        grid = panel = DispensedColor;
    else if (m_view == TObjednavky::NotCollected)
        grid = panel;
    m_grid->SetColor(grid);
    QPalette colours = m_gridPanel->palette();
    colours.setColor(QPalette::Window, panel);
    m_gridPanel->setPalette(colours);
}

void TOrdersPage::TypeCell(int column, int day, const QString &text)
{
    if (column < 0 || day < 1 || day > m_orders.Days())
        return;
    const QDate date = m_orders.First().addDays(day - 1);
    if (!TObjednavky::DayEditable(m_view, HasRight(Right::OrdersSave),
                                  HasRight(Right::OrdersBackwards), date, Today()))
        return;
    m_saved->clear();
    if (m_changes.Columns() != m_orders.Columns().size())
        m_changes.Resize(int(m_orders.Columns().size()));
    m_changes.Record(column, day, text);
    if (m_grid->Cells(column + 1, day) != text) {
        m_filling = true;
        m_grid->SetCells(column + 1, day, text);
        m_filling = false;
    }
}

void TOrdersPage::CellSelected(int /*col*/, int row)
{
    const bool editable = row >= 1 && row <= m_orders.Days()
                          && TObjednavky::DayEditable(m_view, HasRight(Right::OrdersSave),
                                                      HasRight(Right::OrdersBackwards),
                                                      m_orders.First().addDays(row - 1), Today());
    m_grid->SetEditing(editable);
}

void TOrdersPage::UpdateActions()
{
    setEnabled(HasRight(Right::OrdersView));
    m_save->setEnabled(HasRight(Right::OrdersSave));
    m_recalculate->setEnabled(HasRight(Right::OrdersSave));
    m_communicate->setEnabled(HasRight(Right::OfflineTerminal));
    CellSelected(m_grid->Col(), m_grid->Row());
}

bool TOrdersPage::WriteChanges()
{
    if (!m_changes.HasChanges())
        return true;
    // The desk may serve on a closed day (a trip, an event): it is told, not stopped.
    QStringList closed;
    for (const QDate &day : m_orders.OrderedDays(m_changes, m_view))
        if (m_calendar.IsClosed(day))
            closed << day.toString(u"d.M.yyyy"_s) + u" - "_s + m_calendar.Reason(day);
    if (!closed.isEmpty())
        ShowWarning(u"Jídelna v tyto dny nevydává, objednávky se přesto uloží:\n"_s
                    + closed.join(u'\n'));
    // Nothing on the page can be used while the month's prices are split.
    const bool enabled = isEnabled();
    setEnabled(false);
    const int failed = m_orders.Save(m_changes, m_view, m_context.events);
    setEnabled(enabled);
    emit OrdersSaved();
    return failed == 0;
}

bool TOrdersPage::SaveOrders()
{
    return DebtAccepted() && WriteChanges();
}

bool TOrdersPage::DebtAccepted()
{
    // Asked before anything is written, so that "Ne" leaves the account as it was; only
    // changes that cost more can take it below zero.
    if (!m_changes.HasChanges() || m_view != TObjednavky::Ordered)
        return true;
    const qint64 free
        = OpenFmtInteger(u"SELECT SimulaceKr FROM tstravnici WHERE Stravnici_Id = %0:d"_s,
                         u"SimulaceKr"_s, {m_periodRowId});
    if (free < 0)
        return false;
    if (free != 0)
        return true;
    TOrderQuote quote(m_context.mainSetFile);
    quote.SetWithoutSubsidies(m_context.bezDotace && m_context.bezDotace());
    if (!quote.Load(m_boarderId, m_orders.First()))
        return false;
    const double costs = quote.Delta(m_orders.QuotedChanges(m_changes));
    if (costs <= 0)
        return true;
    const std::optional<double> balance
        = TKonto(m_context.mainSetFile, m_context.bezDotace).AccountBalance(m_boarderId);
    if (!balance)
        return false;
    if (*balance - costs >= 0)
        return true;
    return ConfirmYesNo(u"Konto strávníka je záporné. Přejete si pokračovat ?"_s,
                        TDefaultAnswer::No);
}

void TOrdersPage::Recalculate()
{
    WriteChanges();
    if (m_context.events)
        emit m_context.events->OrdersAboutToBeRead(m_boarderId);
    Reload();
    emit OrdersSaved();
}

void TOrdersPage::Communicate()
{
    // The exchange reads the boarder again: typed changes are settled first, "Storno" reads nothing.
    if (!SettleChanges())
        return;
    if (m_context.events)
        emit m_context.events->ExchangeRequested(m_boarderId);
    Reload();
    emit OrdersSaved();
}

bool TOrdersPage::SettleChanges()
{
    if (!m_changes.HasChanges())
        return true;
    switch (AskAboutChanges(
        u"Objednávky byly změněny ! Vyberte akci ?\n\nZrušit - zruší provedené změny\n"
        "Uložit - provedené změny uloží do databáze\nStorno - navrátí zpět k editaci objednávek"_s)) {
    case TChangesChoice::Discard:
        m_changes.Clear();
        return true;
    case TChangesChoice::Save:
        Recalculate();
        return true;
    case TChangesChoice::Stay:
        return false;
    }
    return false;
}

void TOrdersPage::SetView(int view)
{
    m_viewBox->setCurrentIndex(view);
}

void TOrdersPage::SetServingPoint(int servingPointId)
{
    const int index = m_pointBox->findData(servingPointId);
    if (index >= 0)
        m_pointBox->setCurrentIndex(index);
}

void TOrdersPage::ViewBoxChanged(int index)
{
    if (index == m_view)
        return;
    if (!SettleChanges()) {
        const QSignalBlocker blocker(m_viewBox);
        m_viewBox->setCurrentIndex(m_view);
        return;
    }
    m_view = index;
    Reload();
    ApplyViewLook();
}

void TOrdersPage::PointBoxChanged(int index)
{
    const int point = m_pointBox->itemData(index).toInt();
    if (index < 0 || point == m_servingPoint)
        return;
    if (!SettleChanges()) {
        const QSignalBlocker blocker(m_pointBox);
        m_pointBox->setCurrentIndex(m_pointBox->findData(m_servingPoint));
        return;
    }
    m_servingPoint = point;
    Reload();
}

#include "moc_TOrdersPage.cpp"
