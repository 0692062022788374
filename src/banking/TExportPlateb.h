#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>

// The bank order files: the collection file (ČSOB) that takes the boarders' debts from their
// accounts, and the payment-order file (KB, records of 351 characters) that pays their credit
// back, with the check of Czech account numbers. Pure functions of the page's inputs, the
// statement's rows and the clock: reading the rows and writing the files is TBankOrders' job.
class TExportPlateb
{
public:
    // The canteen's own account, from its `dodavatel` row.
    struct TCanteen
    {
        QString name;
        QString bankCode;
        QString account;
    };

    // A boarder's row of "Inkaso" or "UhradaBK".
    struct TRow
    {
        int boarderId = 0;
        QString surname;
        QString firstName;
        QString account;
        QString bankCode;
        QString varSymbol;
        QString specSymbol;
        QString className; // tridatxt
        double amount = 0;
    };

    struct TCollectionInput
    {
        TCanteen canteen;
        QString constantSymbol;
        QDate due;
        QDateTime now;
    };

    struct TTransferInput
    {
        TCanteen canteen;
        QString constantSymbol;
        QString message;
        QDate due;
        QDateTime now;
    };

    // A file made, or the reason none may be: `refusal` set means nothing is to be written.
    struct TFile
    {
        QString refusal;
        QByteArray bytes; // CP1250, CR LF after every line
        QString proposedName;
        int count = 0;
        qint64 totalHellers = 0;
        // Payment orders only: the problem lines (then `bytes` stays empty) and the boarders
        // without a variable symbol or a bank code, who move to class 50.
        QStringList problems;
        QList<int> moveToClass50;
        QVector<TRow> written; // the rows the file orders, recorded with its batch
        QStringList pending;   // boarders left out for a batch not yet paired, one line a batch
    };

    // Czech account numbers: prefix and number (the last ten digits) each weighted from the
    // right by 1, 2, 4, 8, 5, 10, 9, 7, 3, 6 and divisible by 11. Empty counts as valid; a
    // prefix over 6 or a number over 10 digits, or anything but digits, does not.
    static bool CheckAccount(const QString &account);

    static TFile WriteCollectionFile(const TCollectionInput &input, const QVector<TRow> &rows);
    static TFile WriteTransferFile(const TTransferInput &input, const QVector<TRow> &rows);

    // The name of the collection file's copy in the program folder: "Inkaso/Ink" + the time as
    // "yyMMddHHmmss" + ".zal".
    static QString CollectionCopyName(const QDateTime &now);
    // "ChybneUcty.txt": the problem lines in CP1250 with CR LF.
    static QByteArray ProblemFile(const QStringList &problems);
    // An amount as the problem lines print it: its shortest decimal form with a comma.
    static QString ShortAmount(double amount);
};
