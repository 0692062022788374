#include "reports/TPrintSelection.h"

#include "base/TCanteenClock.h"
#include "base/ProgramLocale.h"
#include "base/TextRoutines.h"

using namespace Qt::StringLiterals;

namespace {

int Index(TFilterList list)
{
    return int(list);
}

struct TListInfo
{
    const char16_t *caption;
    const char16_t *label;
    const char16_t *word;
    const char16_t *statement;
};

// In mask order.
const TListInfo ListInfos[FilterListCount] = {
    {u"Třída", u"Třída : ", u", Třída", u"SELECT Trida_Id, TridaTxt FROM ttridy ORDER BY TridaTxt"},
    {u"Kategorie", u"Kategorie : ", u", Kategorie",
     u"SELECT Kategorie_Id, KategorieTxt FROM tkategorie ORDER BY KategorieTxt"},
    {u"Skupina", u"Skupina : ", u", Skupina",
     u"SELECT Skupina_Id, SkupinaTxt FROM tskupiny ORDER BY SkupinaTxt"},
    {u"Způsob platby", u"Způsob platby : ", u", Způsob platby",
     u"SELECT ZpusobPlatby_Id, ZpusobPlatbyTxt FROM tzpusobplatby ORDER BY ZpusobPlatbyTxt"},
    {u"Druh platby", u"Druh platby : ", u", Druh platby",
     u"SELECT DruhPlatby_Id, DruhPlatbyTxt FROM tdruhplatby ORDER BY DruhPlatbyTxt"},
    {u"Chody", u"Chod : ", u", Chod", u"SELECT Chod_Id, ChodTxt FROM tchody ORDER BY ChodTxt"},
    {u"Výdejny", u"Výdejna : ", u", Výdejna",
     u"SELECT Vydejna_Id, VydejnaTxt FROM tvydejny ORDER BY VydejnaTxt"},
    {u"Střediska", u"Středisko : ", u", Středisko", u"SELECT id, nazev FROM strediska ORDER BY nazev"},
    {u"Firmy", u"Firma : ", u", Firma",
     u"SELECT id, nazev FROM dodavatel WHERE ss IN (0,1) ORDER BY nazev"},
    {u"Pokladny", u"Pokladna : ", u", Pokladna", u"SELECT id, nazev FROM bufpokladny ORDER BY nazev"},
    {u"Strávníci", u"Strávník : ", u", Strávník",
     u"SELECT tss.stravnik_id, CONCAT(StravnikPrijmeni, \" \", StravnikJmeno, \" - \", "
     u"stravnikvarsymbol, \"/\", kategorietxt) as strav FROM tstravnicistat as tss left join "
     u"tstravnici as ts on tss.stravnik_id = ts.stravnik_id left join tkategorie as tk on "
     u"ts.kategorie_id = tk.kategorie_id where not (CONCAT(StravnikPrijmeni, \" \", "
     u"StravnikJmeno, \" - \", stravnikvarsymbol, \" \", kategorietxt) is null) ORDER BY strav"},
    {u"Skupiny - bufet", u"Buf.skupina : ", u", Buf.skupina",
     u"SELECT id, nazev FROM bufskup ORDER BY nazev"},
};

} // namespace

TPrintSelection::TPrintSelection()
{
    PickMonth(TCanteenClock::Today());
}

QString TPrintSelection::GroupCaption(TReportGroupKind group)
{
    switch (group) {
    case TReportGroupKind::Uzaverka: return u" Uzávěrka "_s;
    case TReportGroupKind::PoctyJidel: return u" Počty jídel "_s;
    case TReportGroupKind::JmennePrehledy: return u" Jmenné přehledy "_s;
    case TReportGroupKind::Platby: return u" Platby "_s;
    case TReportGroupKind::PrehledStravy: return u" Přehled stravy "_s;
    case TReportGroupKind::Cipy: return u" Čipy "_s;
    case TReportGroupKind::Uzivatelske: return u" Uživatelské "_s;
    case TReportGroupKind::Bufet: return u" Bufet"_s;
    }
    return {};
}

QString TPrintSelection::GroupMask(TReportGroupKind group)
{
    switch (group) {
    case TReportGroupKind::Uzaverka: return u"111000000000"_s;
    case TReportGroupKind::PoctyJidel: return u"111000100000"_s;
    case TReportGroupKind::JmennePrehledy: return u"111001100010"_s;
    case TReportGroupKind::Platby: return u"111110000100"_s;
    case TReportGroupKind::Bufet: return u"111000000011"_s;
    case TReportGroupKind::PrehledStravy:
    case TReportGroupKind::Cipy:
    case TReportGroupKind::Uzivatelske: break;
    }
    return u"000000000000"_s;
}

QString TPrintSelection::ListCaption(TFilterList list)
{
    return QString::fromUtf16(ListInfos[Index(list)].caption);
}

QString TPrintSelection::ListLabel(TFilterList list)
{
    return QString::fromUtf16(ListInfos[Index(list)].label);
}

QString TPrintSelection::ListSummaryWord(TFilterList list)
{
    return QString::fromUtf16(ListInfos[Index(list)].word);
}

QString TPrintSelection::ListStatement(TFilterList list)
{
    return QString::fromUtf16(ListInfos[Index(list)].statement);
}

QVector<TFilterList> TPrintSelection::SummaryOrder()
{
    QVector<TFilterList> order;
    for (int i = 0; i < FilterListCount; ++i)
        order << TFilterList(i);
    return order;
}

QVector<TFilterList> TPrintSelection::DescriptionOrder()
{
    // Pokladna stands before Firma here, unlike in the mask and the summary.
    using L = TFilterList;
    return {L::Trida,     L::Kategorie, L::Skupina, L::ZpusobPlatby, L::DruhPlatby, L::Chody,
            L::Vydejny,   L::Strediska, L::Pokladny, L::Firmy,       L::Stravnici,  L::BufSkupiny};
}

void TPrintSelection::SetGroup(TReportGroupKind group)
{
    m_group = group;
}

bool TPrintSelection::IsEnabled(TFilterList list) const
{
    return GroupMask(m_group).at(Index(list)) == u'1';
}

bool TPrintSelection::SetItems(TFilterList list, const QVector<TItem> &items)
{
    TListState &state = m_lists[Index(list)];
    if (state.items == items)
        return false;
    state.items = items;
    state.ticked = QVector<bool>(items.size(), false);
    return true;
}

const QVector<TPrintSelection::TItem> &TPrintSelection::Items(TFilterList list) const
{
    return m_lists[Index(list)].items;
}

void TPrintSelection::SetSwitchedOn(TFilterList list, bool on)
{
    m_lists[Index(list)].switchedOn = on;
}

bool TPrintSelection::IsSwitchedOn(TFilterList list) const
{
    return m_lists[Index(list)].switchedOn;
}

void TPrintSelection::SetTicked(TFilterList list, int index, bool ticked)
{
    TListState &state = m_lists[Index(list)];
    if (index >= 0 && index < state.ticked.size())
        state.ticked[index] = ticked;
}

bool TPrintSelection::IsTicked(TFilterList list, int index) const
{
    const TListState &state = m_lists[Index(list)];
    return index >= 0 && index < state.ticked.size() && state.ticked.at(index);
}

bool TPrintSelection::Filters(TFilterList list) const
{
    const TListState &state = m_lists[Index(list)];
    return state.switchedOn && state.ticked.contains(true);
}

QList<qint64> TPrintSelection::TickedIds(TFilterList list) const
{
    const TListState &state = m_lists[Index(list)];
    QList<qint64> ids;
    for (int i = 0; i < state.items.size(); ++i)
        if (state.ticked.at(i))
            ids << state.items.at(i).id;
    return ids;
}

void TPrintSelection::PickDay(const QDate &day)
{
    m_day = m_from = m_to = day;
}

void TPrintSelection::PickMonth(const QDate &date)
{
    m_day = date;
    m_from = QDate(date.year(), date.month(), 1);
    m_to = QDate(date.year(), date.month(), date.daysInMonth());
}

QString TPrintSelection::PeriodError() const
{
    if (!m_from.isValid() || !m_to.isValid())
        return u"Zadejte datum od i do."_s;
    if (m_from > m_to)
        return u"Datum od je pozdější než datum do."_s;
    return {};
}

QString TPrintSelection::DayText(const QDate &day)
{
    return u"%1. %2 %3"_s.arg(day.day())
        .arg(ProgramLocale().monthName(day.month(), QLocale::LongFormat))
        .arg(day.year());
}

QString TPrintSelection::MonthText(const QDate &month)
{
    return u"%1 %2"_s.arg(ProgramLocale().standaloneMonthName(month.month(), QLocale::LongFormat))
        .arg(month.year());
}

QString TPrintSelection::RangeText() const
{
    return DayText(m_from) + u" - "_s + DayText(m_to);
}

QString TPrintSelection::CaptionSummary() const
{
    QString summary = u"("_s + m_from.toString(u"d.M.yyyy") + u" - "_s
                      + m_to.toString(u"d.M.yyyy");
    for (const TFilterList list : SummaryOrder())
        if (IsEnabled(list) && Filters(list))
            summary += ListSummaryWord(list);
    return summary + u")"_s;
}

QString TPrintSelection::FilterCaption() const
{
    return u" Filtrace sestavy - "_s + GroupCaption(m_group) + CaptionSummary();
}

QString TPrintSelection::WindowCaption() const
{
    return u"Tiskové sestavy - "_s + GroupCaption(m_group) + CaptionSummary();
}

QString TPrintSelection::FilterDescription(const QVector<TClauseColumn> &clause) const
{
    QStringList lines;
    for (const TFilterList list : DescriptionOrder()) {
        const bool inClause = std::any_of(clause.cbegin(), clause.cend(),
                                          [list](const TClauseColumn &c) { return c.list == list; });
        if (!inClause || !Filters(list))
            continue;
        const TListState &state = m_lists[Index(list)];
        QStringList texts;
        for (int i = 0; i < state.items.size(); ++i)
            if (state.ticked.at(i))
                texts << state.items.at(i).text;
        lines << ListLabel(list) + CommaText(texts);
    }
    return lines.join(u'\n');
}

QString TPrintSelection::Clause(const QVector<TClauseColumn> &clause) const
{
    QString sql;
    for (const TClauseColumn &column : clause) {
        if (!Filters(column.list))
            continue;
        QStringList ids;
        for (const qint64 id : TickedIds(column.list))
            ids << QString::number(id);
        sql += (column.where ? u"WHERE "_s : u"AND "_s) + column.column + u" IN ("_s
               + ids.join(u',') + u")"_s;
    }
    return sql;
}

QStringList TBalanceLimit::Operators()
{
    return {u"="_s, u">"_s, u"<"_s, u"<>"_s};
}

std::optional<TBalanceLimit> TBalanceLimit::Make(const QString &op, qint64 amount)
{
    if (!Operators().contains(op))
        return std::nullopt;
    return TBalanceLimit{op, amount};
}

QString TBalanceLimit::Clause() const
{
    return u" AND (sel2.ZustatekKonta + IFNULL(sel1.Objed1DPHSUM,0)*(-1) + sel1.Castka) "_s + op
           + u' ' + QString::number(amount);
}

QString TBalanceLimit::Info() const
{
    return u"Zůstatek "_s + op + u' ' + QString::number(amount);
}
