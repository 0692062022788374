#include "TDialogScript.h"
#include "TTestDatabase.h"
#include "data/SqlRoutines.h"
#include "data/TADOQueryX.h"
#include "data/TDbConnection.h"
#include "data/TNamedLock.h"
#include "data/TSQLFuncions.h"
#include "data/TServerErrors.h"
#include "data/TTransaction.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QThread>

using namespace Qt::StringLiterals;

// A seat whose connection the server closed (idle time-out, restart) goes on at the next action:
// a read runs again on a new connection, a write after an idle time finds the connection
// checked; an action whose transaction the closing cut is reported as not done and none of it
// is kept.
class TstReconnect : public QObject
{
    Q_OBJECT

private:
    TTestDatabase m_db{u"reconnect"_s};

    static QString Text(const QString &sql) { return TSQLFuncions().FirstText(sql); }

    // The server ends the program's connection, as a restart does.
    bool KillProgramConnection()
    {
        const QString id = Text(u"SELECT CONNECTION_ID()"_s);
        QSqlQuery admin(m_db.Connection());
        if (id.isEmpty() || !admin.exec(u"KILL "_s + id))
            return false;
        // The server ends it asynchronously.
        QThread::msleep(100);
        return true;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_db.OpenAsProgram(), qPrintable(m_db.ErrorText()));
        QCOMPARE(ExecSQL(u"CREATE TABLE tzapis (Zapis_Id int auto_increment primary key, "
                         "Text varchar(20))"_s),
                 0);
    }
    void cleanupTestCase() { TDbConnection::SetProgram(nullptr); }
    void init() { QVERIFY(ExecSQL(u"DELETE FROM tzapis"_s) >= 0); }

    // Left idle past the server's time-out (two seconds here), the seat reads and writes as if
    // nothing happened.
    void idleTimeOut()
    {
        QVERIFY(ExecSQL(u"SET SESSION wait_timeout = 2"_s) >= 0);
        const QString before = Text(u"SELECT CONNECTION_ID()"_s);
        QThread::msleep(3000);
        TDialogScript script;
        QCOMPARE(Text(u"SELECT COUNT(*) FROM tzapis"_s), u"0"_s);
        QVERIFY(Text(u"SELECT CONNECTION_ID()"_s) != before);

        QVERIFY(ExecSQL(u"SET SESSION wait_timeout = 2"_s) >= 0);
        QThread::msleep(3000);
        QCOMPARE(ExecSQL(u"INSERT INTO tzapis (Text) VALUES ('ráno')"_s), 1);
        QCOMPARE(Text(u"SELECT GROUP_CONCAT(Text) FROM tzapis"_s), u"ráno"_s);
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
    }

    // Closed by the server a moment after the last statement: a read runs again unseen.
    void readRunsAgain()
    {
        QVERIFY(KillProgramConnection());
        TDialogScript script;
        TADOQueryX query;
        QVERIFY(query.OpenText(u"SELECT COUNT(*) AS n FROM tzapis"_s));
        QCOMPARE(query.AsInteger(u"n"_s), 0);
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
    }

    // A write that met the closed connection is reported as not done; the next one goes.
    void writeIsReportedNotDone()
    {
        QVERIFY(KillProgramConnection());
        TDialogScript script;
        script.Expect(TServerErrors::LostText(), u"Ok"_s);
        QCOMPARE(ExecSQL(u"INSERT INTO tzapis (Text) VALUES ('první')"_s), -1);
        QCOMPARE(ExecSQL(u"INSERT INTO tzapis (Text) VALUES ('druhý')"_s), 1);
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        QCOMPARE(Text(u"SELECT GROUP_CONCAT(Text) FROM tzapis"_s), u"druhý"_s);
    }

    // The connection closed halfway through an action: its commit fails with the message,
    // nothing of it is kept, not even what a later statement of it would write on a new
    // connection; the next action works.
    void cutTransactionKeepsNothing()
    {
        TDbConnection *connection = TDbConnection::Program();
        TDialogScript script;
        script.Expect(TServerErrors::LostText(), u"Ok"_s);
        script.Expect(TServerErrors::LostText(), u"Ok"_s);
        {
            TTransaction transaction;
            QVERIFY(transaction.Active());
            QCOMPARE(ExecSQL(u"INSERT INTO tzapis (Text) VALUES ('před')"_s), 1);
            QVERIFY(KillProgramConnection());
            QCOMPARE(ExecSQL(u"INSERT INTO tzapis (Text) VALUES ('během')"_s), -1);
            QCOMPARE(ExecSQL(u"INSERT INTO tzapis (Text) VALUES ('po')"_s), -1);
            QVERIFY(!transaction.Commit());
        }
        QCOMPARE(connection->LastError(), TServerErrors::LostText());
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        QCOMPARE(Text(u"SELECT COUNT(*) FROM tzapis"_s), u"0"_s);
        QCOMPARE(ExecSQL(u"INSERT INTO tzapis (Text) VALUES ('další')"_s), 1);
        QCOMPARE(Text(u"SELECT GROUP_CONCAT(Text) FROM tzapis"_s), u"další"_s);
    }

    // A connection left closed (opened again while the server was still away after a restart)
    // opens again at the next action; when the server is still away, the action says so and
    // writes nothing instead of failing without a word.
    void closedConnectionOpensAgain_data()
    {
        QTest::addColumn<bool>("serverThere");
        QTest::newRow("the server is back") << true;
        QTest::newRow("the server is still away") << false;
    }

    void closedConnectionOpensAgain()
    {
        QFETCH(bool, serverThere);
        std::unique_ptr<TDbConnection> seat = TDbConnection::Program()->CloneForThisThread();
        if (serverThere)
            seat->Close();
        else
            QVERIFY(!seat->Open(u"velimo_nikde"_s));
        QVERIFY(!seat->IsOpen());
        TDialogScript script;
        if (!serverThere) {
            script.Expect(u"Zápis do databáze nelze zahájit"_s, u"Ok"_s);
            script.Expect(u"Spojení s databází nelze obnovit"_s, u"Ok"_s);
        }
        {
            TTransaction transaction(seat.get());
            QCOMPARE(transaction.Active(), serverThere);
            TADOQueryX insert;
            insert.SetConnection(seat.get());
            QCOMPARE(insert.ExecText(u"INSERT INTO tzapis (Text) VALUES ('po restartu')"_s),
                     serverThere ? 1 : -1);
            QCOMPARE(transaction.Commit(), serverThere);
        }
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        QCOMPARE(Text(u"SELECT COUNT(*) FROM tzapis"_s), serverThere ? u"1"_s : u"0"_s);
    }

    // A named lock lives in the session that took it. Once the session is gone (a restart, a
    // cluster's writer failing over) another seat may take the lock: the holder then writes
    // nothing more, neither a statement nor a transaction, until its lock scope ends; the
    // connection works again after.
    void lostLockWritesNothing()
    {
        TDbConnection *connection = TDbConnection::Program();
        TDialogScript script;
        script.Expect(TServerErrors::LostText(), u"Ok"_s);
        script.Expect(TServerErrors::LostText(), u"Ok"_s);
        {
            TNamedLock lock(u"rozpis"_s, 0);
            QVERIFY(lock.Held());
            QCOMPARE(ExecSQL(u"INSERT INTO tzapis (Text) VALUES ('se zámkem')"_s), 1);
            QVERIFY(KillProgramConnection());
            // A read finds the connection gone and runs again on a new one.
            QCOMPARE(Text(u"SELECT COUNT(*) FROM tzapis"_s), u"1"_s);
            QVERIFY(!lock.Held());
            auto other = connection->CloneForThisThread();
            {
                TNamedLock taken(u"rozpis"_s, 0, other.get());
                QVERIFY(taken.Held());
                QCOMPARE(ExecSQL(u"INSERT INTO tzapis (Text) VALUES ('bez zámku')"_s), -1);
                TTransaction transaction;
                QVERIFY(!transaction.Active());
            }
        }
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        QCOMPARE(ExecSQL(u"INSERT INTO tzapis (Text) VALUES ('další')"_s), 1);
        QCOMPARE(Text(u"SELECT GROUP_CONCAT(Text ORDER BY Zapis_Id) FROM tzapis"_s),
                 u"se zámkem,další"_s);
        TNamedLock again(u"rozpis"_s, 0);
        QVERIFY(again.Held());
    }
};

QTEST_GUILESS_MAIN(TstReconnect)
#include "tst_reconnect.moc"
