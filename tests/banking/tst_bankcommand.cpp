/*
 * Runs the built tool's bank subcommand as a separate process against a test database, and checks
 * its exit codes, what it prints on standard output and error, and the rows it leaves in the
 * import and payment tables. Statement files are built with TStatementWriter and saved in a
 * temporary folder under numbered names. All cases share one database opened in initTestCase, and
 * later cases depend on earlier ones: importAndPair leaves a bank payment method and boarder 1
 * with symbol 999, which undoAndAssign relies on, so the slots must run in their declared order.
 */
#include "TProgramDatabase.h"
#include "TStatementWriter.h"
#include "data/SqlRoutines.h"
#include "data/TDbConnection.h"
#include "data/TSQLFuncions.h"
#include "TestPaths.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// "velimo bank import|pair" as a technician or a nightly job runs it: the real tool.
class TstBankCommand : public QObject
{
    Q_OBJECT

private:
    // Outcome of one tool run; exit is -1 when the process timed out or did not end normally.
    struct TResult
    {
        int exit = -1;
        QString out;
        QString err;
    };

    // Prepends the connection string and the bank subcommand, so each case passes only the action
    // and its arguments; waits up to 60 seconds, then reads both streams as UTF-8.
    TResult Run(const QStringList &arguments) const
    {
        QProcess tool;
        tool.start(TestPath(VELIMO_TOOL),
                   QStringList{u"--dsn"_s, m_db.ConnectionString(), u"bank"_s} + arguments);
        if (!tool.waitForFinished(60000))
            return {-1, {}, u"the tool did not finish"_s};
        // A crash yields -1 rather than whatever exitCode reports, so it can never equal the 0, 1
        // or 2 the cases expect.
        return {tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1,
                QString::fromUtf8(tool.readAllStandardOutput()),
                QString::fromUtf8(tool.readAllStandardError())};
    }

    static QString Text(const QString &sql) { return TSQLFuncions().FirstText(sql); }
    // Cases compare this count as a string, such as "0" or "3".
    static QString Rows() { return Text(u"SELECT COUNT(*) FROM timportplatby"_s); }

    QString Save(const QByteArray &bytes)
    {
        // The counter gives each saved statement its own file, vypis1.gpc, vypis2.gpc and so on,
        // so no case overwrites another's.
        const QString name = m_dir.filePath(u"vypis%1.gpc"_s.arg(++m_files));
        QFile file(name);
        // A failed open or a short write returns an empty name instead of the path of a partial
        // file.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return {};
        return name;
    }

    // An ABO statement of 2 March 2026: 100,00 for symbol 815 and 50,00 for an unknown one.
    QString Statement()
    {
        TStatementWriter writer(2);
        writer.AddStatement(QDate(2026, 3, 2));
        writer.AddItem(writer.Credit(100));
        // Credit's default symbol matches boarder 1's 815, so at first only the 100,00 item pairs;
        // this one gets 999, which no boarder carries until importAndPair sets it.
        auto unknown = writer.Credit(50);
        unknown.symbol = u"999"_s;
        unknown.text = u"Nováková"_s;
        writer.AddItem(unknown);
        return Save(writer.Bytes());
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_db.OpenWithTables(), qPrintable(m_db.ErrorText()));
        // Removing all payment methods and kinds makes the first pair meet no bank method; boarder
        // 1 gets symbol 815 so that the statement's first item matches him.
        QVERIFY(ExecMulti(QStringList{
                    u"DELETE FROM tzpusobplatby"_s, u"DELETE FROM tdruhplatby"_s,
                    u"INSERT INTO tstravnici (Stravnik_Id, PlatnostOd, StravnikVarSymbol) "
                    "VALUES (1, '2026-01-01', '815')"_s,
                    u"INSERT INTO tdruhplatby (DruhPlatby_Id, DruhPlatbyTxt, DruhPlatbyTyp, "
                    "DruhPlatbyKonto) VALUES (1, 'Stravné', 1, 1)"_s})
                >= 0);
    }

    void cleanupTestCase() { TDbConnection::SetProgram(nullptr); }

    void usage_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("no action")
            << QStringList()
            << u"chybí import, pair, unimport, unpair, assign, list, orders nebo batches"_s;
        QTest::newRow("unpair without an item")
            << QStringList{u"unpair"_s} << u"chybí číslo položky nebo --statement"_s;
        // An item number and --statement are alternatives; given both, the item number is reported
        // as unexpected.
        QTest::newRow("unpair, item and statement")
            << QStringList{u"unpair"_s, u"5"_s, u"--statement"_s, u"4"_s}
            << u"nečekaný argument 5"_s;
        QTest::newRow("assign, boarder not a number")
            << QStringList{u"assign"_s, u"5"_s, u"Novák"_s} << u"„Novák“ není číslo strávníka"_s;
        QTest::newRow("unimport, no number")
            << QStringList{u"unimport"_s, u"x"_s} << u"„x“ není číslo výpisu"_s;
        QTest::newRow("unknown action") << QStringList{u"vybrat"_s} << u"neznámá akce vybrat"_s;
        QTest::newRow("import without a file") << QStringList{u"import"_s}
                                               << u"chybí soubor výpisu"_s;
        QTest::newRow("pair without a date") << QStringList{u"pair"_s} << u"chybí datum výpisu"_s;
        // 31.2. is an impossible date in d.M.yyyy form; pair also takes ISO dates, as
        // importAndPair shows.
        QTest::newRow("pair, wrong date") << QStringList{u"pair"_s, u"31.2.2026"_s}
                                          << u"chybné datum 31.2.2026"_s;
    }

    void usage()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        const TResult run = Run(arguments);
        // Exit 2 marks argument errors, apart from 1 for refused work; the message only has to
        // occur somewhere in standard error.
        QCOMPARE(run.exit, 2);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
    }

    // Refused files: the Czech reason, exit 1, nothing written.
    void importRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown format") << QByteArray("a;b;c\r\n") << u"Neznámý formát souboru."_s;
        TStatementWriter cut(2);
        cut.AddStatement(QDate(2026, 3, 2));
        cut.AddLine(cut.ItemLine(cut.Credit(1)).left(60));
        QTest::newRow("item without its code")
            << cut.Bytes() << u"Řádek 2: položce chybí kód zaúčtování."_s;
    }

    void importRefused()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        const TResult run = Run({u"import"_s, Save(bytes)});
        QCOMPARE(run.exit, 1);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        // A refused file must leave timportplatby empty.
        QCOMPARE(Rows(), u"0"_s);
    }

    // A statement that does not add up: refused with its numbers, then --force imports it.
    void importForced()
    {
        TStatementWriter writer(2);
        TStatementWriter::TTotals totals;
        // One heller declares a credit turnover of 0,01, while the single item credits 100,00, so
        // the sums disagree.
        totals.credits = 1;
        writer.AddStatement(QDate(2026, 2, 2), totals);
        writer.AddItem(writer.Credit(100));
        const QString file = Save(writer.Bytes());
        const QString reason = u"Výpis ze dne 2.2.2026 (účet 1111111111): položky ve prospěch "
                               "dávají 100,00, výpis uvádí obrat ve prospěch 0,01."_s;
        const TResult refused = Run({u"import"_s, file});
        QCOMPARE(refused.exit, 1);
        QVERIFY2(refused.err.contains(reason), qPrintable(refused.err));
        QCOMPARE(Rows(), u"0"_s);
        // --force imports the same file, still reporting the mismatch prefixed with
        // Neodsouhlaseno, and writes two rows for the one item.
        const TResult forced = Run({u"import"_s, file, u"--force"_s});
        QCOMPARE(forced.exit, 0);
        QVERIFY2(forced.err.contains(u"Neodsouhlaseno: "_s + reason), qPrintable(forced.err));
        QCOMPARE(Rows(), u"2"_s);
        // Empties timportplatby so the following cases count rows from zero.
        QVERIFY(ExecSQL(u"DELETE FROM timportplatby"_s) >= 0);
    }

    void importUnreadable()
    {
        // No file of this name is ever created, so the tool reports it unreadable with exit 1 and
        // this single line.
        const QString name = m_dir.filePath(u"chybi.gpc"_s);
        const TResult run = Run({u"import"_s, name});
        QCOMPARE(run.exit, 1);
        QCOMPARE(run.err.trimmed(), u"velimo: Soubor %1 nelze přečíst."_s.arg(name));
    }

    // --check lists and writes nothing; then the import, its repeat refused; then pairing.
    void importAndPair()
    {
        const QString file = Statement();
        // --check lists the statement, its items with decimal-comma amounts, and the count and
        // total, yet writes no row.
        const TResult check = Run({u"import"_s, file, u"--check"_s});
        QCOMPARE(check.exit, 0);
        QVERIFY2(check.out.contains(u"Výpis 2026-03-02, formát ČSOB ABO"_s), qPrintable(check.out));
        QVERIFY2(check.out.contains(u"Nováková"_s), qPrintable(check.out));
        QVERIFY2(check.out.contains(u"Položek: 2, celkem 150,00"_s), qPrintable(check.out));
        // The listed items' amounts are written the Czech way too.
        QVERIFY2(check.out.contains(u"  100,00  "_s) && !check.out.contains(u"100.00"_s),
                 qPrintable(check.out));
        QCOMPARE(Rows(), u"0"_s);

        const TResult import = Run({u"import"_s, file});
        QCOMPARE(import.exit, 0);
        QVERIFY2(import.out.contains(u"Výpis 2026-03-02, formát ČSOB ABO"_s), qPrintable(import.out));
        QVERIFY2(import.out.contains(u"Položek: 2, celkem 150,00"_s), qPrintable(import.out));
        // Two items give three rows, one more than the items, as importForced gave two for one;
        // undoAndAssign tells items apart by Typ = 1.
        QCOMPARE(Rows(), u"3"_s);
        // Importing the same file again is refused with exit 1 and leaves the count at 3.
        const TResult again = Run({u"import"_s, file});
        QCOMPARE(again.exit, 1);
        QCOMPARE(again.err.trimmed(), u"velimo: Soubor výpisu byl již importován !"_s);
        QCOMPARE(Rows(), u"3"_s);

        // No bank method yet: refused, nothing written.
        const TResult refused = Run({u"pair"_s, u"2.3.2026"_s});
        QCOMPARE(refused.exit, 1);
        QVERIFY2(refused.err.contains(u"Chybí způsob platby typu Banka"_s), qPrintable(refused.err));
        // No import row may have left StavImportu 0 after the refusal.
        QCOMPARE(Text(u"SELECT COUNT(*) FROM timportplatby WHERE StavImportu <> 0"_s), u"0"_s);

        // Adds the method the refusal asked for; with it only boarder 1's 100,00 pairs, giving a
        // tplatby row of boarder 1, amount 100 and U_id 0.
        QVERIFY(ExecSQL(u"INSERT INTO tzpusobplatby (ZpusobPlatby_Id, ZpusobPlatbyTxt, "
                        "ZpusobPlabtyHotovost) VALUES (1, 'Banka', 4)"_s) == 1);
        const TResult pair = Run({u"pair"_s, u"2026-03-02"_s});
        QCOMPARE(pair.exit, 0);
        QVERIFY2(pair.out.contains(u"Spárována 1 platba."_s), qPrintable(pair.out));
        QVERIFY2(pair.out.contains(u"Celkem 100,00"_s), qPrintable(pair.out));
        QCOMPARE(Text(u"SELECT CONCAT(Stravnik_Id, ' ', Castka, ' ', U_id) FROM tplatby"_s),
                 u"1 100 0"_s);

        // The unpaired item comes back with --retry once its boarder is known.
        QVERIFY(ExecSQL(u"UPDATE tstravnici SET StravnikVarSymbol = '999'"_s) == 1);
        // Boarder 1 now carries 999, yet a plain pair of the same date pairs nothing: the item
        // left unpaired comes back only with --retry, which then pairs its 50,00.
        const TResult plain = Run({u"pair"_s, u"2026-03-02"_s});
        QCOMPARE(plain.exit, 0);
        QVERIFY2(plain.out.contains(u"Nebyla spárována žádná platba."_s), qPrintable(plain.out));
        const TResult retry = Run({u"pair"_s, u"2026-03-02"_s, u"--retry"_s});
        QCOMPARE(retry.exit, 0);
        QVERIFY2(retry.out.contains(u"Spárována 1 platba."_s), qPrintable(retry.out));
        QVERIFY2(retry.out.contains(u"Celkem 50,00"_s), qPrintable(retry.out));
        QCOMPARE(Text(u"SELECT COUNT(*) FROM tplatby"_s), u"2"_s);
    }

    // The operator's corrections: list, assign by hand, undo the pairing, remove the import.
    void undoAndAssign()
    {
        // Clears import and payment rows and adds boarder 2 with an empty symbol, whom no
        // statement symbol matches, so he is reached only through assign.
        QVERIFY(ExecMulti(QStringList{
                    u"DELETE FROM timportplatby"_s, u"DELETE FROM tplatby"_s,
                    u"INSERT INTO tstravnici (Stravnik_Id, PlatnostOd, StravnikVarSymbol) "
                    "VALUES (2, '2026-01-01', '')"_s})
                >= 0);
        TStatementWriter writer(2);
        writer.AddStatement(QDate(2026, 3, 5));
        // Symbol 999 belongs to boarder 1 since importAndPair, so this 100,00 pairs; 4711 matches
        // nobody and stays open.
        auto known = writer.Credit(100);
        known.symbol = u"999"_s;
        writer.AddItem(known);
        auto unknown = writer.Credit(30);
        unknown.symbol = u"4711"_s;
        writer.AddItem(unknown);
        QCOMPARE(Run({u"import"_s, Save(writer.Bytes())}).exit, 0);
        QCOMPARE(Run({u"pair"_s, u"2026-03-05"_s}).exit, 0);
        // The lowest import id serves as the statement's number for unimport and unpair
        // --statement.
        const QString statement = Text(u"SELECT MIN(ImportPlatby_Id) FROM timportplatby"_s);
        const QString paid = Text(u"SELECT ImportPlatby_Id FROM timportplatby WHERE Typ = 1 AND "
                                  "VariabilniSymbol LIKE '999%'"_s);
        const QString open = Text(u"SELECT ImportPlatby_Id FROM timportplatby WHERE Typ = 1 AND "
                                  "VariabilniSymbol LIKE '4711%'"_s);
        // Lists tplatby as boarder:amount pairs in payment order, or an empty string when none
        // remain, so each balance check is one comparison.
        const QString balances = u"SELECT IFNULL(GROUP_CONCAT(CONCAT(Stravnik_Id, ':', Castka) "
                                 "ORDER BY Platba_Id), '') FROM tplatby"_s;

        const TResult all = Run({u"list"_s});
        QCOMPARE(all.exit, 0);
        // list prints one line per item, two here; --unpaired keeps only the 30,00 item, with its
        // id, the statement's id, two dates, the symbol and the counter-account.
        QCOMPARE(all.out.count(u'\n'), 2);
        const TResult waiting = Run({u"list"_s, u"--unpaired"_s});
        QCOMPARE(waiting.exit, 0);
        QCOMPARE(waiting.out.trimmed(),
                 u"%1  %2  2026-03-05  2026-03-02         30,00  4711  0000001234567890/0100  "
                 "nespárována"_s.arg(open, statement));

        // Assigning the open item to boarder 2 adds a 30 payment after boarder 1's 100; assigning
        // it a second time is refused with exit 1.
        const TResult assign = Run({u"assign"_s, open, u"2"_s});
        QCOMPARE(assign.exit, 0);
        QCOMPARE(Text(balances), u"1:100,2:30"_s);
        const TResult twice = Run({u"assign"_s, open, u"1"_s});
        QCOMPARE(twice.exit, 1);
        QVERIFY2(twice.err.contains(u"Položka %1 je již spárována."_s.arg(open)),
                 qPrintable(twice.err));

        // unimport refuses a statement that still has paired items and keeps all three rows.
        const TResult kept = Run({u"unimport"_s, statement});
        QCOMPARE(kept.exit, 1);
        QVERIFY2(kept.err.contains(u"má spárované položky"_s), qPrintable(kept.err));
        QCOMPARE(Rows(), u"3"_s);

        // Unpairing the paid item removes boarder 1's payment; --statement then undoes the
        // remaining pairing, 30,00, and unpairing the same item again fails with exit 1.
        const TResult item = Run({u"unpair"_s, paid});
        QCOMPARE(item.exit, 0);
        QCOMPARE(Text(balances), u"2:30"_s);
        const TResult rest = Run({u"unpair"_s, u"--statement"_s, statement});
        QCOMPARE(rest.exit, 0);
        QVERIFY2(rest.out.contains(u"Zrušeno: 1, celkem 30,00"_s), qPrintable(rest.out));
        QCOMPARE(Text(balances), QString());
        const TResult none = Run({u"unpair"_s, paid});
        QCOMPARE(none.exit, 1);
        QVERIFY2(none.err.contains(u"Položka %1 není spárována."_s.arg(paid)),
                 qPrintable(none.err));

        // Given an item's id rather than the statement's, unimport still removes the whole
        // statement, both items totalling 130,00, and all three rows.
        const TResult removed = Run({u"unimport"_s, open});
        QCOMPARE(removed.exit, 0);
        QVERIFY2(removed.out.contains(u"Výpis odstraněn, položek: 2, celkem 130,00"_s),
                 qPrintable(removed.out));
        QCOMPARE(Rows(), u"0"_s);
    }

private:
    // m_files numbers the statement files Save writes into m_dir.
    TProgramDatabase m_db{u"bankcommand"_s};
    QTemporaryDir m_dir;
    int m_files = 0;
};

QTEST_GUILESS_MAIN(TstBankCommand)
#include "tst_bankcommand.moc"
