/*
 * Checks TUpdaterFiles on a fresh temporary folder in each slot, writing by hand the files the
 * class reads. Installing is checked against a held lock, a stale lock and no lock. TakeOutcome is
 * checked on result lines with and without a reason, and then on a second call. WriteUpdater is
 * checked with and without a file already in place.
 */
#include "schema/TUpdaterFiles.h"

#include <QFile>
#include <QLockFile>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The files the program shares with its updater: the lock (held, stale, none) and the outcome
// line, told once.
class TstUpdaterFiles : public QObject
{
    Q_OBJECT

private slots:
    void installing()
    {
        QTemporaryDir folder;
        const TUpdaterFiles files(folder.path());
        QVERIFY(!files.Installing());
        {
            QLockFile neuvo(folder.filePath(u".neuvo.lock"_s));
            // Held by this process, the lock counts as an install in progress.
            QVERIFY(neuvo.tryLock(0));
            QVERIFY(files.Installing());
        }
        // A lock whose process is gone does not keep the program out.
        QFile stale(folder.filePath(u".neuvo.lock"_s));
        QVERIFY(stale.open(QIODevice::WriteOnly));
        // Follows QLockFile's own layout of process id, application name and host name. The id
        // names no running process on this host, so the lock is judged stale.
        stale.write("999999999\nNeuvo\n" + QSysInfo::machineHostName().toUtf8() + '\n');
        stale.close();
        QVERIFY(!files.Installing());
    }

    void outcome_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("failure");
        // OK after the timestamp means no failure; any other text after it is the failure; a line
        // without the timestamp is taken whole.
        QTest::newRow("installed") << QByteArray("2026-12-13 10:00:00 OK\n") << QString();
        QTest::newRow("refused") << QByteArray("2026-12-13 10:00:00 Archiv má víc než 100 položek.\n")
                                 << u"Archiv má víc než 100 položek."_s;
        QTest::newRow("no reason") << QByteArray("nesmysl") << u"nesmysl"_s;
    }
    void outcome()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, failure);
        QTemporaryDir folder;
        QFile result(folder.filePath(u"Neuvo.result"_s));
        QVERIFY(result.open(QIODevice::WriteOnly));
        result.write(line);
        result.close();
        const TUpdaterFiles files(folder.path());
        const TUpdaterFiles::TOutcome first = files.TakeOutcome();
        QVERIFY(first.present);
        QCOMPARE(first.failure, failure);
        // line is the file's text trimmed of its newline.
        QCOMPARE(first.line, QString::fromUtf8(line).trimmed());
        // The second call finds nothing, so the outcome is used up by the first.
        QVERIFY(!files.TakeOutcome().present);
    }

    // Without the updater in the program's resources nothing is written; one already there stays.
    void writeUpdater()
    {
        QTemporaryDir folder;
        const TUpdaterFiles files(folder.path());
        QVERIFY(!files.WriteUpdater());
        QVERIFY(!QFile::exists(files.UpdaterPath()));
        QFile existing(files.UpdaterPath());
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.close();
        // An existing file counts as success even though nothing was written.
        QVERIFY(files.WriteUpdater());
    }
};

QTEST_GUILESS_MAIN(TstUpdaterFiles)
#include "tst_updaterfiles.moc"
