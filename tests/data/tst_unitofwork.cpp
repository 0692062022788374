#include "TTestDatabase.h"
#include "data/SqlRoutines.h"
#include "data/TADOQueryX.h"
#include "data/TDbConnection.h"
#include "data/TFormat.h"
#include "data/TSQLFuncions.h"
#include "data/TTransaction.h"
#include "data/TUnitOfWork.h"

#include <QTest>
#include <QThread>

#include <atomic>
#include <latch>
#include <memory>

using namespace Qt::StringLiterals;

// A unit of work the server gave up in a deadlock runs again whole: both seats' effects are
// there exactly once. One that keeps failing stops after five runs with the server's words.
class TstUnitOfWork : public QObject
{
    Q_OBJECT

private:
    TTestDatabase m_db{u"unitofwork"_s};

    static QString Text(const QString &sql) { return TSQLFuncions().FirstText(sql); }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_db.OpenAsProgram(), qPrintable(m_db.ErrorText()));
        QCOMPARE(ExecSQL(u"CREATE TABLE tucty (Ucet_Id int primary key, Stav int NOT NULL) "
                         "ENGINE=InnoDB"_s),
                 0);
    }
    void cleanupTestCase() { TDbConnection::SetProgram(nullptr); }

    // Two seats move money between the same two accounts in opposite order at the same moment:
    // the server makes one the victim of a deadlock; its unit runs again and both land once.
    void deadlockRunsAgain()
    {
        QVERIFY(ExecSQL(u"DELETE FROM tucty"_s) >= 0);
        QVERIFY(ExecSQL(u"INSERT INTO tucty VALUES (1, 0), (2, 0)"_s) == 2);
        const long long repeatsBefore = TUnitOfWork::Repeats();
        std::latch bothHoldTheirFirst(2);
        std::atomic<int> runs = 0;
        std::atomic<int> done = 0;
        const auto seat = [&](int first, int second) {
            std::unique_ptr<TDbConnection> connection = m_db.Connect();
            bool waited = false;
            const bool ok = TUnitOfWork::Run(
                [&] {
                    ++runs;
                    TTransaction transaction(connection.get());
                    TADOQueryX query;
                    query.SetConnection(connection.get());
                    query.SetShowErrors(false);
                    if (query.ExecFormat(u"UPDATE tucty SET Stav = Stav + 1 WHERE Ucet_Id = %0:d"_s,
                                         {first})
                        != 1)
                        return false;
                    if (!waited) {
                        waited = true;
                        bothHoldTheirFirst.arrive_and_wait();
                    }
                    return query.ExecFormat(u"UPDATE tucty SET Stav = Stav + 10 WHERE Ucet_Id = "
                                            "%0:d"_s,
                                            {second})
                               == 1
                           && transaction.Commit();
                },
                connection.get());
            if (ok)
                ++done;
        };
        std::unique_ptr<QThread> a(QThread::create(seat, 1, 2));
        std::unique_ptr<QThread> b(QThread::create(seat, 2, 1));
        a->start();
        b->start();
        QVERIFY(a->wait(60000) && b->wait(60000));
        QCOMPARE(done.load(), 2);
        QVERIFY2(runs.load() >= 3, qPrintable(QString::number(runs.load())));
        QVERIFY(TUnitOfWork::Repeats() > repeatsBefore);
        QCOMPARE(Text(u"SELECT GROUP_CONCAT(Stav ORDER BY Ucet_Id) FROM tucty"_s), u"11,11"_s);
    }

    // A unit the server keeps refusing as a deadlock stops after five runs and keeps the
    // server's words; another failure is not run again.
    void givesUpAfterFiveRuns_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("runs");
        QTest::newRow("deadlock") << 1213 << TUnitOfWork::kRuns;
        QTest::newRow("lock wait") << 1205 << TUnitOfWork::kRuns;
        QTest::newRow("duplicate key") << 1062 << 1;
    }
    void givesUpAfterFiveRuns()
    {
        QFETCH(int, code);
        QFETCH(int, runs);
        int ran = 0;
        QString error;
        TDbConnection *connection = TDbConnection::Program();
        const bool ok = TUnitOfWork::Run(
            [&] {
                ++ran;
                TTransaction transaction(connection);
                TADOQueryX query;
                query.SetShowErrors(false);
                const bool failed
                    = query.ExecFormat(u"SIGNAL SQLSTATE '40001' SET MYSQL_ERRNO = %0:d, "
                                       "MESSAGE_TEXT = 'Zkouška: server odmítl'"_s,
                                       {code})
                      < 0;
                error = query.LastError();
                return !failed && transaction.Commit();
            },
            connection);
        QVERIFY(!ok);
        QCOMPARE(ran, runs);
        QVERIFY2(error.contains(u"Zkouška: server odmítl"_s), qPrintable(error));
        QCOMPARE(connection->TransactionDepth(), 0);
    }

    // A statement of its own (no transaction open) is a unit by itself: refused as a deadlock
    // or a lock-wait time-out it runs again, up to five times; refused for another reason, once.
    // The function counts its runs in a session variable (which no rollback touches) and is
    // refused each time. A procedure, whose statements commit one by one, runs once.
    void statementOfItsOwnRunsAgain_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("runs");
        QTest::newRow("deadlock") << u"SELECT odmitni()"_s << 1213 << TUnitOfWork::kRuns;
        QTest::newRow("lock wait") << u"SELECT odmitni()"_s << 1205 << TUnitOfWork::kRuns;
        QTest::newRow("duplicate key") << u"SELECT odmitni()"_s << 1062 << 1;
        QTest::newRow("procedure") << u"CALL odmitnuti()"_s << 1213 << 1;
    }
    void statementOfItsOwnRunsAgain()
    {
        QFETCH(QString, statement);
        QFETCH(int, code);
        QFETCH(int, runs);
        const QString refusal = FormatSql(u"SET @behy = @behy + 1; SIGNAL SQLSTATE '40001' SET "
                                          "MYSQL_ERRNO = %0:d, MESSAGE_TEXT = 'Zkouška: server "
                                          "odmítl';"_s,
                                          {code});
        QVERIFY(ExecSQL(u"DROP FUNCTION IF EXISTS odmitni"_s) >= 0);
        QVERIFY(ExecSQL(u"DROP PROCEDURE IF EXISTS odmitnuti"_s) >= 0);
        QVERIFY(ExecSQL(u"CREATE FUNCTION odmitni() RETURNS int BEGIN "_s + refusal
                        + u" RETURN 0; END"_s)
                >= 0);
        QVERIFY(ExecSQL(u"CREATE PROCEDURE odmitnuti() BEGIN "_s + refusal + u" END"_s) >= 0);
        QVERIFY(ExecSQL(u"SET @behy = 0"_s) >= 0);
        TADOQueryX query;
        query.SetShowErrors(false);
        QVERIFY(query.ExecText(statement) < 0);
        QVERIFY2(query.LastError().contains(u"Zkouška: server odmítl"_s),
                 qPrintable(query.LastError()));
        QCOMPARE(Text(u"SELECT @behy"_s), QString::number(runs));
    }
};

QTEST_MAIN(TstUnitOfWork)
#include "tst_unitofwork.moc"
