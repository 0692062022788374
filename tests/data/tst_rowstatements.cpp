/*
 * Checks TRowStatements and TStatementPackets as plain functions, with no database. Each slot
 * reads one data row through QFETCH, calls the function being checked and compares its result with
 * the expected text. statements() covers the INSERT, UPDATE and DELETE built from a row's columns.
 * literals() covers how a single value is written into SQL. packets() covers how statements are
 * joined into one text under a count limit and a length limit. The last slot counts how many
 * packets a batch of 1001 updates needs.
 */
#include "data/TRowStatements.h"
#include "data/TStatementPackets.h"

#include <QDate>
#include <QTest>

using namespace Qt::StringLiterals;

using TColumns = QList<TRowStatements::TColumn>;

// The statements that write a row back and the packing of a batch into round trips, without a
// database.
class TstRowStatements : public QObject
{
    Q_OBJECT

private:
    // Chooses which builder a row of statements_data() calls; the data column holds it as an int,
    // and statements() compares it back.
    enum Kind { Insert, Update, Delete };

private slots:
    void statements_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<TColumns>("columns");
        QTest::addColumn<QStringList>("key");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("error");

        // Each column gives a name, an old value, a new value, a changed flag and a blob flag, as
        // the expected statements show: Prijmeni and Narozen are changed, Foto is the blob, and
        // Stravnik_Id is 7 in both values.
        const TColumns person{
            {u"Stravnik_Id"_s, 7, 7, false, false},
            {u"Prijmeni"_s, u"Novák"_s, u"O\"Brien \\ 'x'"_s, true, false},
            {u"Narozen"_s, QVariant(), QDate(2001, 2, 3), true, false},
            {u"Foto"_s, QByteArray("\x01\x02"), QByteArray("\x01\x02"), false, true},
        };
        QTest::newRow("insert: changed columns only, escaped")
            << int(Insert) << person << QStringList()
            << u"INSERT INTO `tstravnici` (`Prijmeni`,`Narozen`) VALUES (\"O\\\"Brien \\\\ \\'x\\'\",'2001-02-03')"_s
            << QString();
        // The key is given in lower case and is still found; the statement uses the column's own
        // spelling.
        QTest::newRow("update by the key")
            << int(Update) << person << QStringList{u"stravnik_id"_s}
            << u"UPDATE `tstravnici` SET `Prijmeni` = \"O\\\"Brien \\\\ \\'x\\'\", `Narozen` = '2001-02-03' WHERE `Stravnik_Id` = 7"_s
            << QString();
        // With no key, the WHERE names every column's old value except the blob's. Narozen's null
        // old value becomes IS NULL, and LIMIT 1 holds the change to one row.
        QTest::newRow("update without a key: every old value but blobs, NULL as IS NULL")
            << int(Update) << person << QStringList()
            << u"UPDATE `tstravnici` SET `Prijmeni` = \"O\\\"Brien \\\\ \\'x\\'\", `Narozen` = '2001-02-03' WHERE `Stravnik_Id` = 7 AND `Prijmeni` = \"Novák\" AND `Narozen` IS NULL LIMIT 1"_s
            << QString();
        // A key that is not among the columns gives an error and an empty statement.
        QTest::newRow("update: key missing from the result")
            << int(Update) << person << QStringList{u"Cislo"_s} << QString()
            << u"Záznam tabulky tstravnici nelze uložit: výsledek nemá klíč Cislo."_s;
        const TColumns unchanged{{u"Stravnik_Id"_s, 7, 7, false, false},
                                 {u"Prijmeni"_s, u"A"_s, u"A"_s, false, false}};
        // When no column has changed, both the statement and the error stay empty, so there is
        // nothing to run.
        QTest::newRow("update: nothing changed, nothing written")
            << int(Update) << unchanged << QStringList{u"Stravnik_Id"_s} << QString() << QString();
        QTest::newRow("delete by the key")
            << int(Delete) << person << QStringList{u"Stravnik_Id"_s}
            << u"DELETE FROM `tstravnici` WHERE `Stravnik_Id` = 7 LIMIT 1"_s << QString();
        // A delete without a key uses every old value as its condition, as the update does.
        QTest::newRow("delete without a key")
            << int(Delete) << unchanged << QStringList()
            << u"DELETE FROM `tstravnici` WHERE `Stravnik_Id` = 7 AND `Prijmeni` = \"A\" LIMIT 1"_s
            << QString();
        QTest::newRow("delete: key missing")
            << int(Delete) << unchanged << QStringList{u"Cislo"_s} << QString()
            << u"Záznam tabulky tstravnici nelze smazat: výsledek nemá jeho klíč."_s;
        // The only column is a blob, which never serves as a condition, so the WHERE would be
        // empty; the delete is refused with the same error as a missing key.
        QTest::newRow("delete: only a blob, no condition")
            << int(Delete) << TColumns{{u"Foto"_s, QByteArray("x"), QVariant(), false, true}}
            << QStringList() << QString()
            << u"Záznam tabulky tstravnici nelze smazat: výsledek nemá jeho klíč."_s;
    }

    void statements()
    {
        QFETCH(int, kind);
        QFETCH(TColumns, columns);
        QFETCH(QStringList, key);
        QFETCH(QString, statement);
        QFETCH(QString, error);
        const QString table = u"tstravnici"_s;
        // The error rows expect an empty statement and the statement rows an empty error, so both
        // fields are compared on every row.
        const TRowStatements::TResult result =
            kind == Insert   ? TRowStatements::Insert(table, columns)
            : kind == Update ? TRowStatements::Update(table, columns, key)
                             : TRowStatements::Delete(table, columns, key);
        QCOMPARE(result.statement, statement);
        QCOMPARE(result.error, error);
    }

    void literals_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("literal");
        QTest::newRow("null") << QVariant() << u"NULL"_s;
        QTest::newRow("bool") << QVariant(true) << u"1"_s;
        // A double is written with 17 significant digits, so 0.1 reads back as the same double.
        QTest::newRow("double keeps its digits") << QVariant(0.1) << u"0.10000000000000001"_s;
        // An invalid QDate becomes the zero date, not NULL.
        QTest::newRow("zero date") << QVariant(QDate()) << u"'0000-00-00'"_s;
        // Text that would close the literal and start a new statement stays inside it, because the
        // inner " gets its backslash.
        QTest::newRow("statement-closing text")
            << QVariant(u"x\"); DROP TABLE t; --"_s) << u"\"x\\\"); DROP TABLE t; --\""_s;
        // Bytes are written as a 0x literal in lowercase hex.
        QTest::newRow("bytes") << QVariant(QByteArray("\xAB\x01")) << u"0xab01"_s;
    }

    void literals()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, literal);
        QCOMPARE(TRowStatements::Literal(value), literal);
    }

    void packets_data()
    {
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("maxStatements");
        QTest::addColumn<int>("maxChars");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");

        // Outer blanks and trailing semicolons are removed, and the statements are joined by ";\n"
        // with none after the last: " A; " becomes A and "B;;" becomes B.
        const QStringList three{u" A; "_s, u"B;;"_s, u"C"_s};
        QTest::newRow("all fit, semicolons removed")
            << three << 0 << 200 << 1000 << 3 << u"A;\nB;\nC"_s;
        QTest::newRow("statement limit") << three << 0 << 2 << 1000 << 2 << u"A;\nB"_s;
        QTest::newRow("from a later statement") << three << 1 << 200 << 1000 << 2 << u"B;\nC"_s;
        // A start equal to the list's size gives a count of 0 and an empty text.
        QTest::newRow("past the end") << three << 3 << 200 << 1000 << 0 << QString();
        const QStringList long3{QString(10, u'x'), QString(10, u'y'), QString(10, u'z')};
        // Two statements make 10 + 2 + 10 = 22 characters, which fits within 25; a third would
        // make 34, so the packet stops at two.
        QTest::newRow("text limit") << long3 << 0 << 200 << 25 << 2
                                    << QString(10, u'x') + u";\n"_s + QString(10, u'y');
        // A limit of 5 cannot hold even the first 10 characters, yet the packet still takes that
        // one statement, so a caller stepping by count always moves on.
        QTest::newRow("an oversized statement still goes alone")
            << long3 << 0 << 200 << 5 << 1 << QString(10, u'x');
    }

    void packets()
    {
        QFETCH(QStringList, statements);
        QFETCH(int, first);
        QFETCH(int, maxStatements);
        QFETCH(int, maxChars);
        QFETCH(int, count);
        QFETCH(QString, text);
        const auto packet = TStatementPackets::Next(statements, first, maxStatements, maxChars);
        QCOMPARE(packet.count, count);
        QCOMPARE(packet.text, text);
    }

    void batchOfThousandsTakesFewRoundTrips()
    {
        QStringList statements;
        for (int i = 0; i < 1001; ++i)
            statements << u"UPDATE t SET a = %1 WHERE id = %1"_s.arg(i);
        int trips = 0;
        // Each packet advances next by its count. The loop ends only if Next returns a count above
        // 0 while statements remain.
        for (int next = 0; next < statements.size(); ++trips)
            next += TStatementPackets::Next(statements, next).count;
        // With Next's default limits, 1001 updates need six round trips.
        QCOMPARE(trips, 6);
    }
};

QTEST_GUILESS_MAIN(TstRowStatements)
#include "tst_rowstatements.moc"
