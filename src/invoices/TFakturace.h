#pragma once

#include "base/TNumberPattern.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The invoices without their windows: the list statement, a new invoice's defaults, issuing with
// the invoice numbers shared by all seats and the lines stored as issued, posting the stored
// lines as payments, cancelling, crediting and deleting. Works on the calling thread's
// connection; the windows and `velimo invoice` call it.
class TFakturace
{
public:
    // The states of an invoice. A posted invoice is corrected by a credit note, never edited.
    enum TStav { Vystavena = 0, Zauctovana = 1, Stornovana = 2 };
    static QString StavText(int stav);

    // One row of tfaktury as the dialog edits it.
    struct TFaktura
    {
        int id = 0; // below 1: a new invoice
        QString cislo;
        QString vSymbol;
        QString cSymbol;
        int vystavitelId = 0;
        int platceId = 0;
        int kategorieId = 0; // 0: every category
        QDate vystaveni;
        QDate plneni;
        QDate splatnost;
        QDate od;
        QDate do_;
        QString zpusobPlatby;
        QString zahlavi;
        QString zapati;
        // Read, never saved: the state, the invoice a credit note corrects, and whether the
        // lines were stored when it was issued (not so for invoices from before).
        int stav = Vystavena;
        int puvodniId = 0;
        bool radkyUlozeny = false;
    };

    // The texts a seat remembers for its next invoice.
    struct TTexty
    {
        QString zahlavi;
        QString zapati;
        QString cSymbol;
        QString zpusobPlatby;
    };

    struct TResult
    {
        bool ok = false;
        QString message; // Czech, for the operator; empty on success
        QString detail;  // the server's words on a failure
        int id = 0;
        QString cislo;
        int count = 0;        // payments written by a posting, invoices issued
        int nextCounter = 0;  // the shared counter after a number was taken
        qint64 hellers = 0;   // the invoiced (issued) or posted amount
        bool overlap = false; // refused for an invoice of the payer already there
        QStringList skipped;  // issuing for every payer: why a payer was left out
    };

    // Invoices made without the dialog: for one payer, or for every payer with something to
    // bill in the period, with the seat's remembered texts, issued and supplied on `date`, due
    // 14 days later.
    struct TIssue
    {
        QDate od;
        QDate do_;
        int payerId = 0;  // 0: every payer with something to bill
        int issuerId = 0; // 0: the first of the issuers
        int categoryId = 0;
        QDate date;
    };

    // `mainSetFile`: the settings file with the stored statements (empty: the seat's);
    // `localSetFile`: the seat's own settings (empty: the seat's LocalSet.dat).
    explicit TFakturace(QString mainSetFile = {}, QString localSetFile = {});

    // The list of invoices, each with its count of posted payments (Platby); with a range, the
    // invoices issued in it.
    static QString ListStatement(const QDate &from = {}, const QDate &to = {});

    // The choices of the dialog, by name: the canteen's own firms that issue invoices, every
    // firm named in a firm column of the price list or as a category's chip firm, and the
    // categories whose price rows or chips bill the payer.
    struct TChoice
    {
        int id = 0;
        QString name;
    };
    static QList<TChoice> Issuers();
    static QList<TChoice> Payers();
    static QList<TChoice> Categories(int payerId);

    // The invoice counter shared by the seats: none until first used (or when it cannot be
    // read); setting it makes the settings row when there is none. False when it failed.
    static std::optional<int> SharedCounter();
    static bool SetSharedCounter(int counter);

    // The seat's numbering: prefix, fill character, width and suffix with its own counter;
    // a missing counter or width counts as 1.
    TNumberPattern SeatPattern() const;
    TTexty RememberedTexts() const;
    void RememberTexts(const TTexty &texty) const;

    // A new invoice as the dialog offers it on `today`: the number it would get now, the same
    // variable symbol, the remembered texts, issued and supplied today, due in 14 days, for the
    // current month. Takes no number.
    TFaktura NewInvoice(const QDate &today) const;
    // The number the next new invoice would get now (another seat may take it first).
    QString OfferedNumber() const;
    // Reads an invoice; false when there is none with that id.
    bool Read(int id, TFaktura &faktura) const;

    // Saves the invoice in one transaction. A new invoice whose number is still `offeredNumber`
    // (or empty) gets the next shared number, and its variable symbol too when it was left equal;
    // a typed number is kept and refused while another invoice has it. A new invoice is issued:
    // its lines are stored with it, and it is refused while the payer has an invoice for an
    // overlapping period that is not cancelled or credited. A posted or cancelled invoice is
    // refused; an issued one keeps its payer, period and category.
    TResult Save(TFaktura faktura, const QString &offeredNumber = {}) const;
    // Issues the invoices in one transaction, all or none; `numbers` gets their numbers. For
    // every payer, the payers with an invoice of the period already are left out.
    TResult Issue(const TIssue &issue, QStringList &numbers) const;
    // What the payer is billed for the period (chip deposits included), in hellers; -1 when it
    // cannot be read.
    qint64 BilledHellers(int payerId, const QDate &od, const QDate &to, int categoryId = 0) const;
    // Deletes an invoice that is not posted, with its lines.
    TResult Delete(int id) const;
    // Cancels an issued invoice: it posts nothing and no longer holds its period. A posted one
    // is refused (it is credited instead).
    TResult Cancel(int id) const;
    // Issues the credit note of a posted invoice: a number of its own, the invoice's lines
    // negated, and the reversal of each payment posted from the invoice, dated `date`, booked
    // by `userId`; all or nothing, once per invoice.
    TResult Credit(int id, const QDate &date, int userId) const;

    // The number of payments posted from the invoice; -1 when it cannot be read.
    int PostedCount(int id) const;
    // Posts the invoice's stored lines as one payment per boarder dated `postingDate`, booked by
    // `userId`; refused when it is posted or cancelled already. An invoice issued before the
    // lines were stored is posted from the orders ("ZadaniPlateb", the split brought up to
    // date first).
    TResult Post(int id, const QDate &postingDate, int userId) const;
    // The variable symbol of a number: its digits, at most the last ten (a bank pays no other).
    static QString VariableSymbol(const QString &cislo);

    // The name of the kind of payment the print statements treat apart.
    static QString ChipDepositKind();

private:
    TResult IssueOnce(const TIssue &issue, int issuer, QList<int> payers, const TTexty &texty,
                      QStringList &numbers, QList<qint64> &totals, int &nextCounter) const;
    TResult PostOnce(int id, const QDate &postingDate, int userId) const;
    TResult DeleteOnce(int id) const;
    TResult CancelOnce(int id) const;
    TResult CreditOnce(int id, const QDate &date, int userId) const;
    TResult SaveInvoiceOnce(TFaktura faktura, const QString &offeredNumber, int creditOf) const;
    QString StoredStatement(const QString &section, const QString &key) const;
    QString LocalSet() const;
    void FollowCounter(int nextCounter) const;
    TResult SaveInvoice(TFaktura faktura, const QString &offeredNumber, int creditOf) const;

    QString m_mainSetFile;
    QString m_localSetFile;
};
