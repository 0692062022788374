/*
 * Runs TServisWorker against a real database through m_db, whose connections act as a second seat
 * reading beside the worker's own. A worker is started and must report Opened true before Execute,
 * Show, ExecuteForEachRow, Commit or Rollback is sent to it. Results come back through the
 * Finished, TransactionEnded and Changed signals, which QSignalSpy collects and the Wait helpers
 * take one at a time. init rebuilds tobjednavky with four rows of Kusu 1 before each test, so a
 * second seat reads a count of 4 and a sum of 4 until a change is committed.
 */
#include "TTestDatabase.h"
#include "app/TServisWorker.h"
#include "data/TDbConnection.h"
#include "schema/TDatabaseBackup.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

// The service editor's worker on the real server: its statements wait in its own transaction,
// invisible to a second seat until confirmed; a failing run takes back only itself; a running
// statement can be ended while the user-interface thread goes on.
class TstServisWorker : public QObject
{
    Q_OBJECT

private:
    // What a second seat reads, on its own connection.
    int OtherSeatInteger(const QString &sql)
    {
        // This is not the worker's connection, so the worker's pending changes do not show in its
        // reads, as the tests check.
        QSqlQuery query(m_db.Connection());
        // Returns -1 when the query fails or yields no row, so a broken read cannot pass as a real
        // count.
        if (!query.exec(sql) || !query.next()) {
            qWarning() << query.lastError().text();
            return -1;
        }
        return query.value(0).toInt();
    }

    bool OtherSeatExec(const QString &sql)
    {
        QSqlQuery query(m_db.Connection());
        if (!query.exec(sql)) {
            qWarning() << query.lastError().text();
            return false;
        }
        return true;
    }

    // The spies record on the worker's thread, so an answer may be there before wait() starts.
    static TServisRun Wait(QSignalSpy &spy)
    {
        // If no answer arrives within 20 s, a failed run with the error "no answer" is returned,
        // so the caller's checks fail instead of the test hanging.
        if (spy.isEmpty() && !spy.wait(20000)) {
            TServisRun none;
            none.ok = false;
            none.error = u"no answer"_s;
            return none;
        }
        // takeFirst removes the answer, so the next Wait on the same spy waits for a new Finished.
        return spy.takeFirst().at(0).value<TServisRun>();
    }

    static bool WaitEnded(QSignalSpy &spy)
    {
        // True only if a TransactionEnded arrived and its first argument reports success.
        return (!spy.isEmpty() || spy.wait(20000)) && spy.takeFirst().at(0).toBool();
    }

    // The spy exists before Start, so an Opened sent at once is not missed. A null pointer is
    // returned when Opened does not come or carries false, and each test checks for that.
    std::unique_ptr<TServisWorker> StartedWorker()
    {
        auto worker = std::make_unique<TServisWorker>(*m_db.Program());
        QSignalSpy opened(worker.get(), &TServisWorker::Opened);
        worker->Start();
        if ((opened.isEmpty() && !opened.wait(20000)) || !opened.first().at(0).toBool())
            return {};
        return worker;
    }

private slots:
    void initTestCase() { QVERIFY2(m_db.OpenAsProgram(), qPrintable(m_db.ErrorText())); }

    void init()
    {
        // Recreated on each run so that every test starts from the same four rows.
        QVERIFY(OtherSeatExec(u"DROP TABLE IF EXISTS tobjednavky"_s));
        QVERIFY(OtherSeatExec(u"CREATE TABLE tobjednavky (Objednavka_Id INT PRIMARY KEY, "
                              "Kusu INT NOT NULL) ENGINE=InnoDB"_s));
        QVERIFY(OtherSeatExec(u"INSERT INTO tobjednavky VALUES (1, 1), (2, 1), (3, 1), (4, 1)"_s));
    }

    void updateWaitsForConfirmation()
    {
        auto worker = StartedWorker();
        QVERIFY(worker);
        QSignalSpy finished(worker.get(), &TServisWorker::Finished);
        QSignalSpy ended(worker.get(), &TServisWorker::TransactionEnded);
        QSignalSpy changed(worker.get(), &TServisWorker::Changed);

        // Two rows go from 1 to 5, so the worker sees 5+5+1+1 = 12 while the other seat still
        // reads 4.
        worker->Execute(u"UPDATE tobjednavky SET Kusu = 5 WHERE Objednavka_Id <= 2"_s);
        TServisRun run = Wait(finished);
        QVERIFY2(run.ok, qPrintable(run.error));
        QCOMPARE(run.changedRows, 2);
        QVERIFY(run.pending);
        QCOMPARE(worker->PendingRows(), 2);
        QCOMPARE(OtherSeatInteger(u"SELECT SUM(Kusu) FROM tobjednavky"_s), 4);
        // The editor itself reads its own changes.
        worker->Show(u"SELECT SUM(Kusu) AS s FROM tobjednavky"_s);
        run = Wait(finished);
        QVERIFY2(run.ok, qPrintable(run.error));
        QCOMPARE(run.rows.value(0).value(0).toInt(), 12);
        // Show added no Changed signal; the single one came from the UPDATE, and its second
        // argument is the 2 pending rows.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().at(1).toInt(), 2);

        worker->Commit();
        QVERIFY(WaitEnded(ended));
        QVERIFY(!worker->Pending());
        QCOMPARE(OtherSeatInteger(u"SELECT SUM(Kusu) FROM tobjednavky"_s), 12);

        worker->Execute(u"UPDATE tobjednavky SET Kusu = 9"_s);
        QVERIFY(Wait(finished).ok);
        // After the rollback the committed sum of 12 is unchanged.
        worker->Rollback();
        QVERIFY(WaitEnded(ended));
        QCOMPARE(OtherSeatInteger(u"SELECT SUM(Kusu) FROM tobjednavky"_s), 12);
    }

    // The commit waits for its backup: refused, the changes stay pending; taken, the backup
    // holds the rows as they were before the commit.
    void commitWaitsForItsBackup()
    {
        auto worker = StartedWorker();
        QVERIFY(worker);
        QTemporaryDir folder;
        QString refusal = u"Zálohu databáze nelze vytvořit."_s;
        QStringList steps;
        // The step receives the worker's connection and the step name. A non-empty return refuses
        // the commit with that text, and an empty one lets it go on. refusal is captured by
        // reference, so clearing it below lets the second commit through.
        worker->SetBackupStep([&](TDbConnection &connection, const QString &step) {
            steps.append(step);
            if (!refusal.isEmpty())
                return refusal;
            TDatabaseBackup::TSettings settings;
            settings.folder = folder.path();
            const TDatabaseBackup::TResult result
                = TDatabaseBackup(&connection).BeforeStep(step, settings);
            return result.ok ? QString() : result.message;
        });
        QSignalSpy finished(worker.get(), &TServisWorker::Finished);
        QSignalSpy ended(worker.get(), &TServisWorker::TransactionEnded);
        worker->Execute(u"INSERT INTO tobjednavky VALUES (5, 1)"_s);
        QVERIFY(Wait(finished).ok);

        worker->Commit();
        QVERIFY(!ended.isEmpty() || ended.wait(20000));
        // A refused commit ends with false and the refusal text as the second argument.
        QCOMPARE(ended.first().at(0).toBool(), false);
        QCOMPARE(ended.takeFirst().at(1).toString(), refusal);
        QVERIFY(worker->Pending());
        QCOMPARE(OtherSeatInteger(u"SELECT COUNT(*) FROM tobjednavky"_s), 4);

        refusal.clear();
        worker->Commit();
        QVERIFY(WaitEnded(ended));
        QCOMPARE(OtherSeatInteger(u"SELECT COUNT(*) FROM tobjednavky"_s), 5);
        // The step was called once for each of the two commits, under the same name.
        QCOMPARE(steps, QStringList(2, u"potvrzení změn servisního editoru"_s));
        const QStringList backups = QDir(folder.path()).entryList({u"*.sql.gz"_s});
        QCOMPARE(backups.size(), 1);
        // Check reads the backup file's header, which counts 4 rows, so the insert of row 5 is not
        // in it.
        QCOMPARE(TDatabaseBackup::Check(QDir(folder.path()).filePath(backups.first()))
                     .header.rows.value(u"tobjednavky"_s),
                 4);
    }

    // A later run failing in its second statement keeps nothing of itself, but the earlier run
    // still waits for confirmation.
    void failingRunIsTakenBackAlone()
    {
        auto worker = StartedWorker();
        QVERIFY(worker);
        QSignalSpy finished(worker.get(), &TServisWorker::Finished);
        QSignalSpy ended(worker.get(), &TServisWorker::TransactionEnded);
        worker->Execute(u"UPDATE tobjednavky SET Kusu = 2 WHERE Objednavka_Id = 1"_s);
        QVERIFY(Wait(finished).ok);
        // The first statement changes one row, the second fails on an unknown column, and the
        // third never runs.
        worker->Execute(u"UPDATE tobjednavky SET Kusu = 7 WHERE Objednavka_Id = 2;"
                        " UPDATE tobjednavky SET Neni = 1; DELETE FROM tobjednavky"_s);
        const TServisRun run = Wait(finished);
        QVERIFY(!run.ok);
        QVERIFY2(run.error.contains(u"Příkaz 2 z 3"_s) && run.error.contains(u"Neni"_s),
                 qPrintable(run.error));
        // Only the first statement's count is reported, and only the earlier run's one row is
        // still pending.
        QCOMPARE(run.affected.size(), 1);
        QVERIFY(run.pending);
        QCOMPARE(run.pendingRows, 1);
        worker->Commit();
        QVERIFY(WaitEnded(ended));
        QSqlQuery query(m_db.Connection());
        QVERIFY(query.exec(u"SELECT Objednavka_Id, Kusu FROM tobjednavky ORDER BY 1"_s));
        QList<int> kusy;
        while (query.next())
            kusy.append(query.value(1).toInt());
        // Row 1 keeps the 2 from the first run; row 2 is back at 1 and nothing was deleted.
        QCOMPARE(kusy, (QList<int>{2, 1, 1, 1}));
    }

    void showRefusesChanges()
    {
        auto worker = StartedWorker();
        QVERIFY(worker);
        QSignalSpy finished(worker.get(), &TServisWorker::Finished);
        // Show rejects a script that contains any changing statement and runs none of it, so the
        // count stays 4.
        worker->Show(u"SELECT 1; DELETE FROM tobjednavky"_s);
        const TServisRun run = Wait(finished);
        QVERIFY(!run.ok);
        QCOMPARE(run.error, u"Příkaz mění data, použijte Provést (F6)."_s);
        QCOMPARE(OtherSeatInteger(u"SELECT COUNT(*) FROM tobjednavky"_s), 4);
    }

    void forEachRowRunsOneStatementPerRow()
    {
        auto worker = StartedWorker();
        QVERIFY(worker);
        QSignalSpy finished(worker.get(), &TServisWorker::Finished);
        QSignalSpy ended(worker.get(), &TServisWorker::TransactionEnded);
        worker->Show(u"SELECT Objednavka_Id FROM tobjednavky WHERE Objednavka_Id <> 2"_s);
        TServisRun run = Wait(finished);
        QCOMPARE(run.totalRows, 3);
        // %0:s takes column 0 of each row held from the last Show, here ids 1, 3 and 4, and runs
        // one DELETE per row.
        worker->ExecuteForEachRow(u"DELETE FROM tobjednavky WHERE Objednavka_Id = %0:s"_s, 0);
        run = Wait(finished);
        QVERIFY2(run.ok, qPrintable(run.error));
        QCOMPARE(run.affected, (QList<int>{1, 1, 1}));
        QCOMPARE(run.changedRows, 3);
        worker->Commit();
        QVERIFY(WaitEnded(ended));
        // Only row 2 is left, since the Show skipped it.
        QCOMPARE(OtherSeatInteger(u"SELECT Objednavka_Id FROM tobjednavky"_s), 2);
    }

    // Statements the server commits itself are never mixed with pending changes, and run only
    // once allowed.
    void selfCommittingNeedsConfirmation()
    {
        auto worker = StartedWorker();
        QVERIFY(worker);
        QSignalSpy finished(worker.get(), &TServisWorker::Finished);
        QSignalSpy ended(worker.get(), &TServisWorker::TransactionEnded);
        // Without confirmation the statement is not run; the run reports that it needs one.
        worker->Execute(u"TRUNCATE TABLE tobjednavky"_s);
        TServisRun run = Wait(finished);
        QVERIFY2(!run.ok && run.needsSelfCommitConfirmation, qPrintable(run.error));
        QCOMPARE(OtherSeatInteger(u"SELECT COUNT(*) FROM tobjednavky"_s), 4);

        worker->Execute(u"DELETE FROM tobjednavky WHERE Objednavka_Id = 1"_s);
        QVERIFY(Wait(finished).ok);
        // Even confirmed, it is refused while changes are pending, without asking again, and the
        // pending change stays.
        worker->Execute(u"TRUNCATE TABLE tobjednavky"_s, true);
        run = Wait(finished);
        QVERIFY(!run.ok && !run.needsSelfCommitConfirmation);
        QVERIFY(run.pending);
        worker->Rollback();
        QVERIFY(WaitEnded(ended));
        // With nothing pending, the confirmed TRUNCATE runs and commits on its own.
        worker->Execute(u"TRUNCATE TABLE tobjednavky"_s, true);
        QVERIFY(Wait(finished).ok);
        QCOMPARE(OtherSeatInteger(u"SELECT COUNT(*) FROM tobjednavky"_s), 0);
    }

    // A long statement runs while the user-interface thread's timer keeps firing, and
    // "Přerušit" ends it.
    void cancelEndsARunningStatement()
    {
        auto worker = StartedWorker();
        QVERIFY(worker);
        QSignalSpy finished(worker.get(), &TServisWorker::Finished);
        int ticks = 0;
        QTimer timer;
        connect(&timer, &QTimer::timeout, this, [&] { ++ticks; });
        // With a 50 ms interval, ten ticks show about half a second of the user-interface thread's
        // event loop running while the worker sleeps.
        timer.start(50);
        QElapsedTimer clock;
        clock.start();
        worker->Execute(u"UPDATE tobjednavky SET Kusu = 3 WHERE Objednavka_Id = 1;"
                        " SELECT SLEEP(30)"_s);
        QTRY_VERIFY(ticks >= 10);
        QVERIFY(worker->Busy());
        QString error;
        QVERIFY2(worker->Cancel(&error), qPrintable(error));
        // A killed SLEEP ends at once (with 1); the worker is free again long before 30 s.
        Wait(finished);
        // Well under the 30 s of SLEEP, so the statement was really ended.
        QVERIFY(clock.elapsed() < 20000);
        QVERIFY(!worker->Busy());
    }

    void killedUpdateIsTakenBack()
    {
        auto worker = StartedWorker();
        QVERIFY(worker);
        QSignalSpy finished(worker.get(), &TServisWorker::Finished);
        // A second seat holds the row, so the editor's update waits on it.
        QSqlDatabase other = m_db.Connection();
        // The second seat locks row 4 in an open transaction, so the worker's second UPDATE blocks
        // there.
        QVERIFY(other.transaction());
        QSqlQuery lock(other);
        QVERIFY(lock.exec(u"SELECT * FROM tobjednavky WHERE Objednavka_Id = 4 FOR UPDATE"_s));
        worker->Execute(u"UPDATE tobjednavky SET Kusu = 8 WHERE Objednavka_Id = 3;"
                        " UPDATE tobjednavky SET Kusu = 8 WHERE Objednavka_Id = 4"_s);
        // Gives the worker time to reach the blocked statement before it is cancelled.
        QTest::qWait(500);
        QString error;
        QVERIFY2(worker->Cancel(&error), qPrintable(error));
        const TServisRun run = Wait(finished);
        // Released only after the worker has answered, so the UPDATE could not finish on its own
        // first.
        other.rollback();
        QVERIFY(!run.ok);
        QVERIFY(run.error.contains(u"Příkaz 2 z 2"_s));
        // The cancelled run takes back its first statement as well, so the change to row 3 is gone
        // too and nothing is pending.
        QVERIFY(!run.pending);
        QCOMPARE(OtherSeatInteger(u"SELECT SUM(Kusu) FROM tobjednavky"_s), 4);
    }

    // At most so many rows are held, but all are counted.
    void rowCap()
    {
        auto worker = StartedWorker();
        QVERIFY(worker);
        QSignalSpy finished(worker.get(), &TServisWorker::Finished);
        // The sequence yields 100007 rows, more than TServisSession::MaxRows.
        worker->Show(u"SELECT seq FROM seq_1_to_100007"_s);
        const TServisRun run = Wait(finished);
        QVERIFY2(run.ok, qPrintable(run.error));
        QCOMPARE(run.totalRows, 100007);
        QCOMPARE(run.rows.size(), TServisSession::MaxRows);
        QCOMPARE(run.fields, QStringList{u"seq"_s});
    }

    // Pending changes of a worker that goes away are not kept.
    void endingWithPendingChangesRollsBack()
    {
        {
            // The inner scope destroys the worker while its DELETE is still pending.
            auto worker = StartedWorker();
            QVERIFY(worker);
            QSignalSpy finished(worker.get(), &TServisWorker::Finished);
            worker->Execute(u"DELETE FROM tobjednavky"_s);
            QVERIFY(Wait(finished).ok);
        }
        QCOMPARE(OtherSeatInteger(u"SELECT COUNT(*) FROM tobjednavky"_s), 4);
    }

private:
    // Opened as the program in initTestCase; each Connection call gives the tests their second
    // seat.
    TTestDatabase m_db{u"servisworker"_s};
};

// The timers and signal spies need only a QCoreApplication event loop.
QTEST_GUILESS_MAIN(TstServisWorker)
#include "tst_servisworker.moc"
