#pragma once

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <optional>
#include <random>

#include "TSoakModel.h"

class TSoakLedger;

// One seat of the soak: on a thread of its own with its own connection it does a seeded random
// mix of the desk's operations through the subsystems' logic and the velimo command. Every
// order it saves goes into the model with its stamps and is read back at once; half of them go
// to the group all seats share. A seat that loses its connection reports the failure, connects
// again, settles what the cut operation left and goes on.
class TSoakSeat
{
public:
    struct TSetup
    {
        int seat = 0; // from 1
        int seats = 1;
        int operations = 0;
        unsigned seed = 0;
        QString mainSetFile;
        QString velimo;       // the command, for the nightly split
        QString connection;   // the data source with the database, as velimo --dsn takes it
        QString routerFolder; // where the simulated router plays the terminals
        QDate first;          // the months the orders go into
        QDate last;
        QString visSource;    // the other canteen system's data source
        QString visDatabase;  // and its database on the soak's server
        QList<int> visBoarders; // whose orders only that system brings
    };

    TSoakSeat(TSetup setup, TSoakLedger &ledger, TSoakModel &model);

    // Runs the seat's operations on the calling thread.
    void Run();

    // The kinds of operation, as the closing figures name them.
    static QStringList Kinds();

private:
    struct TCell
    {
        TSoakModel::TCell cell;
        int value = -1; // pieces meant, -1 cancelled
    };
    // What the operation under way meant to leave, for the check after a cut.
    struct TPending
    {
        QString kind;
        QString note; // of a payment, or the boarder's first name
        qint64 paymentId = 0;
        qint64 number = 0; // of a payment deleted
        int boarderId = 0;
        QDate month;
        QList<TCell> cells;
        bool saved = false; // the cells were handed to the save
        qint64 start = 0;   // stamps of the model around it
        qint64 end = 0;
        qint64 hellers = 0; // of a payment
        bool account = false;
        QDate statement;         // of a bank statement
        int items = 0;
        QList<QPair<int, qint64>> credits; // the statement's, by boarder
        QList<qint64> numbers;             // of the payments an undoing deletes
    };
    struct TOwnPayment
    {
        qint64 id = 0;
        QString note;
        qint64 number = 0;
    };

    bool NewBoarder(int op);
    bool NewPeriod();
    bool Orders();
    bool Split();
    bool NightlySplit();
    bool Payment(int op);
    bool DeletePayment();
    bool ChipAssign(int op);
    bool ChipBlock(bool block);
    bool ChipTakeBack();
    bool CashDesk();
    bool BankStatement();
    bool Templates();
    bool Invoice();
    bool ImportBoarders(int op);
    // A send of two weeks to the terminals and the download back, as the nightly job runs them.
    bool Terminals();
    // The update-mode import of boarders: their street, joined by their symbol.
    bool ImportUpdate(int op);
    // The predecessor's list of boarders (sezstrav.dbf) through the velimo command.
    bool ImportTvkList(int op);
    // A week of orders from the other canteen system for its boarders.
    bool ImportVis();
    // A statement of this seat paid and undone, or paid again.
    bool Unpair();
    // After a cut pairing or undoing: whether the statement's credits are paid now (none when
    // only some are, which is a violation).
    std::optional<bool> StatementPaid(const QDate &date);
    bool BankBatch(int op);
    // The payments of the seat's statement of the day, against what the ledger says of it.
    bool StatementReadBack(const QDate &date);
    // The boarders the import of m_pending wrote, all or none, told to the ledger.
    bool AddImported();

    // The cells of m_pending into the model with its stamps.
    void Record(TSoakModel::TOutcome outcome);
    // Reads the cells of m_pending back and tells the model's violations to the ledger.
    bool ReadBack();
    // Everything the boarder's month holds now, into the model as written between the stamps:
    // for an operation whose effect the soak does not work out itself, on boarders no one
    // else writes.
    bool RecordMonth(int boarderId, const QDate &month, qint64 start, qint64 end,
                     const QString &origin);
    QString Origin() const;
    int AnyBoarder();
    // A boarder whose orders only this seat writes; 0 while it has none.
    int OwnBoarder();
    QDate AnyMonth();
    QDate AnyDay();
    int Random(int from, int to);
    bool ConnectionAlive();
    void Reconnect();
    // What the cut operation left: wholly there or wholly absent, and the ledger told which.
    void Settle();

    TSetup m_setup;
    TSoakLedger &m_ledger;
    TSoakModel &m_model;
    int m_op = 0;
    int m_tvk = 0;
    QList<QDate> m_statementDates;
    std::mt19937 m_random;
    TPending m_pending;
    QString m_refusal; // what a refusal without a dialog said
    QList<TOwnPayment> m_payments;
    QTemporaryDir m_files;
    int m_statements = 0;
};
