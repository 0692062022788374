/*
 * Builds a group box with two date fields and four check lists, fills the lists from code-list
 * queries, and turns the ticks into SQL filter text and report headings. Load runs one query per
 * list and passes (id, text) pairs to SetItems, which stores each id under Qt::UserRole. Checked,
 * SetChecked and Condition read that role back, while Description reads the item texts. Index i
 * means the same list in kTitles, the Load statements and the TList enum, so the three must stay
 * in the same order.
 */
#include "controls/TFiltraceSestavy.h"

#include "base/TCanteenClock.h"
#include "data/TADOQueryX.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>

using namespace Qt::StringLiterals;

namespace {

// Indexed by TList, so this order must match Categories, Groups, Classes, Points.
const QString kTitles[4] = {u"Kategorie"_s, u"Skupiny"_s, u"Třídy"_s, u"Výdejny"_s};

QDateEdit *DateField(QWidget *parent)
{
    auto *edit = new QDateEdit(TCanteenClock::Today(), parent);
    edit->setCalendarPopup(true);
    // Same format as RangeText, so the heading shows the dates as the fields do.
    edit->setDisplayFormat(u"d.M.yyyy"_s);
    edit->setMinimumWidth(120);
    return edit;
}

} // namespace

TFiltraceSestavy::TFiltraceSestavy(QWidget *parent) : QGroupBox(u" Filtrace sestavy "_s, parent)
{
    auto *layout = new QGridLayout(this);
    layout->addWidget(new QLabel(u"Datum od :"_s, this), 0, 0);
    m_from = DateField(this);
    layout->addWidget(m_from, 0, 1);
    layout->addWidget(new QLabel(u"Datum do :"_s, this), 0, 2);
    m_to = DateField(this);
    layout->addWidget(m_to, 0, 3);
    // Grid row 1 holds the captions and row 2 the lists, one column per TList value.
    for (int i = 0; i < 4; ++i) {
        layout->addWidget(new QLabel(kTitles[i] + u" :"_s, this), 1, i);
        m_lists[i] = new QListWidget(this);
        m_lists[i]->setMinimumHeight(120);
        layout->addWidget(m_lists[i], 2, i);
    }
}

void TFiltraceSestavy::SetItems(TList list, const QList<QPair<int, QString>> &items)
{
    QListWidget *widget = m_lists[list];
    // Clearing drops the old items with their ticks, so every refill starts with nothing ticked.
    widget->clear();
    for (const auto &[id, text] : items) {
        auto *item = new QListWidgetItem(text, widget);
        item->setData(Qt::UserRole, id);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
}

void TFiltraceSestavy::Load()
{
    static const QString statements[4] = {
        u"SELECT Kategorie_Id AS Id, KategorieTxt AS Txt FROM tkategorie ORDER BY KategorieTxt"_s,
        u"SELECT Skupina_Id AS Id, SkupinaTxt AS Txt FROM tskupiny ORDER BY SkupinaTxt"_s,
        u"SELECT Trida_Id AS Id, TridaTxt AS Txt FROM ttridy ORDER BY TridaTxt"_s,
        u"SELECT Vydejna_Id AS Id, VydejnaTxt AS Txt FROM tvydejny ORDER BY VydejnaTxt"_s};
    for (int i = 0; i < 4; ++i) {
        // A fresh query per statement; when OpenText fails, the list is still cleared by SetItems
        // with no items.
        TADOQueryX query(nullptr, u"FiltraceSestavy"_s);
        QList<QPair<int, QString>> items;
        if (query.OpenText(statements[i]))
            for (query.First(); !query.Eof(); query.Next())
                items << qMakePair(query.AsIntegerDef(u"Id"_s), query.AsStringDef(u"Txt"_s));
        SetItems(TList(i), items);
    }
}

QDate TFiltraceSestavy::From() const
{
    return m_from->date();
}

QDate TFiltraceSestavy::To() const
{
    return m_to->date();
}

void TFiltraceSestavy::SetRange(const QDate &from, const QDate &to)
{
    m_from->setDate(from);
    m_to->setDate(to);
}

QList<int> TFiltraceSestavy::Checked(TList list) const
{
    QList<int> ids;
    const QListWidget *widget = m_lists[list];
    for (int row = 0; row < widget->count(); ++row)
        if (widget->item(row)->checkState() == Qt::Checked)
            ids << widget->item(row)->data(Qt::UserRole).toInt();
    return ids;
}

void TFiltraceSestavy::SetChecked(TList list, const QList<int> &ids)
{
    QListWidget *widget = m_lists[list];
    for (int row = 0; row < widget->count(); ++row) {
        QListWidgetItem *item = widget->item(row);
        // Every item is set either way, so SetChecked replaces the whole tick set rather than
        // adding to it; ids with no matching item are ignored.
        item->setCheckState(ids.contains(item->data(Qt::UserRole).toInt()) ? Qt::Checked
                                                                           : Qt::Unchecked);
    }
}

QString TFiltraceSestavy::Condition(TList list, const QString &column) const
{
    const QList<int> ids = Checked(list);
    // Nothing ticked means no filter, so the caller can append the result unconditionally.
    if (ids.isEmpty())
        return {};
    QStringList numbers;
    for (const int id : ids)
        numbers << QString::number(id);
    // For ids 3 and 7 and column "Kategorie_Id" this gives "AND Kategorie_Id IN (3,7) "; the
    // leading AND and trailing space let it follow an existing WHERE and precede more text.
    return u"AND "_s + column + u" IN ("_s + numbers.join(u',') + u") "_s;
}

QString TFiltraceSestavy::RangeText() const
{
    return u"Od %1 do %2"_s.arg(From().toString(u"d.M.yyyy"_s), To().toString(u"d.M.yyyy"_s));
}

QString TFiltraceSestavy::Description() const
{
    QStringList lines;
    for (int i = 0; i < 4; ++i) {
        QStringList texts;
        for (int row = 0; row < m_lists[i]->count(); ++row)
            if (m_lists[i]->item(row)->checkState() == Qt::Checked)
                texts << m_lists[i]->item(row)->text();
        // Lists without ticks add no line, so with no ticks at all the description is empty.
        if (!texts.isEmpty())
            lines << kTitles[i] + u" : "_s + texts.join(u", "_s);
    }
    return lines.join(u'\n');
}

#include "moc_TFiltraceSestavy.cpp"
