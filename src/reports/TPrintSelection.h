#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include <array>
#include <optional>

// The twelve filter lists of the print dialog, in the order of a report group's mask.
enum class TFilterList {
    Trida,
    Kategorie,
    Skupina,
    ZpusobPlatby,
    DruhPlatby,
    Chody,
    Vydejny,
    Strediska,
    Firmy,
    Pokladny,
    Stravnici,
    BufSkupiny
};
inline constexpr int FilterListCount = 12;

// The report groups of the dialog's tool bar; the values are the buttons' tags.
enum class TReportGroupKind {
    Uzaverka = 1,
    PoctyJidel = 2,
    JmennePrehledy = 3,
    Platby = 4,
    PrehledStravy = 5,
    Cipy = 6,
    Uzivatelske = 7,
    Bufet = 8
};

// One filter list's column of a report's clause: "AND column IN (ids)" (or "WHERE …").
struct TClauseColumn
{
    TFilterList list;
    QString column;
    bool where = false;
};

// What the print dialog has chosen, without widgets: the group with its mask, the period, the
// twelve filter lists with their ticks, and the texts and SQL clauses made of them.
class TPrintSelection
{
public:
    struct TItem
    {
        qint64 id = 0;
        QString text;
        friend bool operator==(const TItem &, const TItem &) = default;
    };

    TPrintSelection();

    // The group's tool button caption (" Uzávěrka "), its mask of twelve "1"/"0".
    static QString GroupCaption(TReportGroupKind group);
    static QString GroupMask(TReportGroupKind group);
    // The list's group caption ("Třída"), description label ("Třída : "), summary word
    // (", Třída") and the statement that fills it.
    static QString ListCaption(TFilterList list);
    static QString ListLabel(TFilterList list);
    static QString ListSummaryWord(TFilterList list);
    static QString ListStatement(TFilterList list);
    // The lists in the caption summary's and in the description's order (they differ).
    static QVector<TFilterList> SummaryOrder();
    static QVector<TFilterList> DescriptionOrder();

    void SetGroup(TReportGroupKind group);
    TReportGroupKind Group() const { return m_group; }
    bool IsEnabled(TFilterList list) const;

    // Replaces the list's items only when their texts or ids differ (then the ticks go);
    // true when replaced.
    bool SetItems(TFilterList list, const QVector<TItem> &items);
    const QVector<TItem> &Items(TFilterList list) const;
    void SetSwitchedOn(TFilterList list, bool on);
    bool IsSwitchedOn(TFilterList list) const;
    void SetTicked(TFilterList list, int index, bool ticked);
    bool IsTicked(TFilterList list, int index) const;
    // Switched on and with something ticked: the list filters.
    bool Filters(TFilterList list) const;

    // "Určení dne :": all four pickers to the day. "Výběr měsíce :": the month of the date.
    void PickDay(const QDate &day);
    void PickMonth(const QDate &date);
    void SetFrom(const QDate &from) { m_from = from; }
    void SetTo(const QDate &to) { m_to = to; }
    QDate Day() const { return m_day; }
    QDate From() const { return m_from; }
    QDate To() const { return m_to; }
    // The operator's message when the period cannot be used, else empty.
    QString PeriodError() const;

    // "Vybraný rozsah :": "1. března 2026 - 31. března 2026".
    QString RangeText() const;
    // "(1.3.2026 - 31.3.2026, Třída, Kategorie)": the lists enabled, switched on and ticked.
    QString CaptionSummary() const;
    // " Filtrace sestavy - " + the group's caption + the summary.
    QString FilterCaption() const;
    // "Tiskové sestavy - " + the group's caption + the summary.
    QString WindowCaption() const;
    // One line per list of the report's clause that filters, in the description order: the
    // label and the ticked texts as comma text. Empty for a report without a clause.
    QString FilterDescription(const QVector<TClauseColumn> &clause) const;
    // The SQL clause of the columns, in their order, parts joined without separators.
    QString Clause(const QVector<TClauseColumn> &clause) const;

    // The ticked ids of a list, in list order.
    QList<qint64> TickedIds(TFilterList list) const;

    // A day in the genitive form of its month ("1. března 2026"), a month in the nominative
    // ("březen 2026").
    static QString DayText(const QDate &day);
    static QString MonthText(const QDate &month);

private:
    struct TListState
    {
        QVector<TItem> items;
        QVector<bool> ticked;
        bool switchedOn = false;
    };

    TReportGroupKind m_group = TReportGroupKind::PoctyJidel;
    QDate m_day, m_from, m_to;
    std::array<TListState, FilterListCount> m_lists;
};

// The closure's balance limit: its clause part and the info text its header appends.
struct TBalanceLimit
{
    QString op = QStringLiteral("=");
    qint64 amount = 0;

    static QStringList Operators();
    // None when the operator is not one of the list.
    static std::optional<TBalanceLimit> Make(const QString &op, qint64 amount);
    QString Clause() const;
    QString Info() const;
};
