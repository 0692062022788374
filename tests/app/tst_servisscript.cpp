/*
 * Checks three pure text routines of the service editor. TSqlScript::Split cuts a script at
 * semicolons that lie outside quotes, backquotes and comments. TSqlScript::Classify sorts each
 * statement into Reading, Changing or SelfCommitting. TServisClipboard::InsertLines and ColumnText
 * turn result rows into INSERT statements and comma-separated text. Every case is a data row
 * compared against one expected result.
 */
#include "app/TServisClipboard.h"
#include "app/TSqlScript.h"

#include <QDate>
#include <QTest>

using namespace Qt::StringLiterals;

// QTest data columns and QFETCH need TStatementKind registered as a metatype.
Q_DECLARE_METATYPE(TStatementKind)

// The service editor's texts: statements cut where the server would cut them, classed by what
// a rollback can undo, and the clipboard texts built from a result.
class TstServisScript : public QObject
{
    Q_OBJECT

private slots:
    // Each statement is trimmed and loses its semicolon. A comment stays in the text of its
    // statement, but a semicolon inside it never cuts. A line comment ends at its newline, so the
    // semicolon on the next line cuts there.
    void split_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("statements");
        QTest::newRow("two statements")
            << u"SELECT 1; UPDATE t SET a = 1;"_s << QStringList{u"SELECT 1"_s, u"UPDATE t SET a = 1"_s};
        QTest::newRow("no final semicolon") << u"SELECT 1"_s << QStringList{u"SELECT 1"_s};
        QTest::newRow("semicolon in single quotes")
            << u"UPDATE t SET a = 'x;y'; SELECT 2"_s
            << QStringList{u"UPDATE t SET a = 'x;y'"_s, u"SELECT 2"_s};
        QTest::newRow("semicolon in double quotes")
            << u"UPDATE t SET a = \"x;y\""_s << QStringList{u"UPDATE t SET a = \"x;y\""_s};
        QTest::newRow("semicolon in backquotes")
            << u"SELECT `a;b` FROM t; SELECT 1"_s << QStringList{u"SELECT `a;b` FROM t"_s, u"SELECT 1"_s};
        // A backslash escapes the quote after it, so the literal, semicolon included, goes on
        // until the next quote.
        QTest::newRow("escaped quote")
            << u"UPDATE t SET a = 'O\\'Brien;'; SELECT 1"_s
            << QStringList{u"UPDATE t SET a = 'O\\'Brien;'"_s, u"SELECT 1"_s};
        QTest::newRow("doubled quote")
            << u"UPDATE t SET a = 'it''s;'; SELECT 1"_s
            << QStringList{u"UPDATE t SET a = 'it''s;'"_s, u"SELECT 1"_s};
        // In SQL the text is 'c:\\': the doubled backslash is one escaped backslash, so the next
        // quote closes the literal and the following semicolon cuts.
        QTest::newRow("backslash at the end of a literal")
            << u"SELECT 'c:\\\\'; SELECT 2"_s << QStringList{u"SELECT 'c:\\\\'"_s, u"SELECT 2"_s};
        QTest::newRow("line comment")
            << u"SELECT 1 -- a; b\n; SELECT 2"_s << QStringList{u"SELECT 1 -- a; b"_s, u"SELECT 2"_s};
        QTest::newRow("hash comment")
            << u"SELECT 1 # x;y\n;"_s << QStringList{u"SELECT 1 # x;y"_s};
        QTest::newRow("block comment")
            << u"SELECT /* ; */ 1; SELECT 2"_s << QStringList{u"SELECT /* ; */ 1"_s, u"SELECT 2"_s};
        // "--" counts as a comment only when a blank follows it, so in 5--1 it stays two minus
        // signs.
        QTest::newRow("double dash without blank is minus")
            << u"SELECT 5--1; SELECT 2"_s << QStringList{u"SELECT 5--1"_s, u"SELECT 2"_s};
        // Pieces that are empty or hold only comments produce no statement.
        QTest::newRow("empty and comment-only pieces dropped")
            << u" ;; -- nic\n ; /* x */ ;SELECT 1;"_s << QStringList{u"SELECT 1"_s};
        // A literal left open takes the rest of the text as one statement rather than losing it.
        QTest::newRow("unterminated literal keeps the rest")
            << u"SELECT 'a; b"_s << QStringList{u"SELECT 'a; b"_s};
    }

    void split()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, statements);
        QCOMPARE(TSqlScript::Split(text), statements);
    }

    // Only SELECT, SHOW, DESCRIBE, DESC and EXPLAIN read, and a SELECT stops reading if it has
    // INTO, FOR UPDATE or LOCK IN SHARE MODE outside literals. Leading comments and parentheses
    // are skipped before the first word is looked at.
    void classify_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<TStatementKind>("kind");
        const auto reading = TStatementKind::Reading;
        const auto changing = TStatementKind::Changing;
        const auto self = TStatementKind::SelfCommitting;
        QTest::newRow("select") << u"select * from tplatby"_s << reading;
        QTest::newRow("select in parentheses") << u"(SELECT 1) UNION (SELECT 2)"_s << reading;
        QTest::newRow("comment before select") << u"/* kontrola */ SELECT 1"_s << reading;
        QTest::newRow("word into in a literal")
            << u"SELECT * FROM t WHERE a = 'into'"_s << reading;
        QTest::newRow("select into a variable") << u"SELECT 1 INTO @x"_s << changing;
        QTest::newRow("select into outfile") << u"SELECT * FROM t INTO OUTFILE '/tmp/x'"_s << changing;
        QTest::newRow("select for update") << u"SELECT * FROM t FOR UPDATE"_s << changing;
        QTest::newRow("select lock in share mode") << u"SELECT * FROM t LOCK IN SHARE MODE"_s << changing;
        QTest::newRow("show") << u"SHOW TABLES"_s << reading;
        QTest::newRow("describe") << u"describe tcipy"_s << reading;
        QTest::newRow("desc") << u"DESC tcipy"_s << reading;
        QTest::newRow("explain") << u"EXPLAIN SELECT 1"_s << reading;
        QTest::newRow("insert") << u"INSERT INTO t VALUES (1)"_s << changing;
        QTest::newRow("update") << u"update t set a = 1"_s << changing;
        QTest::newRow("delete") << u"DELETE FROM tplatby WHERE Platba_Id = 5"_s << changing;
        QTest::newRow("replace") << u"REPLACE INTO t VALUES (1)"_s << changing;
        // The word after the WITH clause decides the kind, here UPDATE.
        QTest::newRow("with update") << u"WITH x AS (SELECT 1) UPDATE t SET a = 1"_s << changing;
        QTest::newRow("truncate") << u"TRUNCATE TABLE tplatby"_s << self;
        QTest::newRow("create") << u"CREATE TABLE x (a INT)"_s << self;
        QTest::newRow("alter") << u"ALTER TABLE x ADD b INT"_s << self;
        QTest::newRow("drop") << u"DROP TABLE x"_s << self;
        QTest::newRow("rename") << u"RENAME TABLE x TO y"_s << self;
        QTest::newRow("grant") << u"GRANT ALL ON *.* TO u"_s << self;
        QTest::newRow("lock") << u"LOCK TABLES t WRITE"_s << self;
        QTest::newRow("set global") << u"SET GLOBAL max_connections = 10"_s << self;
        QTest::newRow("commit") << u"COMMIT"_s << self;
        QTest::newRow("start transaction") << u"START TRANSACTION"_s << self;
        // A first word that is not recognized is treated as self-committing, the most careful of
        // the three kinds.
        QTest::newRow("unknown") << u"OPTIMIZE TABLE t"_s << self;
    }

    void classify()
    {
        QFETCH(QString, statement);
        QFETCH(TStatementKind, kind);
        QCOMPARE(TSqlScript::Classify(statement), kind);
    }

    // Every value is written as a quoted literal: numbers with a point, dates as yyyy-MM-dd,
    // date-times with seconds, an invalid date as 0000-00-00, null as NULL. Quotes inside a value
    // are backslash-escaped. An empty line in the data means InsertLines must refuse and return no
    // value.
    void insertLines_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QVariantList>("row");
        QTest::addColumn<QString>("line");
        QTest::newRow("number, date, text")
            << u"T"_s << QStringList{u"a"_s, u"b"_s, u"c"_s}
            << QVariantList{1, QDate(2024, 1, 31), u"x"_s}
            << u"INSERT INTO T(a,b,c) VALUES('1','2024-01-31','x');"_s;
        QTest::newRow("blank and quotes stay inside the literal")
            << u"tstravnici"_s << QStringList{u"Jmeno"_s, u"Pozn"_s}
            << QVariantList{u"Jan Novák"_s, u"O'Brien \"ml.\", 2"_s}
            << u"INSERT INTO tstravnici(Jmeno,Pozn) VALUES('Jan Novák','O\\'Brien \\\"ml.\\\", 2');"_s;
        QTest::newRow("null") << u"t"_s << QStringList{u"a"_s, u"b"_s}
                              << QVariantList{QVariant(), u""_s}
                              << u"INSERT INTO t(a,b) VALUES(NULL,'');"_s;
        QTest::newRow("zero date") << u"t"_s << QStringList{u"d"_s} << QVariantList{QDate()}
                                   << u"INSERT INTO t(d) VALUES('0000-00-00');"_s;
        QTest::newRow("decimal with a point and date with time")
            << u"t"_s << QStringList{u"c"_s, u"k"_s}
            << QVariantList{12.5, QDateTime(QDate(2024, 2, 1), QTime(7, 30))}
            << u"INSERT INTO t(c,k) VALUES('12.5','2024-02-01 07:30:00');"_s;
        // A reserved word or a name with a blank gets backquotes, and a backquote inside the name
        // is doubled.
        QTest::newRow("names that need backquotes")
            << u"t"_s << QStringList{u"order"_s, u"Datum od"_s, u"a`b"_s} << QVariantList{1, 2, 3}
            << u"INSERT INTO t(`order`,`Datum od`,`a``b`) VALUES('1','2','3');"_s;
        // A table name that is not a plain name is refused as a whole, not quoted.
        QTest::newRow("table not a plain name refused")
            << u"t; DROP TABLE x"_s << QStringList{u"a"_s} << QVariantList{1} << QString();
        QTest::newRow("empty table refused") << u""_s << QStringList{u"a"_s} << QVariantList{1}
                                             << QString();
    }

    void insertLines()
    {
        QFETCH(QString, table);
        QFETCH(QStringList, fields);
        QFETCH(QVariantList, row);
        QFETCH(QString, line);
        // The single row is wrapped in a list, since InsertLines takes a list of rows.
        const std::optional<QString> text = TServisClipboard::InsertLines(table, fields, {row});
        QCOMPARE(text.has_value(), !line.isEmpty());
        if (text)
            QCOMPARE(*text, line);
    }

    // One INSERT per row, joined by newlines and with no newline after the last one.
    void insertLinesOnePerRow()
    {
        const QList<QVariantList> rows = {{1}, {2}};
        QCOMPARE(TServisClipboard::InsertLines(u"t"_s, {u"a"_s}, rows).value_or(QString()),
                 u"INSERT INTO t(a) VALUES('1');\nINSERT INTO t(a) VALUES('2');"_s);
    }

    // Values are joined by commas. A value with a blank, comma or quote is put in double quotes
    // with its inner quotes doubled, so a,"b" becomes "a,""b""". Null becomes a quoted empty
    // string, while a plain word like Novák stays bare.
    void columnText()
    {
        const QList<QVariantList> rows = {{1, u"Novák"_s}, {2, u"Jan Novák"_s}, {3, QVariant()},
                                          {4, u"a,\"b\""_s}};
        QCOMPARE(TServisClipboard::ColumnText(rows, 0), u"1,2,3,4"_s);
        QCOMPARE(TServisClipboard::ColumnText(rows, 1),
                 u"Novák,\"Jan Novák\",\"\",\"a,\"\"b\"\"\""_s);
    }
};

// Nothing here needs widgets, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TstServisScript)
#include "tst_servisscript.moc"
