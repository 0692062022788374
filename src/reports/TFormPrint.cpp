/*
 * Builds the print dialog: a tool bar of report groups, a stack of settings pages with one per
 * group, tabs of checkable filter lists, a date page and the build buttons. The widgets feed
 * m_selection, a TPrintSelection holding the group, period, lists and ticks. SyncPeriod and
 * ShowSelection copy the selection back into the widgets with their signals held off. Refresh
 * recomputes captions, recalls remembered filters and sets the landscape default after every
 * change. BuildReport takes the chosen catalogue entry, checks its period and tables, gathers
 * values and options, and builds through TCatalogueReport. It then shows the preview, with an
 * optional CSV export first.
 */
#include "reports/TFormPrint.h"

#include "base/TCanteenClock.h"
#include "controls/TMonthEdit.h"
#include "controls/TStatusBarMirror.h"

#include "base/ProgramLocale.h"
#include "base/TDialogs.h"
#include "base/TGlobalStatus.h"
#include "data/TADOQueryTorvik.h"
#include "reports/TDataExports.h"
#include "reports/TPrintFilterMemory.h"
#include "reports/TPreviewForm.h"
#include "reports/TReportBuilder.h"
#include "reports/TReportEngine.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

using G = TReportGroupKind;
using L = TFilterList;

// The tool bar follows this order. ChooseGroup shows settings page int(group) - 1, and
// MakeSettings adds its pages in this same order.
const G Groups[] = {G::Uzaverka,      G::PoctyJidel, G::JmennePrehledy, G::Platby,
                    G::PrehledStravy, G::Cipy,       G::Uzivatelske,    G::Bufet};

// Button ids are positions in entries, and ChosenEntry uses them as indexes into the same OfGroup
// list. The first button starts checked.
QButtonGroup *Radios(QWidget *box, const QVector<const TCatalogueEntry *> &entries)
{
    auto *group = new QButtonGroup(box);
    auto *layout = new QVBoxLayout(box);
    for (int i = 0; i < entries.size(); ++i) {
        auto *radio = new QRadioButton(entries.at(i)->choice, box);
        group->addButton(radio, i);
        layout->addWidget(radio);
    }
    layout->addStretch();
    group->button(0)->setChecked(true);
    return group;
}

// Row i names entry i, which ChosenEntry reads back through currentRow.
QListWidget *ChoiceList(const QVector<const TCatalogueEntry *> &entries, QWidget *parent)
{
    auto *list = new QListWidget(parent);
    for (const TCatalogueEntry *entry : entries)
        list->addItem(entry->choice);
    list->setCurrentRow(0);
    return list;
}

} // namespace

TFormPrint::TFormPrint(TFormPrintContext context, QWidget *parent)
    : QDialog(parent), m_context(std::move(context))
{
    setWindowTitle(u"Tiskové sestavy"_s);
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    m_groupButtons = new QButtonGroup(this);
    // Each button's id is the group's enum value, so idClicked converts back to the group
    // directly.
    for (const G group : Groups) {
        auto *button = new QToolButton(this);
        button->setText(TPrintSelection::GroupCaption(group));
        button->setCheckable(true);
        button->setAutoRaise(true);
        m_groupButtons->addButton(button, int(group));
        bar->addWidget(button);
    }
    bar->addStretch();
    layout->addLayout(bar);
    auto *middle = new QHBoxLayout;
    // The settings take one third of the width and the filters two thirds.
    middle->addWidget(MakeSettings(), 1);
    m_filterBox = new QGroupBox(this);
    auto *filterLayout = new QVBoxLayout(m_filterBox);
    filterLayout->addWidget(MakeFilters());
    middle->addWidget(m_filterBox, 2);
    layout->addLayout(middle, 1);
    auto *buttons = new QHBoxLayout;
    m_build = new QPushButton(u"Vypracovat sestavu"_s, this);
    m_showFilter = new QPushButton(u"Zobrazit filtr"_s, this);
    auto *close = new QPushButton(u"Zavřít"_s, this);
    buttons->addWidget(m_build);
    buttons->addWidget(m_showFilter);
    m_landscape = new QCheckBox(u"Na šířku"_s, this);
    buttons->addWidget(m_landscape);
    buttons->addStretch();
    buttons->addWidget(close);
    layout->addLayout(buttons);
    // Panel 1 of the dialog's status bar repeats the program's status text.
    auto *panel = new QLabel(this);
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setMinimumHeight(panel->fontMetrics().height() + 6);
    layout->addWidget(panel);
    m_statusPanel = panel;
    // The mirror exists only when the context has a status; it is parented to the panel.
    if (m_context.status)
        new TStatusBarMirror(*m_context.status, panel);
    connect(m_build, &QPushButton::clicked, this, &TFormPrint::BuildReport);
    connect(m_showFilter, &QPushButton::clicked, this, &TFormPrint::ShowFilter);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_groupButtons, &QButtonGroup::idClicked, this,
            [this](int id) { ChooseGroup(TReportGroupKind(id)); });
    m_build->setDefault(true);
    resize(980, 640);
    // The pickers are filled from the selection first. Then ChooseGroup opens the meal counts,
    // sets the group and refreshes.
    SyncPeriod();
    ChooseGroup(G::PoctyJidel);
}

QWidget *TFormPrint::MakeSettings()
{
    m_settings = new QStackedWidget(this);
    // One page per group, in the tool bar's order.
    auto *closure = new QWidget;
    auto *closureLayout = new QVBoxLayout(closure);
    m_calendar = new QCheckBox(u"Rozpis kalendáře"_s, closure);
    m_limitBox = new QGroupBox(u"Limit přeplatku / nedoplatku"_s, closure);
    // Unchecked by default. BuildReport applies a limit only when this box is checked and the
    // entry supports one.
    m_limitBox->setCheckable(true);
    m_limitBox->setChecked(false);
    auto *limitLayout = new QHBoxLayout(m_limitBox);
    m_limitOp = new QComboBox(m_limitBox);
    m_limitOp->addItems(TBalanceLimit::Operators());
    m_limitAmount = new QSpinBox(m_limitBox);
    m_limitAmount->setRange(-9999999, 9999999);
    limitLayout->addWidget(new QLabel(u"Zůstatek"_s, m_limitBox));
    limitLayout->addWidget(m_limitOp);
    limitLayout->addWidget(m_limitAmount);
    closureLayout->addWidget(m_calendar);
    closureLayout->addWidget(m_limitBox);
    closureLayout->addStretch();
    m_settings->addWidget(closure);

    auto *counts = new QGroupBox(u" Typ sestavy "_s);
    m_countsChoice = Radios(counts, TReportCatalogue::OfGroup(G::PoctyJidel));
    m_settings->addWidget(counts);

    auto *names = new QWidget;
    auto *namesLayout = new QVBoxLayout(names);
    namesLayout->addWidget(new QLabel(u"Typ přehledu :"_s, names));
    m_nameChoice = ChoiceList(TReportCatalogue::OfGroup(G::JmennePrehledy), names);
    namesLayout->addWidget(m_nameChoice);
    m_settings->addWidget(names);

    auto *payments = new QWidget;
    auto *paymentsLayout = new QVBoxLayout(payments);
    paymentsLayout->addWidget(new QLabel(u"Typ platby :"_s, payments));
    m_paymentChoice = ChoiceList(TReportCatalogue::OfGroup(G::Platby), payments);
    paymentsLayout->addWidget(m_paymentChoice);
    m_settings->addWidget(payments);

    auto *overview = new QGroupBox(u" Typ přehledu "_s);
    m_overviewChoice = Radios(overview, TReportCatalogue::OfGroup(G::PrehledStravy));
    m_settings->addWidget(overview);

    auto *chips = new QGroupBox(u" Typ zobrazení "_s);
    m_chipsChoice = Radios(chips, TReportCatalogue::OfGroup(G::Cipy));
    m_settings->addWidget(chips);

    // The user reports' page has nothing to set.
    m_settings->addWidget(new QWidget);

    auto *buffet = new QWidget;
    auto *buffetLayout = new QVBoxLayout(buffet);
    buffetLayout->addWidget(new QLabel(u"Typ sestavy :"_s, buffet));
    m_buffetChoice = ChoiceList(TReportCatalogue::OfGroup(G::Bufet), buffet);
    buffetLayout->addWidget(m_buffetChoice);
    m_sumOnNewPage = new QCheckBox(u"Součet na nové straně"_s, buffet);
    m_cashOnly = new QCheckBox(u"Pouze hotovost"_s, buffet);
    buffetLayout->addWidget(m_sumOnNewPage);
    buffetLayout->addWidget(m_cashOnly);
    m_settings->addWidget(buffet);
    return m_settings;
}

QWidget *TFormPrint::MakeListGroup(TFilterList list)
{
    auto *box = new QGroupBox(TPrintSelection::ListCaption(list));
    box->setCheckable(true);
    box->setChecked(false);
    auto *layout = new QVBoxLayout(box);
    auto *items = new QListWidget(box);
    layout->addWidget(items);
    // Both arrays are indexed by the list's enum value, which FillLists, ChooseGroup and
    // ShowSelection rely on.
    m_listBoxes[int(list)] = box;
    m_lists[int(list)] = items;
    connect(box, &QGroupBox::toggled, this, [this, list](bool on) {
        m_selection.SetSwitchedOn(list, on);
        Refresh();
    });
    // Row numbers map to items because FillLists adds the items in the order it passes them to
    // SetItems.
    connect(items, &QListWidget::itemChanged, this, [this, list, items](QListWidgetItem *item) {
        m_selection.SetTicked(list, items->row(item), item->checkState() == Qt::Checked);
        Refresh();
    });
    return box;
}

QWidget *TFormPrint::MakeFilters()
{
    auto *tabs = new QTabWidget(this);
    const QList<QPair<QString, QList<L>>> pages{
        {u" Skupiny "_s, {L::Trida, L::Kategorie, L::Skupina}},
        {u" Platby  "_s, {L::ZpusobPlatby, L::DruhPlatby}},
        {u" Chody "_s, {L::Chody}},
        {u" Místa "_s, {L::Vydejny, L::Strediska, L::Pokladny}},
        {u"Bufet"_s, {L::BufSkupiny}},
        {u" Ostatní "_s, {L::Firmy, L::Stravnici}}};
    // Each tab holds its lists side by side.
    for (const auto &[caption, lists] : pages) {
        auto *page = new QWidget;
        auto *layout = new QHBoxLayout(page);
        for (const L list : lists)
            layout->addWidget(MakeListGroup(list));
        tabs->addTab(page, caption);
    }
    tabs->addTab(MakePeriod(), u" Datum "_s);
    // The dialog opens on the date tab, the last one added.
    tabs->setCurrentIndex(tabs->count() - 1);
    return tabs;
}

QWidget *TFormPrint::MakePeriod()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    auto make = [page, layout](const QString &label, const QString &format) {
        layout->addWidget(new QLabel(label, page));
        // The month picker names the month in the nominative, the days in the genitive.
        QDateEdit *edit = format.startsWith(u'd') ? new QDateEdit(page) : new TMonthEdit(page);
        edit->setCalendarPopup(true);
        edit->setLocale(ProgramLocale());
        edit->setDisplayFormat(format);
        layout->addWidget(edit);
        return edit;
    };
    m_day = make(u"Určení dne :"_s, u"d. MMMM yyyy"_s);
    m_month = make(u"Výběr měsíce :"_s, u"MMMM yyyy"_s);
    m_from = make(u"Od data :"_s, u"d. MMMM yyyy"_s);
    m_to = make(u"Do data :"_s, u"d. MMMM yyyy"_s);
    layout->addWidget(new QLabel(u"Vybraný rozsah :"_s, page));
    m_range = new QLabel(page);
    layout->addWidget(m_range);
    layout->addStretch();
    // Each picker writes to the selection, and SyncPeriod then redisplays all four from it. The
    // m_syncing guard stops that redisplay from writing back.
    connect(m_day, &QDateEdit::dateChanged, this, [this](const QDate &d) {
        if (m_syncing)
            return;
        m_selection.PickDay(d);
        SyncPeriod();
    });
    connect(m_month, &QDateEdit::dateChanged, this, [this](const QDate &d) {
        if (m_syncing)
            return;
        m_selection.PickMonth(d);
        SyncPeriod();
    });
    connect(m_from, &QDateEdit::dateChanged, this, [this](const QDate &d) {
        if (m_syncing)
            return;
        m_selection.SetFrom(d);
        SyncPeriod();
    });
    connect(m_to, &QDateEdit::dateChanged, this, [this](const QDate &d) {
        if (m_syncing)
            return;
        m_selection.SetTo(d);
        SyncPeriod();
    });
    return page;
}

void TFormPrint::SyncPeriod()
{
    // The pickers show the selection's period; their own signals are not fed back.
    m_syncing = true;
    m_day->setDate(m_selection.Day());
    m_month->setDate(m_selection.Day());
    m_from->setDate(m_selection.From());
    m_to->setDate(m_selection.To());
    m_syncing = false;
    // Refresh runs because the window and filter captions come from the selection.
    m_range->setText(m_selection.RangeText());
    Refresh();
}

void TFormPrint::FillLists()
{
    for (int i = 0; i < FilterListCount; ++i) {
        const auto list = TFilterList(i);
        // Each list has its own query. Column 0 is the item's id and column 1 its text; a
        // statement that fails to open leaves the list empty.
        TADOQueryTorvik query(nullptr, u"Seznam"_s);
        QVector<TPrintSelection::TItem> items;
        if (query.OpenText(TPrintSelection::ListStatement(list)))
            for (const QVariantList &row : query.Rows())
                items << TPrintSelection::TItem{row.value(0).toLongLong(), row.value(1).toString()};
        // When the selection does not take the items, the widget keeps what it showed.
        if (!m_selection.SetItems(list, items))
            continue;
        QListWidget *widget = m_lists[i];
        // Blocked so that adding items and setting their check state does not reach SetTicked.
        const QSignalBlocker blocker(widget);
        widget->clear();
        for (const auto &item : items) {
            auto *row = new QListWidgetItem(item.text, widget);
            row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
            row->setCheckState(Qt::Unchecked);
        }
    }
    Refresh();
}

void TFormPrint::ChooseGroup(TReportGroupKind group)
{
    m_selection.SetGroup(group);
    m_groupButtons->button(int(group))->setChecked(true);
    // Depends on the page order in MakeSettings matching Groups.
    m_settings->setCurrentIndex(int(group) - 1);
    // Only the lists that the selection enables for this group can be used.
    for (int i = 0; i < FilterListCount; ++i)
        m_listBoxes[i]->setEnabled(m_selection.IsEnabled(TFilterList(i)));
    Refresh();
}

const TCatalogueEntry *TFormPrint::ChosenEntry() const
{
    const G group = m_selection.Group();
    const QVector<const TCatalogueEntry *> entries = TReportCatalogue::OfGroup(group);
    int index = 0;
    switch (group) {
    // An empty choice list returns -1 here, which yields no entry below.
    case G::PoctyJidel: index = m_countsChoice->checkedId(); break;
    case G::JmennePrehledy: index = m_nameChoice->currentRow(); break;
    case G::Platby: index = m_paymentChoice->currentRow(); break;
    case G::PrehledStravy: index = m_overviewChoice->checkedId(); break;
    case G::Cipy: index = m_chipsChoice->checkedId(); break;
    case G::Bufet: index = m_buffetChoice->currentRow(); break;
    // Groups without a choice widget keep index 0, their first catalogue entry.
    case G::Uzaverka:
    case G::Uzivatelske: break;
    }
    return index >= 0 && index < entries.size() ? entries.at(index) : nullptr;
}

void TFormPrint::ChooseEntry(const QString &command)
{
    const TCatalogueEntry *entry = TReportCatalogue::Find(command);
    if (!entry)
        return;
    // The group is set first so its page and list boxes are in place before the choice is moved.
    ChooseGroup(entry->group);
    const int index = int(TReportCatalogue::OfGroup(entry->group).indexOf(entry));
    switch (entry->group) {
    case G::PoctyJidel: m_countsChoice->button(index)->setChecked(true); break;
    case G::JmennePrehledy: m_nameChoice->setCurrentRow(index); break;
    case G::Platby: m_paymentChoice->setCurrentRow(index); break;
    case G::PrehledStravy: m_overviewChoice->button(index)->setChecked(true); break;
    case G::Cipy: m_chipsChoice->button(index)->setChecked(true); break;
    case G::Bufet: m_buffetChoice->setCurrentRow(index); break;
    case G::Uzaverka:
    case G::Uzivatelske: break;
    }
    Refresh();
}

void TFormPrint::SetPeriod(const QDate &from, const QDate &to)
{
    m_selection.SetFrom(from);
    m_selection.SetTo(to);
    SyncPeriod();
}

void TFormPrint::Tick(TFilterList list, int index, bool ticked)
{
    // Checking the box fires toggled, which switches the list on in the selection. Setting the
    // item's state fires itemChanged, which ticks it there. An index past the end changes nothing.
    m_listBoxes[int(list)]->setChecked(true);
    if (QListWidgetItem *item = m_lists[int(list)]->item(index))
        item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

void TFormPrint::ShowSelection()
{
    for (int i = 0; i < FilterListCount; ++i) {
        const TFilterList list = TFilterList(i);
        // Blocked so the copy into the widgets does not write back into the selection or refresh
        // once per item.
        const QSignalBlocker boxBlocker(m_listBoxes[i]);
        const QSignalBlocker listBlocker(m_lists[i]);
        m_listBoxes[i]->setChecked(m_selection.IsSwitchedOn(list));
        for (int row = 0; row < m_lists[i]->count(); ++row)
            m_lists[i]->item(row)->setCheckState(m_selection.IsTicked(list, row) ? Qt::Checked
                                                                                : Qt::Unchecked);
    }
}

void TFormPrint::Refresh()
{
    const TCatalogueEntry *entry = ChosenEntry();
    // A report chosen again comes with the filters this operator last built it with.
    if (entry != m_filtersOf) {
        m_filtersOf = entry;
        if (entry && TPrintFilterMemory::Recall(m_context.operatorName, entry->command, m_selection))
            ShowSelection();
    }
    m_filterBox->setTitle(m_selection.FilterCaption());
    setWindowTitle(m_selection.WindowCaption());
    m_showFilter->setEnabled(entry && !m_selection.FilterDescription(entry->clause).isEmpty());
    // Likewise the form's landscape default is applied only on a change of entry, so the
    // operator's own tick stays while they adjust filters.
    if (m_landscape && entry != m_landscapeOf) {
        m_landscapeOf = entry;
        m_landscape->setChecked(entry
                                && TCatalogueReport::Definition(*entry, {}).landscape);
    }
}

void TFormPrint::ShowFilter()
{
    const TCatalogueEntry *entry = ChosenEntry();
    if (!entry)
        return;
    ShowInfo(m_selection.FilterDescription(entry->clause) + u'\n' + m_selection.CaptionSummary());
}

void TFormPrint::BuildReport()
{
    const TCatalogueEntry *entry = ChosenEntry();
    if (!entry)
        return;
    // The filters are remembered before building, so they are kept even when the build fails.
    TPrintFilterMemory::Remember(m_context.operatorName, entry->command, m_selection);
    // General reports take only the period, with no filter clause, period check or table check.
    // Their title falls back to the group caption when the entry has no choice text.
    if (entry->Has(GeneralPath)) {
        TReportTexts texts;
        texts.dateFrom = m_selection.From().toString(u"d.M.yyyy");
        texts.dateTo = m_selection.To().toString(u"d.M.yyyy");
        texts.printed = TCanteenClock::Now();
        if (m_context.status)
            m_context.status->SetStatus(u"Probíhá příprava sestavy. Čekejte, prosím..."_s);
        // The dialog is disabled while the build runs so no setting changes under it.
        setEnabled(false);
        const std::optional<TBuiltReport> built = TCatalogueReport::BuildGeneral(
            m_context.mainSetFile, TCatalogueReport::GeneralKeyPrefix(*entry),
            entry->choice.isEmpty() ? TPrintSelection::GroupCaption(entry->group).trimmed()
                                    : entry->choice,
            {m_selection.From(), m_selection.To(), {}, 0}, texts);
        setEnabled(true);
        if (m_context.status)
            m_context.status->ClearStatus();
        if (!built) {
            ShowError(u"Chyba při výpočtu sestavy."_s);
            return;
        }
        TPreviewForm preview(*built, texts, this);
        emit PreviewShown();
        preview.exec();
        return;
    }
    const QString periodError = m_selection.PeriodError();
    // A period error matters only to entries that print a period.
    if (entry->hasPeriod && !periodError.isEmpty()) {
        ShowError(periodError);
        return;
    }
    // Said in front before any wait, not as the server's error under the wait window.
    if (const QString missing = TCatalogueReport::MissingTables(*entry); !missing.isEmpty()) {
        ShowWarning(missing);
        return;
    }
    TReportValues values{m_selection.From(), m_selection.To(), {}, 0};
    if (entry->Has(WorkingDaysInput)) {
        // The prompt starts at 22, and only whole numbers from 1 to 31 are accepted; cancelling
        // stops the build.
        QString text = u"22"_s;
        if (!InputBox(u"Počet pracovních dnů."_s, u"Zadejte počet"_s, QChar(), text))
            return;
        bool ok = false;
        values.workingDays = text.trimmed().toInt(&ok);
        if (!ok || values.workingDays < 1 || values.workingDays > 31) {
            ShowError(u"Počet pracovních dnů musí být celé číslo od 1 do 31."_s);
            return;
        }
    }
    std::optional<TBalanceLimit> limit;
    if (entry->Has(BalanceLimitSpecific) && m_limitBox->isChecked())
        limit = TBalanceLimit::Make(m_limitOp->currentText(), m_limitAmount->value());
    // The clause joins the entry's clause with the filters, the optional balance limit and the
    // cash-only box.
    values.clause =
        TReportCatalogue::ReportClause(*entry, m_selection, limit, m_cashOnly->isChecked());
    TReportTexts texts;
    texts.dateFrom = values.from.toString(u"d.M.yyyy");
    texts.dateTo = values.to.toString(u"d.M.yyyy");
    texts.filter = m_selection.FilterDescription(entry->clause);
    if (limit)
        texts.info = limit->Info();
    texts.printed = TCanteenClock::Now();
    if (m_context.status)
        m_context.status->SetStatus(u"Probíhá příprava sestavy"_s);
    // The terminal update is offered only when the entry asks for it and the terminal holds data.
    // Answering no builds from the database as it is.
    if (entry->Has(TerminalQuestion) && m_context.dataInTerminal && m_context.dataInTerminal()
        && ConfirmYesNo(u"Aktualizovat databáze podle terminálu ?"_s) && m_context.updateFromTerminal)
        m_context.updateFromTerminal(); // a failure has said so; the report is built as it is
    TCatalogueReport::TOptions options;
    options.calendar = m_calendar->isChecked();
    options.sumOnNewPage = m_sumOnNewPage->isChecked();
    options.landscape = m_landscape->isChecked();
    options.tarmo = m_context.tarmo;
    options.closedDays = m_context.closedDays;
    // Read once, so every statement of this build sees the same setting.
    const bool bezDotace = m_context.bezDotace && m_context.bezDotace();
    TReportBuilder builder({m_context.mainSetFile, [bezDotace] { return bezDotace; }, m_context.status});
    QHash<QString, TReportDataSet> sets;
    setEnabled(false);
    const std::optional<TBuiltReport> built = TCatalogueReport::Build(
        builder, m_context.mainSetFile, bezDotace, *entry, values, options, texts, &sets);
    setEnabled(true);
    if (!built) {
        // A report with a part missing is never shown.
        if (m_context.status)
            m_context.status->ClearStatus();
        return;
    }
    // The export takes the names overview's data set by those field names. It is comma-delimited,
    // with two decimals for price and contribution. An export error is shown, but the preview
    // still follows.
    if (entry->Has(KvsExport) && ConfirmYesNo(u"Vytvořit exportní soubor ?"_s)) {
        const QString file = ChooseSaveFile(u"Export"_s, QString(), QString(),
                                            u"*.csv (*.csv);;*.* (*)"_s);
        if (!file.isEmpty()) {
            TDataExports exports;
            exports.Headings = {u"Jméno"_s, u"Rodné číslo"_s, u"Třída"_s,
                                u"Počet dotovaných jídel"_s, u"Cena"_s, u"Příspěvek"_s};
            const QString error = exports.Export(
                sets.value(u"JmenPrehledyC1"_s), file, u',',
                {u"stravjm"_s, u"rodcislo"_s, u"tridatxt"_s, u"kusu"_s, u"dotacena"_s, u"prisp"_s},
                {{u"dotacena"_s, 2}, {u"prisp"_s, 2}});
            if (!error.isEmpty())
                ShowError(error);
        }
    }
    // The preview runs modally after PreviewShown is emitted.
    TPreviewForm preview(*built, texts, this);
    emit PreviewShown();
    preview.exec();
}
// Returns the mirrored program status shown in the dialog's status panel.
QString TFormPrint::StatusPanelText() const
{
    return m_statusPanel->text();
}


#include "moc_TFormPrint.cpp"
