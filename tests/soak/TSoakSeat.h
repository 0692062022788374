#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <random>

class TSoakLedger;

// One seat of the soak: on a thread of its own with its own connection it does a seeded random
// mix of the desk's operations through the subsystems' logic and the velimo command. A seat
// that loses its connection reports the failure, connects again, settles what the cut
// operation left and goes on.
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
    };

    TSoakSeat(TSetup setup, TSoakLedger &ledger);

    // Runs the seat's operations on the calling thread.
    void Run();

    // The kinds of operation, as the closing figures name them.
    static QStringList Kinds();

private:
    struct TCell
    {
        int courseId = 0;
        QDate day;
        int before = -1; // pieces before the save, -1 without an order
        int after = -1;  // pieces meant, -1 cancelled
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
        bool ownBoarder = false; // nobody else types his orders
        QDate statement;         // of a bank statement
        int items = 0;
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
    // The boarders the import of m_pending wrote, all or none, told to the ledger.
    bool AddImported();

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
    std::mt19937 m_random;
    TPending m_pending;
    QString m_refusal; // what a refusal without a dialog said
    QList<TOwnPayment> m_payments;
    QTemporaryDir m_files;
    int m_statements = 0;
};
