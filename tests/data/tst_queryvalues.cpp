/*
 * Tests TSQLFuncions, which reads single values by statement, and TQueryModel shown over a
 * TADOQueryX. The four tskupiny rows are chosen for the quoting in comma text: a comma, embedded
 * quotes, a space and a NULL note beside an empty one.
 */
#include "data/SqlRoutines.h"
#include "data/TADOQueryX.h"
#include "data/TDbConnection.h"
#include "data/TQueryModel.h"
#include "data/TSQLFuncions.h"

#include "TDialogScript.h"
#include "TTestDatabase.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

// Single values read by statement, and the table model the grids show queries through.
class TstQueryValues : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(m_db.OpenAsProgram(), qPrintable(m_db.ErrorText()));
        QCOMPARE(ExecSQL(u"CREATE TABLE tskupiny (Skupina_Id int auto_increment primary key, "
                         "Nazev varchar(40), Poznamka varchar(40))"_s), 0);
        QCOMPARE(ExecSQL(u"INSERT INTO tskupiny (Skupina_Id, Nazev, Poznamka) VALUES (1, \"1.A\", NULL), "
                         "(2, \"Třída, B\", \"x\"), (3, \"Řekl \\\"ne\\\"\", \"\"), (4, \"Dva slova\", \"y\")"_s), 4);
    }

    void cleanupTestCase() { TDbConnection::SetProgram(nullptr); }

    void valueRoutines()
    {
        TSQLFuncions f;
        // Column 1 is Nazev. Values with a comma, a quote or a space are wrapped in double quotes
        // with inner quotes doubled, while 1.A stays bare.
        QCOMPARE(f.ColumnCommaText(u"SELECT Skupina_Id, Nazev FROM tskupiny ORDER BY Skupina_Id"_s, 1),
                 u"1.A,\"Třída, B\",\"Řekl \"\"ne\"\"\",\"Dva slova\""_s);
        // Without a column index the first column is read.
        QCOMPARE(f.ColumnCommaText(u"SELECT Skupina_Id FROM tskupiny ORDER BY Skupina_Id"_s), u"1,2,3,4"_s);
        QCOMPARE(f.FirstText(u"SELECT Nazev FROM tskupiny WHERE Skupina_Id = 2"_s), u"Třída, B"_s);
        QCOMPARE(f.FieldInteger(u"SELECT COUNT(*) AS n FROM tskupiny"_s, u"n"_s), 4);
        QVERIFY(f.FieldIsNull(u"SELECT Poznamka FROM tskupiny WHERE Skupina_Id = 1"_s, u"Poznamka"_s));
        // The empty string in row 3 is not NULL.
        QVERIFY(!f.FieldIsNull(u"SELECT Poznamka FROM tskupiny WHERE Skupina_Id = 3"_s, u"Poznamka"_s));
        // An unknown field name gives an empty string, and the next line shows names match
        // regardless of case.
        QCOMPARE(f.FieldText(u"SELECT Nazev FROM tskupiny WHERE Skupina_Id = 1"_s, u"Neni"_s), QString());
        QCOMPARE(f.FieldText(u"SELECT Nazev FROM tskupiny WHERE Skupina_Id = 1"_s, u"nazev"_s), u"1.A"_s);
        // WHERE 0 returns no rows, so FirstText gives an empty string.
        QCOMPARE(f.FirstText(u"SELECT Nazev FROM tskupiny WHERE 0"_s), QString());
    }

    void modelShowsAndEditsTheQuery()
    {
        TADOQueryX query;
        TQueryModel model(&query);
        // The tester checks the model's invariants after each change, including the open and close
        // below.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(query.OpenText(u"SELECT Skupina_Id, Nazev FROM tskupiny ORDER BY Skupina_Id"_s));
        QCOMPARE(model.rowCount(), 4);
        QCOMPARE(model.columnCount(), 2);
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), u"Nazev"_s);
        QCOMPARE(model.data(model.index(1, 1)).toString(), u"Třída, B"_s);

        // Edits are refused until SetEditable(true).
        QVERIFY(!model.setData(model.index(0, 1), u"nelze"_s));
        model.SetEditable(true);
        QVERIFY(model.setData(model.index(3, 1), u"Nový \"název\""_s));
        QCOMPARE(model.data(model.index(3, 1)).toString(), u"Nový \"název\""_s);
        TSQLFuncions f;
        // The edit is written back to the table, with its quotes intact.
        QCOMPARE(f.FirstText(u"SELECT Nazev FROM tskupiny WHERE Skupina_Id = 4"_s), u"Nový \"název\""_s);

        QSignalSpy current(&model, &TQueryModel::CurrentRowChanged);
        query.First();
        QCOMPARE(current.last().at(0).toInt(), 0);
        query.Close();
        // Closing the query empties the model.
        QCOMPARE(model.rowCount(), 0);
    }

private:
    TTestDatabase m_db{u"queryvalues"_s};
};

QTEST_GUILESS_MAIN(TstQueryValues)
#include "tst_queryvalues.moc"
