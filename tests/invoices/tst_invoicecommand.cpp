#include "InvoiceFixture.h"
#include "TProgramDatabase.h"
#include "TestPaths.h"
#include "base/DataFileRoutines.h"
#include "data/SqlRoutines.h"
#include "data/TDbConnection.h"
#include "data/TSQLFuncions.h"
#include "platform/OdbcInstaller.h"

#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace InvoiceFixture;

// "velimo invoice" as a technician or a nightly job runs it: the real tool on a seat of its own.
class TstInvoiceCommand : public QObject
{
    Q_OBJECT

private:
    struct TResult
    {
        int exit = -1;
        QString out;
        QString err;
    };

    TResult Run(const QStringList &arguments) const
    {
        QProcess tool;
        tool.start(TestPath(VELIMO_TOOL),
                   QStringList{u"--seat"_s, m_seat.path(), u"invoice"_s} + arguments);
        if (!tool.waitForFinished(60000))
            return {-1, {}, u"the tool did not finish"_s};
        return {tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1,
                QString::fromUtf8(tool.readAllStandardOutput()),
                QString::fromUtf8(tool.readAllStandardError())};
    }

    static QString Text(const QString &sql) { return TSQLFuncions().FirstText(sql); }
    QString LocalSet() const { return m_seat.filePath(u"LocalSet.dat"_s); }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_db.OpenWithTables(), qPrintable(m_db.ErrorText()));
        // The seat's connection string names a data source of the test database.
        QVERIFY(QFile::copy(qEnvironmentVariable("ODBCINI"), m_odbc.filePath(u"odbc.ini"_s)));
        qputenv("ODBCINI", QFile::encodeName(m_odbc.filePath(u"odbc.ini"_s)));
        OdbcInstaller::SetScope(OdbcInstaller::TScope::UserOnly);
        const QString server = TTestDatabase::DataSourceFromEnvironment();
        QVERIFY(OdbcInstaller::WriteDataSource(
            u"velimo_faktury"_s, u"MariaDB Unicode"_s,
            {{u"Server"_s, OdbcInstaller::Setting(server, u"SERVER"_s)},
             {u"Port"_s, OdbcInstaller::Setting(server, u"PORT"_s)},
             {u"User"_s, OdbcInstaller::Setting(server, u"UID"_s)},
             {u"Password"_s, OdbcInstaller::Setting(server, u"PWD"_s)},
             {u"Database"_s, m_db.DatabaseName()}}));
        QFile ini(m_seat.filePath(u"Set.ini"_s));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[Con]\r\nConnString=Provider=MSDASQL.1;Persist Security Info=False;"
                  "Data Source=velimo_faktury\r\n");
        ini.close();
        QVERIFY(QFile::copy(m_db.MainSetFile(), m_seat.filePath(u"MainSet.dat"_s)));
    }
    void cleanupTestCase() { TDbConnection::SetProgram(nullptr); }

    void init()
    {
        QVERIFY(Load());
        QFile::remove(LocalSet());
        WriteDataFileString(LocalSet(), u"Faktury"_s, u"Predpona"_s, u"V"_s);
        WriteDataFileString(LocalSet(), u"Faktury"_s, u"Zahlavi"_s, u"Stravné"_s);
    }

    void usage_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("no action") << QStringList() << u"chybí list, issue, post nebo pdf"_s;
        QTest::newRow("unknown action") << QStringList{u"smazat"_s} << u"neznámá akce smazat"_s;
        QTest::newRow("issue without a payer")
            << QStringList{u"issue"_s, u"1.3.2026"_s, u"31.3.2026"_s}
            << u"zadejte --payer ID, nebo --all"_s;
        QTest::newRow("issue with a payer and all")
            << QStringList{u"issue"_s, u"1.3.2026"_s, u"31.3.2026"_s,
                           u"--all"_s, u"--payer"_s,  u"2"_s}
            << u"zadejte --payer ID, nebo --all"_s;
        QTest::newRow("issue, wrong date")
            << QStringList{u"issue"_s, u"1.3.2026"_s, u"32.3.2026"_s, u"--all"_s}
            << u"chybné datum 32.3.2026"_s;
        QTest::newRow("post without an id") << QStringList{u"post"_s} << u"chybí id faktury"_s;
        QTest::newRow("pdf without a file")
            << QStringList{u"pdf"_s, u"1"_s} << u"zadejte id faktury a soubor"_s;
    }
    void usage()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        const TResult run = Run(arguments);
        QCOMPARE(run.exit, 2);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
    }

    // One invoice for every payer with something to bill, numbered from the shared counter;
    // then listed, posted once and refused a second time unless replacing.
    void issueAllListAndPost()
    {
        const TResult issued = Run(
            {u"issue"_s, u"1.3.2026"_s, u"31.3.2026"_s, u"--all"_s, u"--date"_s, u"2026-04-01"_s});
        QVERIFY2(issued.exit == 0, qPrintable(issued.err));
        QCOMPARE(issued.out, u"V1\nV2\nVystaveno faktur: 2\n"_s);
        QCOMPARE(Text(u"SELECT GROUP_CONCAT(CONCAT(FakturaCislo, ':', FirmaPlatce_Id, ':', "
                      "DatumSplatnosti, ':', Zahlavi) ORDER BY FakturaCislo) FROM tfaktury"_s),
                 u"V1:3:2026-04-15:Stravné,V2:2:2026-04-15:Stravné"_s);
        QCOMPARE(ReadDataFileInteger(LocalSet(), u"Faktury"_s, u"Counter"_s, 0), 3);
        const QString id = Text(u"SELECT Faktury_Id FROM tfaktury WHERE FakturaCislo = 'V2'"_s);

        const TResult posted = Run({u"post"_s, id});
        QVERIFY2(posted.exit == 0, qPrintable(posted.err));
        QVERIFY2(posted.out.contains(u"Faktura číslo V2 byla zaúčtována. Plateb: 2"_s),
                 qPrintable(posted.out));
        QCOMPARE(
            Text(u"SELECT DatumPlatby = CURDATE() FROM tplatby WHERE Faktura_Id > 0 LIMIT 1"_s),
            u"1"_s);

        const TResult again = Run({u"post"_s, id});
        QCOMPARE(again.exit, 1);
        QVERIFY2(again.err.contains(
                     u"Faktura číslo V2 byla již zaúčtována; k přepsání použijte --replace."_s),
                 qPrintable(again.err));
        const TResult replaced = Run({u"post"_s, id, u"--replace"_s});
        QVERIFY2(replaced.exit == 0, qPrintable(replaced.err));
        QCOMPARE(Text(u"SELECT COUNT(*) FROM tplatby WHERE Faktura_Id > 0"_s), u"2"_s);

        const TResult listed = Run({u"list"_s, u"1.4.2026"_s, u"30.4.2026"_s});
        QVERIFY2(listed.exit == 0, qPrintable(listed.err));
        QVERIFY2(listed.out.contains(u"V2            2026-04-01  2026-04-15  2026-03-01 - "
                                     "2026-03-31  Základní škola Lipová  plateb 2"_s),
                 qPrintable(listed.out));
        QVERIFY(listed.out.endsWith(u"Faktur: 2\n"_s));

        // The print as PDF, without a display.
        QTemporaryDir folder;
        const QString pdf = folder.filePath(u"faktura.pdf"_s);
        const TResult printed = Run({u"pdf"_s, id, pdf});
        QVERIFY2(printed.exit == 0, qPrintable(printed.err));
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.read(4) == "%PDF");
    }

    // A failure of one invoice of the run leaves none of them and the counter as it was.
    void issueAllOrNothing()
    {
        const QString counter
            = Text(u"SELECT IFNULL(MAX(FakturaCounter), 'NULL') FROM tnastaveni"_s);
        QSqlQuery query(m_db.Connection());
        QVERIFY(query.exec(u"CREATE TRIGGER odmitni_skolu BEFORE INSERT ON tfaktury FOR EACH ROW "
                           "BEGIN IF NEW.FirmaPlatce_Id = 2 THEN SIGNAL SQLSTATE '45000' SET "
                           "MESSAGE_TEXT = 'faktura odmitnuta'; END IF; END"_s));
        const TResult run = Run({u"issue"_s, u"1.3.2026"_s, u"31.3.2026"_s, u"--all"_s});
        QVERIFY(query.exec(u"DROP TRIGGER odmitni_skolu"_s));
        QCOMPARE(run.exit, 1);
        QVERIFY2(run.err.contains(u"Fakturu se nepodařilo uložit, nic nebylo zapsáno."_s),
                 qPrintable(run.err));
        QVERIFY2(run.err.contains(u"faktura odmitnuta"_s), qPrintable(run.err));
        QCOMPARE(Text(u"SELECT COUNT(*) FROM tfaktury"_s), u"0"_s);
        QCOMPARE(Text(u"SELECT IFNULL(MAX(FakturaCounter), 'NULL') FROM tnastaveni"_s), counter);
        QCOMPARE(ReadDataFileInteger(LocalSet(), u"Faktury"_s, u"Counter"_s, 0), 0);
    }

    // A number longer than its column (or than the variable symbol it also becomes) is refused
    // with the field and its length: nothing is cut, nothing written.
    void overLongNumberRefused_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("message");
        QTest::newRow("variable symbol") << u"FAKTURA-X-"_s << u"Text pole VSymbol je delší než 10 znaků."_s;
        QTest::newRow("invoice number") << u"FAKTURA-STRAVNE-2026-"_s
                                        << u"Text pole FakturaCislo je delší než 20 znaků."_s;
    }
    void overLongNumberRefused()
    {
        QFETCH(QString, prefix);
        QFETCH(QString, message);
        WriteDataFileString(LocalSet(), u"Faktury"_s, u"Predpona"_s, prefix);
        const TResult run = Run({u"issue"_s, u"1.3.2026"_s, u"31.3.2026"_s, u"--all"_s});
        QCOMPARE(run.exit, 1);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        QCOMPARE(Text(u"SELECT COUNT(*) FROM tfaktury"_s), u"0"_s);
    }

    void postMissing()
    {
        const TResult run = Run({u"post"_s, u"999"_s});
        QCOMPARE(run.exit, 1);
        QVERIFY2(run.err.contains(u"Faktura 999 neexistuje."_s), qPrintable(run.err));
    }

private:
    TProgramDatabase m_db{u"invoicecommand"_s};
    QTemporaryDir m_odbc;
    QTemporaryDir m_seat;
};

QTEST_GUILESS_MAIN(TstInvoiceCommand)
#include "tst_invoicecommand.moc"
