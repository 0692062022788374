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

    TResult Run(const QStringList &arguments, const QString &operatorName = {}) const
    {
        QProcess tool;
        QStringList global{u"--seat"_s, m_seat.path()};
        if (!operatorName.isEmpty())
            global << u"--operator"_s << operatorName;
        tool.start(TestPath(VELIMO_TOOL), global + QStringList{u"invoice"_s} + arguments);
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
        QTest::newRow("no action") << QStringList() << u"chybí list, issue, post, cancel, credit nebo pdf"_s;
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
        QTest::newRow("reposting is gone")
            << QStringList{u"post"_s, u"1"_s, u"--replace"_s} << u"nečekaný argument --replace"_s;
        QTest::newRow("cancel without an id") << QStringList{u"cancel"_s} << u"chybí id faktury"_s;
        QTest::newRow("credit with a bad date")
            << QStringList{u"credit"_s, u"1"_s, u"--date"_s, u"x"_s} << u"chybné datum x"_s;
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
    // then listed, posted once and refused a second time; issuing again issues nothing.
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
        QVERIFY2(again.err.contains(u"Faktura číslo V2 byla již zaúčtována."_s),
                 qPrintable(again.err));
        QCOMPARE(Text(u"SELECT COUNT(*) FROM tplatby WHERE Faktura_Id > 0"_s), u"2"_s);

        // Issued again for every payer: nothing to issue, each payer named with its invoice.
        const TResult reissued = Run({u"issue"_s, u"1.3.2026"_s, u"31.3.2026"_s, u"--all"_s});
        QCOMPARE(reissued.exit, 1);
        QVERIFY2(reissued.err.contains(u"Plátce Základní škola Lipová má za období 1.3.2026 – "
                                       "31.3.2026 již fakturu V2."_s),
                 qPrintable(reissued.err));
        QCOMPARE(Text(u"SELECT COUNT(*) FROM tfaktury"_s), u"2"_s);
        const TResult listed = Run({u"list"_s, u"1.4.2026"_s, u"30.4.2026"_s});
        QVERIFY2(listed.exit == 0, qPrintable(listed.err));
        QVERIFY2(listed.out.contains(u"V2            2026-04-01  2026-04-15  2026-03-01 - "
                                     "2026-03-31  Základní škola Lipová  zaúčtovaná  fakturováno "
                                     "145.05  zaúčtováno 65.05  plateb 2"_s),
                 qPrintable(listed.out));
        QVERIFY2(listed.out.contains(u"vystavená  fakturováno 249.00  zaúčtováno 0.00  plateb 0"_s),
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

    // A number longer than its column is refused with the field and its length: nothing is
    // cut, nothing written. (Its variable symbol is its last ten digits.)
    void overLongNumberRefused_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("message");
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
        QVERIFY2(run.err.contains(u"Faktura nebyla nalezena."_s), qPrintable(run.err));
    }

    // Posting, cancelling and crediting as an operator: what the window refuses is refused
    // with its words, the payments carry the operator's id.
    void cancelAndCredit()
    {
        QVERIFY(ExecSQL(u"UPDATE tnastaveni SET FakturaCounter = NULL"_s) >= 0);
        QVERIFY(ExecSQL(u"DELETE FROM users WHERE jmeno = 'Eva'"_s) >= 0);
        QCOMPARE(ExecSQL(u"INSERT INTO users (jmeno) VALUES ('Eva')"_s), 1);
        const QString eva = Text(u"SELECT id FROM users WHERE jmeno = 'Eva'"_s);
        const TResult issued = Run({u"issue"_s, u"1.3.2026"_s, u"31.3.2026"_s, u"--payer"_s,
                                    u"3"_s, u"--date"_s, u"2026-04-01"_s});
        QVERIFY2(issued.exit == 0, qPrintable(issued.err));
        const QString id = Text(u"SELECT Faktury_Id FROM tfaktury WHERE FakturaCislo = 'V1'"_s);

        const TResult early = Run({u"credit"_s, id});
        QCOMPARE(early.exit, 1);
        QVERIFY2(early.err.contains(u"Faktura číslo V1 není zaúčtována, opravný daňový doklad k "
                                    "ní nelze vystavit. Stornujte ji."_s),
                 qPrintable(early.err));
        QCOMPARE(Run({u"post"_s, id}, u"Eva"_s).exit, 0);
        QCOMPARE(Text(u"SELECT GROUP_CONCAT(DISTINCT U_id) FROM tplatby WHERE Faktura_Id > 0"_s),
                 eva);
        // The money log's line of the posting is in ulog under her id.
        QCOMPARE(Text(FormatSql(u"SELECT COUNT(*) FROM ulog WHERE u_id = %0:s"_s, {eva})), u"1"_s);
        const TResult cancel = Run({u"cancel"_s, id});
        QCOMPARE(cancel.exit, 1);
        QVERIFY2(cancel.err.contains(u"Zaúčtovanou fakturu číslo V1 nelze stornovat. Opravte ji "
                                     "opravným daňovým dokladem."_s),
                 qPrintable(cancel.err));

        const TResult credit
            = Run({u"credit"_s, id, u"--date"_s, u"5.4.2026"_s}, u"Eva"_s);
        QVERIFY2(credit.exit == 0, qPrintable(credit.err));
        QVERIFY2(credit.out.contains(u"Opravný daňový doklad číslo V2 byl vystaven a zaúčtován. "
                                     "Plateb: 4"_s),
                 qPrintable(credit.out));
        QCOMPARE(Text(u"SELECT CONCAT(SUM(Castka), '|', COUNT(DISTINCT U_id)) FROM tplatby "
                      "WHERE Faktura_Id > 0"_s),
                 u"0|1"_s);
        QCOMPARE(Run({u"credit"_s, id}).exit, 1);

        // A new invoice of the period after the credit note, cancelled before posting.
        QCOMPARE(Run({u"issue"_s, u"1.3.2026"_s, u"31.3.2026"_s, u"--payer"_s, u"3"_s}).exit, 0);
        const QString third = Text(u"SELECT Faktury_Id FROM tfaktury WHERE FakturaCislo = 'V3'"_s);
        const TResult cancelled = Run({u"cancel"_s, third});
        QVERIFY2(cancelled.exit == 0, qPrintable(cancelled.err));
        const TResult posted = Run({u"post"_s, third});
        QCOMPARE(posted.exit, 1);
        QVERIFY2(posted.err.contains(u"Faktura číslo V3 je stornovaná."_s), qPrintable(posted.err));
    }

private:
    TProgramDatabase m_db{u"invoicecommand"_s};
    QTemporaryDir m_odbc;
    QTemporaryDir m_seat;
};

QTEST_GUILESS_MAIN(TstInvoiceCommand)
#include "tst_invoicecommand.moc"
