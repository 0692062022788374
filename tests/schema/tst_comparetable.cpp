/*
 * Checks TStrukturaDB's comparison of a table's real columns and indexes with the program's
 * definition, working on in-memory rows only. Each row of compares_data changes one thing of a
 * four-column reference table that has a primary key and a two-column unique index. It then checks
 * the ALTER TABLE text CompareTable builds, how many kept-wider notes it returns and the names of
 * the unique keys it reports. keptColumnIsNamed checks the wording of one note, and holdsMore
 * checks HoldsMore, the type rule that decides when a wider real column is kept instead of
 * narrowed.
 */
#include "schema/TStrukturaDB.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

using TColumn = TStrukturaDB::TColumn;
using TIndexRow = TStrukturaDB::TIndexRow;
using TColumns = QList<TColumn>;
using TIndexes = QList<TIndexRow>;

// The reference table every row of the comparison table changes one thing of.
TColumns Reference()
{
    // Fields in TColumn's order: name, type, null flag, default, a flag, extra. Kusu is the one
    // column with a default; the expected MODIFY for it shows "NO" rendered as NOT NULL and its
    // default quoted.
    return {
        {u"Stravnik_Id"_s, u"int(11)"_s, u"NO"_s, {}, false, u"auto_increment"_s},
        {u"StravnikPrijmeni"_s, u"varchar(25)"_s, u"YES"_s, {}, false, {}},
        {u"Kusu"_s, u"int(11)"_s, u"NO"_s, u"0"_s, true, {}},
        {u"Cena"_s, u"decimal(10,2)"_s, u"YES"_s, {}, false, {}},
    };
}

// One row per index column, so ixJmeno spans StravnikPrijmeni and then Kusu, in that order in the
// expected ADD UNIQUE. The third field is nonUnique, and 0 here marks every key unique.
TIndexes ReferenceIndexes()
{
    return {{u"PRIMARY"_s, u"Stravnik_Id"_s, 0},
            {u"ixJmeno"_s, u"StravnikPrijmeni"_s, 0},
            {u"ixJmeno"_s, u"Kusu"_s, 0}};
}

// Takes the list by value and returns the changed copy, so the caller's list stays as it was. The
// name comparison is exact, and a name that matches nothing returns the list unchanged.
TColumns WithType(TColumns columns, const QString &field, const QString &type)
{
    for (TColumn &column : columns) {
        if (column.field == field)
            column.type = type;
    }
    return columns;
}

} // namespace

// Lets QTest data columns hold these list types.
Q_DECLARE_METATYPE(TColumns)
Q_DECLARE_METATYPE(TIndexes)

// The comparison of a table with its definition, on rows alone: no server, no settings file.
class TstCompareTable : public QObject
{
    Q_OBJECT

private slots:
    void compares_data()
    {
        QTest::addColumn<TColumns>("actual");
        QTest::addColumn<TIndexes>("actualIndexes");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<int>("notes");
        QTest::addColumn<QStringList>("uniqueKeys");

        // Equal lists give an empty statement, no notes and no unique keys.
        const TColumns same = Reference();
        const TIndexes indexes = ReferenceIndexes();
        QTest::newRow("up to date") << same << indexes << QString() << 0 << QStringList();

        // A column the definition lacks stays: no DROP COLUMN is produced.
        TColumns extra = same;
        extra.append({u"Navic"_s, u"int(11)"_s, u"YES"_s, {}, false, {}});
        QTest::newRow("extra column stays") << extra << indexes << QString() << 0 << QStringList();

        // Names that differ only in letter case count as the same, both in columns and in index
        // rows.
        TColumns lower = same;
        lower[1].field = u"stravnikprijmeni"_s;
        TIndexes lowerIndexes = indexes;
        lowerIndexes[1].columnName = u"stravnikprijmeni"_s;
        QTest::newRow("name in other case")
            << lower << lowerIndexes << QString() << 0 << QStringList();

        // The real column is narrower than the definition, so it is modified to the definition's
        // type. Every line of the statement ends in CR LF.
        QTest::newRow("widened by the definition")
            << WithType(same, u"StravnikPrijmeni"_s, u"varchar(20)"_s) << indexes
            << u"ALTER TABLE `tstravnicistat`\r\nMODIFY COLUMN `StravnikPrijmeni` varchar(25)\r\n"_s
            << 0 << QStringList();
        // A surname of 37 characters must not become its first 25.
        QTest::newRow("wider text kept") << WithType(same, u"StravnikPrijmeni"_s, u"varchar(40)"_s)
                                         << indexes << QString() << 1 << QStringList();
        // text, bigint(20) and decimal(12,2) each hold more than the defined type. Like
        // varchar(40), each keeps the real type with no statement and adds one note.
        QTest::newRow("text type kept") << WithType(same, u"StravnikPrijmeni"_s, u"text"_s)
                                        << indexes << QString() << 1 << QStringList();
        QTest::newRow("bigint kept") << WithType(same, u"Kusu"_s, u"bigint(20)"_s) << indexes
                                     << QString() << 1 << QStringList();
        QTest::newRow("wider decimal kept") << WithType(same, u"Cena"_s, u"decimal(12,2)"_s)
                                            << indexes << QString() << 1 << QStringList();
        // Neither holds the other: changed, and the server's strict mode refuses a loss.
        QTest::newRow("unsigned is no wider")
            << WithType(same, u"Kusu"_s, u"bigint(20) unsigned"_s) << indexes
            << u"ALTER TABLE `tstravnicistat`\r\nMODIFY COLUMN `Kusu` int(11) NOT NULL  DEFAULT '0'\r\n"_s
            << 0 << QStringList();
        // decimal(12,1) has 11 integer digits against 8 for decimal(10,2), but one decimal place
        // against two. Neither holds the other, so the column goes back to the definition.
        QTest::newRow("more decimals fewer digits")
            << WithType(same, u"Cena"_s, u"decimal(12,1)"_s) << indexes
            << u"ALTER TABLE `tstravnicistat`\r\nMODIFY COLUMN `Cena` decimal(10,2)\r\n"_s << 0
            << QStringList();

        // The type is kept, but the null flag differs. The MODIFY therefore names the real
        // varchar(40) with the definition's nullable setting, and one note is still given.
        TColumns wideNotNull = WithType(same, u"StravnikPrijmeni"_s, u"varchar(40)"_s);
        wideNotNull[1].null = u"NO"_s;
        QTest::newRow("wider kept, the rest changed")
            << wideNotNull << indexes
            << u"ALTER TABLE `tstravnicistat`\r\nMODIFY COLUMN `StravnikPrijmeni` varchar(40)\r\n"_s
            << 1 << QStringList();

        // Dropping the last column gives an ADD COLUMN with the definition's type.
        QTest::newRow("missing column")
            << TColumns(same.begin(), same.end() - 1) << indexes
            << u"ALTER TABLE `tstravnicistat`\r\nADD COLUMN `Cena` decimal(10,2)\r\n"_s << 0
            << QStringList();
        // With no real indexes, both keys are added. The empty line stands where the DROP part
        // would be, and both keys are reported in uniqueKeys.
        QTest::newRow("no indexes")
            << same << TIndexes()
            << u"ALTER TABLE `tstravnicistat`\r\n\r\nADD PRIMARY KEY (`Stravnik_Id`),\r\n"
               "ADD UNIQUE `ixJmeno` (`StravnikPrijmeni`,`Kusu`)\r\n"_s
            << 0 << QStringList{u"PRIMARY"_s, u"ixJmeno"_s};
        // Matching index columns that are not unique are dropped and added again as unique.
        TIndexes notUnique = indexes;
        notUnique[1].nonUnique = 1;
        notUnique[2].nonUnique = 1;
        QTest::newRow("key not unique yet")
            << same << notUnique
            << u"ALTER TABLE `tstravnicistat`\r\nDROP PRIMARY KEY,\r\nDROP INDEX `ixJmeno`,\r\n\r\n"
               "ADD PRIMARY KEY (`Stravnik_Id`),\r\nADD UNIQUE `ixJmeno` (`StravnikPrijmeni`,`Kusu`)\r\n"_s
            << 0 << QStringList{u"PRIMARY"_s, u"ixJmeno"_s};
        // The ADD COLUMN and the index drops share one statement, joined by commas.
        QTest::newRow("column and key")
            << TColumns(same.begin(), same.end() - 1)
            << TIndexes(indexes.begin(), indexes.end() - 1)
            << u"ALTER TABLE `tstravnicistat`\r\nADD COLUMN `Cena` decimal(10,2),\r\nDROP PRIMARY "
               u"KEY,\r\n"
               "DROP INDEX `ixJmeno`,\r\n\r\nADD PRIMARY KEY (`Stravnik_Id`),\r\n"
               "ADD UNIQUE `ixJmeno` (`StravnikPrijmeni`,`Kusu`)"_s
            << 0 << QStringList{u"PRIMARY"_s, u"ixJmeno"_s};
    }

    // The definition is always Reference and ReferenceIndexes; the row supplies only the real
    // side.
    void compares()
    {
        QFETCH(TColumns, actual);
        QFETCH(TIndexes, actualIndexes);
        QFETCH(QString, statement);
        QFETCH(int, notes);
        QFETCH(QStringList, uniqueKeys);
        const TStrukturaDB::TTableChange change = TStrukturaDB::CompareTable(
            u"tstravnicistat"_s, Reference(), actual, ReferenceIndexes(), actualIndexes);
        QCOMPARE(change.table, u"tstravnicistat"_s);
        QCOMPARE(change.statement, statement);
        // keptWider holds one text per kept column; here only their number is checked.
        QCOMPARE(change.keptWider.size(), notes);
        QStringList keys;
        for (const TStrukturaDB::TUniqueKey &key : change.uniqueKeys)
            keys.append(key.name);
        QCOMPARE(keys, uniqueKeys);
    }

    // The note names table.column, the kept type and the defined type it is wider than.
    void keptColumnIsNamed()
    {
        const TStrukturaDB::TTableChange change = TStrukturaDB::CompareTable(
            u"tstravnicistat"_s, Reference(),
            WithType(Reference(), u"StravnikPrijmeni"_s, u"varchar(40)"_s), ReferenceIndexes(),
            ReferenceIndexes());
        QCOMPARE(change.keptWider,
                 QStringList{u"Sloupec tstravnicistat.StravnikPrijmeni zůstává varchar(40), širší "
                             "než varchar(25) podle definice programu: zúžení by zkrátilo uložené "
                             "hodnoty."_s});
    }

    // Type names compare without letter case (char against VARCHAR), and a display width alone
    // widens nothing. An unsigned type never holds a signed one because of negatives. For decimal,
    // both the integer digits (precision minus scale) and the scale must not shrink: (11,3)
    // against (10,2) is 8 and 3 against 8 and 2, which gives true, while (10,3) has only 7 integer
    // digits. Dates, blob against text, and empty types give false.
    void holdsMore_data()
    {
        QTest::addColumn<QString>("wider");
        QTest::addColumn<QString>("narrower");
        QTest::addColumn<bool>("holds");
        QTest::newRow("longer varchar") << u"varchar(37)"_s << u"varchar(25)"_s << true;
        QTest::newRow("equal varchar") << u"varchar(25)"_s << u"varchar(25)"_s << false;
        QTest::newRow("shorter varchar") << u"varchar(20)"_s << u"varchar(25)"_s << false;
        QTest::newRow("char and varchar") << u"char(30)"_s << u"VARCHAR(25)"_s << true;
        QTest::newRow("text over varchar") << u"text"_s << u"varchar(250)"_s << true;
        QTest::newRow("varchar over tinytext") << u"varchar(300)"_s << u"tinytext"_s << true;
        QTest::newRow("mediumtext over text") << u"mediumtext"_s << u"text"_s << true;
        QTest::newRow("longer varbinary") << u"varbinary(20)"_s << u"varbinary(10)"_s << true;
        QTest::newRow("blob over text") << u"blob"_s << u"varchar(10)"_s << false;
        QTest::newRow("int over smallint") << u"int(11)"_s << u"smallint(6)"_s << true;
        QTest::newRow("display width only") << u"int(11)"_s << u"int(10)"_s << false;
        QTest::newRow("signed int over unsigned smallint")
            << u"int(11)"_s << u"smallint(5) unsigned"_s << true;
        QTest::newRow("unsigned over signed") << u"int(10) unsigned"_s << u"smallint(6)"_s << false;
        QTest::newRow("unsigned over unsigned")
            << u"bigint(20) unsigned"_s << u"int(10) unsigned"_s << true;
        QTest::newRow("double over float") << u"double"_s << u"float"_s << true;
        QTest::newRow("more digits") << u"decimal(12,2)"_s << u"decimal(10,2)"_s << true;
        QTest::newRow("more decimals") << u"decimal(11,3)"_s << u"decimal(10,2)"_s << true;
        QTest::newRow("decimals traded for digits")
            << u"decimal(10,3)"_s << u"decimal(10,2)"_s << false;
        QTest::newRow("int and varchar") << u"varchar(40)"_s << u"int(11)"_s << false;
        QTest::newRow("dates") << u"datetime"_s << u"date"_s << false;
        QTest::newRow("no type") << QString() << QString() << false;
    }

    // Each row only reads the bool HoldsMore returns for the pair of types.
    void holdsMore()
    {
        QFETCH(QString, wider);
        QFETCH(QString, narrower);
        QFETCH(bool, holds);
        QCOMPARE(TStrukturaDB::HoldsMore(wider, narrower), holds);
    }
};

QTEST_GUILESS_MAIN(TstCompareTable)
#include "tst_comparetable.moc"
