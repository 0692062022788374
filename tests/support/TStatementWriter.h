#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

// Writes bank statement files (KB BEST or ČSOB ABO) for the tests and the benchmark. Its fields
// are placed by a position table of its own, written from the banks' layouts and not shared with
// the reader, so that a position the reader gets wrong shows.
class TStatementWriter
{
public:
    enum class TLineEnd { CrLf, Cr, Lf };

    struct TItem
    {
        QString account = QStringLiteral("0000001234567890");
        QString bankCode = QStringLiteral("0100");
        // KB: 0 debit, 1 credit, 2 storno of a debit, 3 storno of a credit.
        // ABO: 1 debit, 2 credit, 4 storno of a debit, 5 storno of a credit.
        QString code;
        qint64 crowns = 100;
        int hundredths = 0;
        QString symbol = QStringLiteral("0000000815");
        QString text;
        QDate booking = QDate(2026, 3, 2);
        QString reference; // ABO: the bank's document number of the item
    };

    // What an ABO statement record says of itself. Unset turnovers and closing balance are
    // written as the items added after the record make them (lines added or edited by hand
    // count for nothing); a test sets one to break it.
    struct TTotals
    {
        QString account = QStringLiteral("0000001111111111");
        qint64 opening = 0; // hellers
        std::optional<qint64> closing;
        std::optional<qint64> debits;
        std::optional<qint64> credits;
    };

    // 1 KB BEST, 2 ČSOB ABO.
    explicit TStatementWriter(int bankaId);

    // KB: the file header "HO"; ABO has none.
    void AddHeader();
    // The statement record with its date ("51" / "074").
    void AddStatement(const QDate &date);
    void AddStatement(const QDate &date, const TTotals &totals);
    void AddItem(const TItem &item);
    // KB: the trailer "TO"; ABO has none.
    void AddTrailer();
    void AddLine(const QString &line) { m_lines.append(line); }

    // The item's line as it would be added.
    QString ItemLine(const TItem &item) const;
    QString StatementLine(const QDate &date) const;
    QString StatementLine(const QDate &date, const TTotals &totals) const;
    // A credit item in the writer's format.
    TItem Credit(qint64 crowns, int hundredths = 0) const;

    const QStringList &Lines() const { return m_lines; }
    QStringList &Lines() { return m_lines; }
    // The file in CP1250, each line ended (the last one only when `finalLineEnd`).
    QByteArray Bytes(TLineEnd end = TLineEnd::CrLf, bool finalLineEnd = true) const;
    bool Save(const QString &fileName, TLineEnd end = TLineEnd::CrLf) const;

private:
    // The last ABO statement record: where it is, what the test gave and what its items add up to.
    struct TOpen
    {
        qsizetype index = -1;
        TTotals totals;
        qint64 debits = 0;
        qint64 credits = 0;
    };
    void FillStatement();

    int m_bankaId;
    QStringList m_lines;
    TOpen m_open;
};
