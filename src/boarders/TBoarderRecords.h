#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class TLogger;

// A boarder's validity period as the period grid and dialog show it.
struct TBoarderPeriod
{
    int id = 0;          // Stravnici_Id
    int boarderId = 0;   // Stravnik_Id
    QDate from;
    QDate to;            // invalid: open (NULL or the zero date)
};

// The register's writes that are not plain row edits: a new boarder, the periods, the variable
// symbol checks, the web log-in data and the deletion with history. Every typed text goes into
// the statements escaped.
class TBoarderRecords
{
public:
    explicit TBoarderRecords(const QString &mainSetFile);

    struct TNewBoarder
    {
        int boarderId = 0;
        int periodId = 0;
    };
    // The person with the names typed and one open period from `from`, both or neither;
    // zeros when the insert failed.
    static TNewBoarder Create(const QString &surname, const QString &firstName, const QDate &from);

    // Another boarder's period valid on `today` with the symbol, as the save question names it
    // ("Novák Jan, ID12 (1.9.2026 - 30.6.2027)"); empty when there is none.
    static QString DuplicateVarSymbol(const QString &symbol, const QDate &today, int boarderId);
    // True when any period carries the symbol.
    static bool VarSymbolInUse(const QString &symbol);

    // The boarder's periods by their first day.
    static QList<TBoarderPeriod> Periods(int boarderId);
    static std::optional<TBoarderPeriod> Period(int periodId);
    // What a period change did: `done`, or refused with `refusal` for the operator (empty when
    // a statement failed and the query component has said why). Nothing is changed unless done.
    struct TPeriodChange
    {
        bool done = false;
        QString refusal;
        int periodId = 0; // the new period of a copy
    };
    // A copy of the period from `from` to `to` (invalid: open): the copied period ends the day
    // before when it would reach into the copy; the chip moves to the copy only when the copy
    // starts by `today`. Refused when the copy would overlap another period or end before it
    // starts. One transaction with the boarder's periods locked; every statement checked.
    TPeriodChange CopyPeriod(int periodId, const QDate &from, const QDate &to,
                             const QDate &today) const;
    // New first and last day; an invalid `to` stores an open period (NULL). Refused as above.
    static TPeriodChange SetPeriodDates(int periodId, const QDate &from, const QDate &to);
    // The refusal of a period from `from` to `to` among `others` (none when it fits).
    static QString PeriodRefusal(const QDate &from, const QDate &to,
                                 const QList<TBoarderPeriod> &others);

    enum class TPeriodDeletion { Deleted, LastPeriod, Failed };
    // Deletes the period unless it is the boarder's last one; the boarder's periods are locked
    // while they are counted, so two seats cannot delete the last two at once.
    static TPeriodDeletion DeletePeriod(int boarderId, int periodId);

    struct TWebLogin
    {
        QString name;
        QString password; // in plain text only between its making and the access sheet
    };
    // The log-in name: the first five letters of the surname in lower case, the first letter in
    // upper case, diacritics replaced by plain letters, then the digits.
    static QString WebLoginName(const QString &surname, const QString &digits);
    enum class TWebLoginIssue {
        NewName,  // a new log-in name too
        KeepName, // the log-in name stays (a new one when there is none)
    };
    // Gives the boarder a new password drawn from the system's cryptographic generator (and a new
    // log-in name whose six digits are random too, so that nobody works it out from the register)
    // and stores the name and the password's hash. Returns both; the password in plain text is
    // kept nowhere, it goes on the access sheet at once. Nothing when the person cannot be read
    // or written. A password set meanwhile on the web is replaced: the desk hands out the new one.
    static std::optional<TWebLogin> IssueWebLogin(int boarderId, TWebLoginIssue issue);

    // The access sheet: the template with %0:s the name and %1:s the password, split into lines,
    // without diacritics unless the printer supports them.
    static QStringList AccessSheetLines(const QString &templateText, const TWebLogin &login,
                                       bool keepDiacritics);

    // The boarder with his periods, orders, payments, closing balances and templates, all or
    // nothing; the event log names the operator. False (and nothing deleted) on a failure.
    // A boarder with a payment of a document is refused, naming it; a cash payment of a day a
    // printed hand-over closed keeps him too (the operator is told why).
    static bool DeleteWithHistory(int boarderId, const QString &operatorName, TLogger *logger);
    // Why the boarder may not be deleted with his history (a payment of his belongs to a
    // document); empty when he may; nothing when it could not be read.
    static std::optional<QString> DeleteRefusal(int boarderId);

private:
    // One run of each write, run again whole by the unit of work after a deadlock.
    TPeriodChange CopyPeriodOnce(int periodId, const QDate &from, const QDate &to,
                                 const QDate &today) const;
    static TPeriodChange SetPeriodDatesOnce(int periodId, const QDate &from, const QDate &to);
    static TPeriodDeletion DeletePeriodOnce(int boarderId, int periodId);
    QString m_mainSetFile;
};
