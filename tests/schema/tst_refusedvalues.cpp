/*
 * Checks that a value too long or too large for its column is refused with a dialog naming the
 * field and its limit, and that nothing of it is stored. Each statement case takes a snapshot with
 * Rows(), scripts the expected dialog with TDialogScript, and runs the statements through
 * TADOQueryX::ExecBatch inside a TTransaction. It then checks that the dialog was answered and
 * that the snapshot is unchanged. Further cases cover a refused grid Post, the widths
 * TColumnWidths reports and the table TServerErrors::WrittenTable picks from a statement. Every
 * write case relies on boarder 7, which initTestCase seeds.
 */
#include "TDialogScript.h"
#include "TProgramDatabase.h"
#include "data/SqlRoutines.h"
#include "data/TADOQueryX.h"
#include "data/TDbConnection.h"
#include "data/TSQLFuncions.h"
#include "data/TServerErrors.h"
#include "data/TTransaction.h"
#include "schema/TColumnWidths.h"

#include <QTest>

using namespace Qt::StringLiterals;

// The program's sessions are strict: a value too long or too large for its column is refused
// with the field and its limit in the operator's words, and nothing of it is written, whether
// the statement runs alone, in a packet of statements or as a row saved from a grid.
class TstRefusedValues : public QObject
{
    Q_OBJECT

private:
    // Every case needs OpenWithTables in initTestCase to succeed on this database.
    TProgramDatabase m_db{u"refusedvalues"_s};

    // Gives the first value of the query's result as text.
    static QString Text(const QString &sql) { return TSQLFuncions().FirstText(sql); }

    // Every row of the tables the cases write, to compare before and after.
    static QString Rows()
    {
        // Joins two row counts and two value concatenations with '/'. Any insert into tfaktury or
        // tplatby changes a count. Any change to a boarder's symbol, category or surname changes a
        // concatenation. So one string comparison shows whether anything was written.
        return Text(u"SELECT CONCAT_WS('/', (SELECT COUNT(*) FROM tfaktury), "
                    "(SELECT GROUP_CONCAT(StravnikVarSymbol, Kategorie_Id) FROM tstravnici), "
                    "(SELECT GROUP_CONCAT(StravnikPrijmeni) FROM tstravnicistat), "
                    "(SELECT COUNT(*) FROM tplatby))"_s);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_db.OpenWithTables(), qPrintable(m_db.ErrorText()));
        // Seeds boarder 7 with surname 'Nová', symbol '1007' and category 1. The update cases
        // target this row, and savedRowRefused expects 'Nová' to survive.
        QVERIFY(ExecMulti(QStringList{
                    u"INSERT INTO tstravnicistat (Stravnik_Id, StravnikPrijmeni) VALUES (7, 'Nová')"_s,
                    u"INSERT INTO tstravnici (Stravnici_Id, Stravnik_Id, StravnikVarSymbol, "
                    "Kategorie_Id) VALUES (70, 7, '1007', 1)"_s})
                >= 0);
    }
    // Sets the program connection to none once the last case has run.
    void cleanupTestCase() { TDbConnection::SetProgram(nullptr); }

    void overLongOrTooLarge_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("message");
        // Each row pairs a statement with the exact text the dialog must show. The limits 20, 10,
        // 25 and 30 are the same widths columnWidthsOfTheReference expects.
        QTest::newRow("invoice number")
            << u"INSERT INTO tfaktury (FakturaCislo, VSymbol) VALUES ('FA-2026/000000000000001', '1')"_s
            << u"Text pole FakturaCislo je delší než 20 znaků."_s;
        QTest::newRow("variable symbol")
            << u"UPDATE tstravnici SET StravnikVarSymbol = '12345678901' WHERE Stravnik_Id = 7"_s
            << u"Text pole StravnikVarSymbol je delší než 10 znaků."_s;
        QTest::newRow("name")
            << u"UPDATE tstravnicistat SET StravnikPrijmeni = 'Nováková-Dvořáková-Svobodová' "
               "WHERE Stravnik_Id = 7"_s
            << u"Text pole StravnikPrijmeni je delší než 25 znaků."_s;
        QTest::newRow("document number")
            << u"INSERT INTO tplatby (Stravnik_Id, Castka, CisloDokladu) VALUES "
               "(7, 10, 'PD-2026/0000000000000000000000001')"_s
            << u"Text pole CisloDokladu je delší než 30 znaků."_s;
        // 40000 lies above 32767, the top of the range quoted in the message.
        QTest::newRow("number too large")
            << u"UPDATE tstravnici SET Kategorie_Id = 40000 WHERE Stravnik_Id = 7"_s
            << u"Číslo pole Kategorie_Id je mimo rozsah pole (-32768 až 32767)."_s;
        // The statements are split on ";\n". The first one is valid and alone would change the
        // surname, so an unchanged snapshot proves the whole packet was undone, not only the
        // refused statement.
        QTest::newRow("second of a packet")
            << u"UPDATE tstravnicistat SET StravnikPrijmeni = 'Malá' WHERE Stravnik_Id = 7;\n"
               "UPDATE tstravnici SET StravnikVarSymbol = '12345678901' WHERE Stravnik_Id = 7"_s
            << u"Text pole StravnikVarSymbol je delší než 10 znaků."_s;
    }
    void overLongOrTooLarge()
    {
        QFETCH(QString, statement);
        QFETCH(QString, message);
        const QString before = Rows();
        TDialogScript script;
        // Registered before the statements run, because the dialog comes up during ExecBatch and
        // is answered with "Ok".
        script.Expect(message, u"Ok"_s);
        // As an action does it: its statements in one transaction, which the failure undoes.
        {
            // The transaction and query end at the closing brace, so the undo has happened before
            // the snapshot is taken again.
            TTransaction transaction;
            TADOQueryX query;
            // ExecBatch gives one result per statement, and -1 marks the refused one. Only the
            // exact separator ";\n" splits, so a bare ';' would leave both statements in one text.
            const QList<int> results = query.ExecBatch(statement.split(u";\n"_s));
            QVERIFY(results.contains(-1));
        }
        // Done fails if an expected dialog never appeared, and Failures lists what went wrong.
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        QCOMPARE(Rows(), before);
    }

    // A row saved from a grid: the edit stays pending, the row unchanged.
    void savedRowRefused()
    {
        TADOQueryX query;
        QVERIFY(query.OpenText(u"SELECT Stravnik_Id, StravnikPrijmeni FROM tstravnicistat "
                               "WHERE Stravnik_Id = 7"_s));
        TDialogScript script;
        script.Expect(u"Text pole StravnikPrijmeni je delší než 25 znaků."_s, u"Ok"_s);
        // The surname has 28 characters (8 + 1 + 9 + 1 + 9), three more than the column's 25.
        query.SetAsString(u"StravnikPrijmeni"_s, u"Nováková-Dvořáková-Svobodová"_s);
        // Post returning false while IsEditing stays true leaves the edit pending, so the operator
        // can shorten it.
        QVERIFY(!query.Post());
        QVERIFY(query.IsEditing());
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        // The stored surname is still the seeded one.
        QCOMPARE(Text(u"SELECT StravnikPrijmeni FROM tstravnicistat WHERE Stravnik_Id = 7"_s),
                 u"Nová"_s);
    }

    // Edit fields take their width from the reference structure the program carries.
    void columnWidthsOfTheReference_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("width");
        QTest::newRow("surname") << u"tstravnicistat"_s << u"StravnikPrijmeni"_s << 25;
        // A lower-case column name still finds the width, so the lookup ignores letter case.
        QTest::newRow("any letter case") << u"tstravnici"_s << u"stravnikvarsymbol"_s << 10;
        QTest::newRow("invoice number") << u"tfaktury"_s << u"FakturaCislo"_s << 20;
        QTest::newRow("document number") << u"tplatby"_s << u"CisloDokladu"_s << 30;
        // -1 is the fallback passed to TextLength; it comes back for a non-text column and for an
        // unknown table alike.
        QTest::newRow("a number column") << u"tplatby"_s << u"Castka"_s << -1;
        QTest::newRow("no such table") << u"tnic"_s << u"Nic"_s << -1;
    }
    void columnWidthsOfTheReference()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(int, width);
        QCOMPARE(TColumnWidths::TextLength(table, column, -1), width);
    }

    // The table a statement writes, which holds the column its refusal names.
    void writtenTable_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("table");
        // Leading spaces and backquotes are dropped, lower-case keywords are accepted, a "db."
        // qualifier is removed, a joined update gives its first table, and a SELECT gives an empty
        // string.
        QTest::newRow("insert") << u"  INSERT INTO `tplatby` (Castka) VALUES (1)"_s << u"tplatby"_s;
        QTest::newRow("insert ignore") << u"insert ignore tcipy (CipKod) values ('1')"_s << u"tcipy"_s;
        QTest::newRow("replace") << u"REPLACE INTO db.tsabl VALUES (1)"_s << u"tsabl"_s;
        QTest::newRow("update with a join")
            << u"UPDATE tcipy tc JOIN tstravnici ts ON ts.Cip_Id = tc.Cip_Id SET tc.CipStav = 2"_s
            << u"tcipy"_s;
        QTest::newRow("select") << u"SELECT * FROM tcipy"_s << QString();
    }
    void writtenTable()
    {
        QFETCH(QString, statement);
        QFETCH(QString, table);
        QCOMPARE(TServerErrors::WrittenTable(statement), table);
    }
};

// The class is declared in this .cpp, so its moc output is included here.
QTEST_GUILESS_MAIN(TstRefusedValues)
#include "tst_refusedvalues.moc"
