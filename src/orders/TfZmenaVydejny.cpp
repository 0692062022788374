/*
 * Runs bulk changes of orders over a filtered date range. The first tab moves orders from one
 * dispensing point to another; the second cancels them, as Smazání objednávky or as Pevná
 * odhláška. Execute reads the filter and the current tab, checks the dates, rights and points, and
 * asks for confirmation. It then hands the work to TZmenaObjednavek inside TBackgroundWork while
 * the window is disabled, and afterwards reports the result and pushes the changed boarders to the
 * terminals through the context's callbacks. Nevydané objednávky limits both the change and the
 * printed overview to undispensed orders.
 */
#include "orders/TfZmenaVydejny.h"

#include "base/TCanteenClock.h"
#include "base/TDialogs.h"
#include "base/TGlobalStatus.h"
#include "controls/TFiltraceSestavy.h"
#include "data/TADOQueryX.h"
#include "data/TBackgroundWork.h"
#include "data/TFormat.h"
#include "data/TLogger.h"
#include "orders/TZmenaObjednavek.h"
#include "reports/TPreviewForm.h"
#include "reports/TReportBuilder.h"
#include "reports/forms/TqrPrehledObj.h"
#include "users/RightsCatalogue.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TfZmenaVydejny::TfZmenaVydejny(TContext context, QWidget *parent)
    : QDialog(parent), m_context(std::move(context))
{
    setWindowTitle(u"Hromadné změny objednávek"_s);
    auto *layout = new QVBoxLayout(this);
    m_pages = new QTabWidget(this);

    auto *movePage = new QWidget(m_pages);
    auto *moveLayout = new QHBoxLayout(movePage);
    // Both columns are built by the same code. The loop stores each new list into m_fromPoints or
    // m_toPoints through the pointer paired with its title.
    for (const auto &[title, list] : {std::pair{u"Z výdejny"_s, &m_fromPoints},
                                      std::pair{u"Do výdejny"_s, &m_toPoints}}) {
        auto *column = new QVBoxLayout;
        column->addWidget(new QLabel(title, movePage));
        *list = new QListWidget(movePage);
        (*list)->setSelectionMode(QAbstractItemView::SingleSelection);
        column->addWidget(*list);
        moveLayout->addLayout(column);
    }
    m_pages->addTab(movePage, u"Změna výdejny"_s);

    auto *cancelPage = new QWidget(m_pages);
    auto *cancelLayout = new QHBoxLayout(cancelPage);
    auto *kind = new QGroupBox(u"Typ odstranění"_s, cancelPage);
    auto *kindLayout = new QVBoxLayout(kind);
    m_delete = new QRadioButton(u"Smazání objednávky"_s, kind);
    m_fixed = new QRadioButton(u"Pevná odhláška"_s, kind);
    m_delete->setChecked(true);
    kindLayout->addWidget(m_delete);
    kindLayout->addWidget(m_fixed);
    cancelLayout->addWidget(kind);
    m_print = new QPushButton(u"Tisk objednávek"_s, cancelPage);
    cancelLayout->addWidget(m_print, 0, Qt::AlignTop);
    cancelLayout->addStretch(1);
    m_pages->addTab(cancelPage, u"Zrušení"_s);
    layout->addWidget(m_pages, 1);

    auto *settings = new QGroupBox(u"Nastavení"_s, this);
    auto *settingsLayout = new QHBoxLayout(settings);
    m_undispensed = new QRadioButton(u"Nevydané objednávky"_s, settings);
    m_all = new QRadioButton(u"Všechny objednávky"_s, settings);
    // Undispensed only is the default, so dispensed orders are touched only when Všechny
    // objednávky is chosen.
    m_undispensed->setChecked(true);
    settingsLayout->addWidget(m_undispensed);
    settingsLayout->addWidget(m_all);
    settingsLayout->addStretch(1);
    layout->addWidget(settings);

    m_filter = new TFiltraceSestavy(this);
    layout->addWidget(m_filter, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_execute = new QPushButton(u"Provést"_s, this);
    m_close = new QPushButton(u"Zavřít"_s, this);
    buttons->addWidget(m_execute);
    buttons->addWidget(m_close);
    layout->addLayout(buttons);

    connect(m_execute, &QPushButton::clicked, this, &TfZmenaVydejny::Execute);
    connect(m_print, &QPushButton::clicked, this, &TfZmenaVydejny::PrintOverview);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    resize(900, 640);
}

void TfZmenaVydejny::Run()
{
    LoadLists();
    exec();
}

void TfZmenaVydejny::LoadLists()
{
    // Both lists get the same points, and each item keeps its Vydejna_Id in UserRole for
    // SelectedPoint. Nothing is selected afterwards, so a move requires both points to be picked.
    for (QListWidget *list : {m_fromPoints, m_toPoints}) {
        list->clear();
        TADOQueryX query(nullptr, u"Vydejny"_s);
        if (query.OpenText(u"SELECT * FROM tvydejny ORDER BY vydejnatxt"_s)) {
            for (query.First(); !query.Eof(); query.Next()) {
                auto *item = new QListWidgetItem(query.AsStringDef(u"VydejnaTxt"_s), list);
                item->setData(Qt::UserRole, query.AsIntegerDef(u"Vydejna_Id"_s));
            }
        }
        list->setCurrentRow(-1);
        list->clearSelection();
    }
    // The filter panel reloads its own lists as well, so each Run starts from fresh data.
    m_filter->Load();
}

int TfZmenaVydejny::SelectedPoint(const QListWidget *list) const
{
    const QList<QListWidgetItem *> selected = list->selectedItems();
    // Returns 0 when nothing is selected; Execute treats any id of 0 or less as no choice.
    return selected.isEmpty() ? 0 : selected.first()->data(Qt::UserRole).toInt();
}

void TfZmenaVydejny::Execute()
{
    TZmenaObjednavek::TFilter filter;
    filter.from = m_filter->From();
    filter.to = m_filter->To();
    filter.categories = m_filter->Checked(TFiltraceSestavy::Categories);
    filter.groups = m_filter->Checked(TFiltraceSestavy::Groups);
    filter.classes = m_filter->Checked(TFiltraceSestavy::Classes);
    filter.points = m_filter->Checked(TFiltraceSestavy::Points);
    filter.undispensedOnly = m_undispensed->isChecked();
    // A non-empty text from CheckDates is the reason the range is refused, and nothing further is
    // checked.
    if (const QString problem = TZmenaObjednavek::CheckDates(filter); !problem.isEmpty()) {
        ShowWarning(problem);
        return;
    }
    // As the order grid: saving orders needs its right, days before today another one.
    if (!HasRight(Right::OrdersSave)
        || (filter.from < TCanteenClock::Today() && !HasRight(Right::OrdersBackwards))) {
        // The refusal is written to the security log before the operator is told.
        TLogger::LogSecurity(u"Odepřeno právo: hromadná změna objednávek"_s);
        ShowWarning(u"Nemáte oprávnění ke změně těchto objednávek."_s);
        return;
    }
    // Tab 0 is Změna výdejny. Any other tab means Zrušení, and the selected points are then
    // ignored.
    const bool move = m_pages->currentIndex() == 0;
    const int from = SelectedPoint(m_fromPoints);
    const int to = SelectedPoint(m_toPoints);
    if (move && (from <= 0 || to <= 0)) {
        ShowWarning(u"Vyberte výdejnu, ze které a do které se objednávky převádějí."_s);
        return;
    }
    if (move && from == to) {
        ShowWarning(u"Výdejna, ze které a do které se převádí, musí být různá."_s);
        return;
    }
    if (!AskQuestion(move ? u"Skutečně převést objednávky ?"_s : u"Skutečně provést odhlášky ?"_s,
                     TDefaultAnswer::No))
        return;
    // These locals are captured by reference by the work below. result is filled there and read
    // after Run returns.
    const bool fixed = m_fixed->isChecked();
    const QString mainSet = m_context.mainSetFile;
    TZmenaObjednavek::TResult result;
    // The window is disabled while the change runs, so no second Execute can start; the status
    // text is shown meanwhile.
    setEnabled(false);
    if (m_context.status)
        m_context.status->SetStatus(u"Probíhá změna objednávek..."_s);
    TBackgroundWork::Run([&] {
        TZmenaObjednavek changes(mainSet);
        // Move uses the two point ids, and Cancel uses the deletion or fixed choice. Both give
        // back ok, message, splitOk and the boarders affected.
        result = move ? changes.Move(filter, from, to) : changes.Cancel(filter, fixed);
    });
    if (m_context.status)
        m_context.status->ClearStatus();
    setEnabled(true);
    if (!result.ok) {
        ShowError(result.message);
        return;
    }
    // A failed split of the subsidised prices does not stop the rest: it is only warned about, and
    // the terminals are still updated.
    if (!result.splitOk)
        ShowWarning(u"Rozpis dotovaných cen se nezdařil."_s);
    UpdateTerminals(filter.from, filter.to, result.boarders);
    ShowInfo(u"Objednávky změněny."_s);
}

void TfZmenaVydejny::UpdateTerminals(const QDate &from, const QDate &to, const QList<int> &boarders)
{
    // Nothing goes to the terminals when no boarder changed, when a callback is missing, or when
    // dataInTerminal returns false.
    if (boarders.isEmpty() || !m_context.dataInTerminal || !m_context.writeBoarders
        || !m_context.dataInTerminal())
        return;
    // The terminals hold two weeks; a change outside them leaves them as they are.
    QDate week1;
    QDate week2;
    // When heldWeeks is missing, fails or gives no valid first week, the range check is skipped
    // and the boarders are written anyway.
    if (m_context.heldWeeks && m_context.heldWeeks(week1, week2) && week1.isValid()) {
        // The held span runs from the earlier week start to six days after the later one. Weeks
        // starting on days A and A+7 cover A to A+13, so a change ending before A or starting
        // after A+13 is skipped.
        const QDate held = week2.isValid() ? qMax(week1, week2).addDays(6) : week1.addDays(6);
        if (to < qMin(week1, week2.isValid() ? week2 : week1) || from > held)
            return;
    }
    // However many they are: the change put them on the terminals' pending list, which a
    // write works through.
    m_context.writeBoarders(boarders);
}

void TfZmenaVydejny::PrintOverview()
{
    if (m_filter->From() > m_filter->To()) {
        ShowWarning(u"Datum od nesmí být po datu do."_s);
        return;
    }
    // The four filter conditions, one per column, are joined into one fragment. It is passed to
    // the report after the two dates and the undispensed clause.
    const QString conditions =
        m_filter->Condition(TFiltraceSestavy::Categories, u"v.Kategorie_Id"_s)
        + m_filter->Condition(TFiltraceSestavy::Groups, u"v.Skupina_Id"_s)
        + m_filter->Condition(TFiltraceSestavy::Classes, u"v.Trida_Id"_s)
        + m_filter->Condition(TFiltraceSestavy::Points, u"o.Vydejna_Id"_s);
    TReportTexts texts;
    texts.dateFrom = m_filter->From().toString(u"d.M.yyyy"_s);
    texts.dateTo = m_filter->To().toString(u"d.M.yyyy"_s);
    texts.filter = m_filter->Description();
    TReportBuilder builder({m_context.mainSetFile, {}, m_context.status});
    // The report query receives From and To, then "AND vydanokusu = 0" only when Nevydané
    // objednávky is checked, then the conditions. A failed Build returns without a preview.
    const auto built = builder.Build(
        TqrPrehledObj(),
        {{u"PrehlObj"_s, u"PrehlObj"_s,
          {m_filter->From(), m_filter->To(),
           TSqlFragment{m_undispensed->isChecked() ? u"AND vydanokusu = 0"_s : QString()},
           TSqlFragment{conditions}}}},
        texts);
    if (!built)
        return;
    // The built report and the same texts go to a modal preview.
    TPreviewForm preview(*built, texts, this);
    preview.exec();
}

#include "moc_TfZmenaVydejny.cpp"
