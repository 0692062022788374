/*
 * Finds SQL statements in the C++ sources under src and tools and checks the letter case of their
 * names. StatementTexts rebuilds each statement from joined string literals, and LooksLikeSql
 * keeps the SQL ones. CaseFaults then flags table names that differ only in case from a file under
 * mainset/Reinkarnace. It also flags qualifiers that match a declared name only when case is
 * ignored. The data-driven case first shows the check on small texts.
 */
#include "TestPaths.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The statement texts of a source file: adjacent string literals joined as the compiler joins
// them, so that a statement written over several lines is one text.
QStringList StatementTexts(const QString &source)
{
    // Matches one literal with an optional u, u8 or L prefix and an optional _s or _L1 suffix. The
    // body may hold any character except a quote, backslash or newline, or an escape pair; group 1
    // is that body.
    static const QRegularExpression literal(
        u"(?:u|u8|L)?\"((?:[^\"\\\\\\n]|\\\\.)*)\"(?:_s|_L1)?"_s);
    static const QRegularExpression gap(u"^[\\s)]*(?:QStringLiteral\\(|QLatin1String\\()?\\s*$"_s);
    QStringList texts;
    QString current;
    qsizetype end = -1;
    QRegularExpressionMatchIterator it = literal.globalMatch(source);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // Two literals join only when nothing but whitespace lies between them. So "SELECT a " and
        // "FROM t" on two lines form one text, while a comma or ')' between them starts a new one.
        const bool adjacent = end >= 0
                              && source.mid(end, m.capturedStart() - end).trimmed().isEmpty();
        if (!adjacent && !current.isEmpty()) {
            texts.append(current);
            current.clear();
        }
        // Escaped \r and \n become spaces, so the words on either side stay apart. An escaped
        // quote becomes a quote, and other escapes stay as typed.
        current += m.captured(1).replace(u"\\r"_s, u" "_s).replace(u"\\n"_s, u" "_s)
                       .replace(u"\\\""_s, u"\""_s);
        end = m.capturedEnd();
    }
    if (!current.isEmpty())
        texts.append(current);
    return texts;
}

const QSet<QString> &NotAliases()
{
    // Words that may follow a table name but are keywords, never aliases; they are compared in
    // lower case.
    static const QSet<QString> words{
        u"where"_s, u"on"_s,    u"left"_s,  u"right"_s, u"inner"_s, u"join"_s,  u"set"_s,
        u"group"_s, u"order"_s, u"using"_s, u"values"_s, u"select"_s, u"limit"_s, u"having"_s,
        u"union"_s, u"for"_s,   u"straight_join"_s, u"cross"_s, u"natural"_s, u"outer"_s,
        u"as"_s,    u"and"_s,   u"or"_s,    u"partition"_s, u"window"_s, u"lock"_s, u"into"_s,
        u"ignore"_s, u"low_priority"_s, u"force"_s, u"use"_s, u"returning"_s, u"with"_s};
    return words;
}

// The names a statement text declares (tables after FROM, JOIN, UPDATE and INTO, their
// aliases, common table expressions) and the qualifiers it uses ("ts." of "ts.Cip_Id").
struct TNames
{
    QSet<QString> declared;
    QSet<QString> tables;
    QSet<QString> qualifiers;
};

TNames NamesOf(const QString &text)
{
    // Group 1 is the table after FROM, JOIN, UPDATE, INTO or TABLE, and group 2 is an optional
    // following word with an optional AS. "FROM tstravnici ts WHERE" gives tstravnici and ts.
    // "FROM tcipy WHERE" gives WHERE as group 2, which NotAliases rejects.
    static const QRegularExpression table(
        u"\\b(?:FROM|JOIN|UPDATE|INTO|TABLE)\\s+`?([A-Za-z_][A-Za-z0-9_]*)`?"
        "(?:\\s+(?:AS\\s+)?`?([A-Za-z_][A-Za-z0-9_]*)`?)?"_s,
        QRegularExpression::CaseInsensitiveOption);
    // Takes the name before "AS (" after WITH, WITH RECURSIVE or a comma, as ts in "WITH ts AS (".
    static const QRegularExpression cte(u"(?:\\bWITH(?:\\s+RECURSIVE)?|,)\\s+([A-Za-z_][A-Za-z0-9_]*)\\s+AS\\s*\\("_s,
                                        QRegularExpression::CaseInsensitiveOption);
    // Takes the name after a closing parenthesis, as x in ") x". It also takes column aliases such
    // as "COUNT(*) AS n"; that only adds declared names, which can only suppress faults.
    static const QRegularExpression derived(u"\\)\\s+(?:AS\\s+)?([A-Za-z_][A-Za-z0-9_]*)"_s,
                                            QRegularExpression::CaseInsensitiveOption);
    // An identifier followed by a dot and a letter, underscore, backquote or star. The lookbehind
    // skips one preceded by a word character, a dot or %, so the second part of "a.b.c" is not
    // taken as a qualifier.
    static const QRegularExpression qualifier(u"(?<![\\w.%])([A-Za-z_][A-Za-z0-9_]*)\\.[A-Za-z_`*]"_s);
    TNames names;
    for (auto it = table.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        names.declared.insert(m.captured(1));
        names.tables.insert(m.captured(1));
        // The table name itself is declared too, so "tstravnici.Cip_Id" as written is no fault.
        if (!m.captured(2).isEmpty() && !NotAliases().contains(m.captured(2).toLower()))
            names.declared.insert(m.captured(2));
    }
    for (const QRegularExpression *pattern : {&cte, &derived}) {
        for (auto it = pattern->globalMatch(text); it.hasNext();) {
            const QString name = it.next().captured(1);
            if (!NotAliases().contains(name.toLower()))
                names.declared.insert(name);
        }
    }
    for (auto it = qualifier.globalMatch(text); it.hasNext();)
        names.qualifiers.insert(it.next().captured(1));
    return names;
}

bool LooksLikeSql(const QString &text)
{
    // Needs SELECT, UPDATE, INSERT or DELETE followed somewhere later by FROM, SET or INTO; texts
    // without both are skipped.
    static const QRegularExpression sql(u"\\b(SELECT|UPDATE|INSERT|DELETE)\\b[\\s\\S]*\\b(FROM|SET|INTO)\\b"_s,
                                        QRegularExpression::CaseInsensitiveOption);
    return sql.match(text).hasMatch();
}

// The program's tables by their definitions in the settings file's sources.
QSet<QString> ProgramTables()
{
    QSet<QString> tables;
    // Each .sql file directly in that folder names one table by its name up to the last dot;
    // subfolders are not read.
    QDirIterator it(TestPath(SOURCE_DIR) + u"/mainset/Reinkarnace"_s, {u"*.sql"_s}, QDir::Files);
    while (it.hasNext())
        tables.insert(QFileInfo(it.next()).completeBaseName());
    return tables;
}

// Where a text names a program table or one of its own aliases in another letter case than
// the table's definition or the alias's declaration: a stock server on Linux does not find it.
QStringList CaseFaults(const QString &text, const QSet<QString> &programTables)
{
    QStringList faults;
    const TNames names = NamesOf(text);
    // Maps each declared name in lower case to its spelling. If two declared names differ only in
    // case, the last one inserted is kept.
    QHash<QString, QString> lowered;
    for (const QString &name : names.declared)
        lowered.insert(name.toLower(), name);
    for (const QString &table : names.tables) {
        for (const QString &known : programTables) {
            // Only a name that differs from a known table in case alone is a fault; an exact match
            // or an unknown table is not.
            if (table != known && table.compare(known, Qt::CaseInsensitive) == 0)
                faults.append(u"table %1 (defined as %2)"_s.arg(table, known));
        }
    }
    for (const QString &used : names.qualifiers) {
        // A qualifier used exactly as declared passes, and one matching nothing declared is
        // ignored.
        if (names.declared.contains(used))
            continue;
        const auto it = lowered.constFind(used.toLower());
        if (it != lowered.constEnd())
            faults.append(u"%1. (declared as %2)"_s.arg(used, *it));
    }
    return faults;
}

} // namespace

// The statements the code writes out, read from its sources: table names and aliases in the
// letter case of their definition, as a server that compares them by case needs.
class TstStatementNames : public QObject
{
    Q_OBJECT

private slots:
    void theCheckFindsWhatTheServerRefuses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("fault");
        // "TS." differs from the alias ts only in case, which is a fault. "TStravnici" differs
        // from tstravnici the same way. With "AS TS", TS is declared exactly as used, so there is
        // no fault.
        QTest::newRow("alias in another case")
            << u"SELECT TS.Cip_Id FROM tstravnici ts WHERE ts.Stravnik_Id = 1"_s << true;
        QTest::newRow("table in another case") << u"SELECT * FROM TStravnici"_s << true;
        QTest::newRow("as declared") << u"SELECT TS.Cip_Id FROM tstravnici AS TS"_s << false;
        // ts is declared by the table-expression pattern and again after FROM, and x by the
        // derived-table pattern, so neither qualifier is flagged.
        QTest::newRow("common table expression")
            << u"WITH ts AS (SELECT 1 AS a) SELECT ts.a FROM ts"_s << false;
        QTest::newRow("derived table") << u"SELECT x.a FROM (SELECT 1 AS a) x"_s << false;
    }
    void theCheckFindsWhatTheServerRefuses()
    {
        QFETCH(QString, text);
        QFETCH(bool, fault);
        QCOMPARE(!CaseFaults(text, {u"tstravnici"_s}).isEmpty(), fault);
    }

    void codeStatementsUseTheDeclaredCase()
    {
        const QSet<QString> tables = ProgramTables();
        // A missing tstravnici would mean the definitions folder was not found, and every table
        // check would pass.
        QVERIFY(tables.contains(u"tstravnici"_s));
        QStringList faults;
        int statements = 0;
        for (const QString &folder : {u"/src"_s, u"/tools"_s}) {
            QDirIterator it(TestPath(SOURCE_DIR) + folder, {u"*.cpp"_s, u"*.h"_s}, QDir::Files,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                QFile file(path);
                QVERIFY(file.open(QIODevice::ReadOnly));
                for (const QString &text : StatementTexts(QString::fromUtf8(file.readAll()))) {
                    if (!LooksLikeSql(text))
                        continue;
                    ++statements;
                    for (const QString &fault : CaseFaults(text, tables))
                        faults.append(QFileInfo(path).fileName() + u": "_s + fault + u" in "_s
                                      + text.left(160));
                }
            }
        }
        // More than 100 statements proves the scan found the code's SQL.
        QVERIFY(statements > 100);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }
};

QTEST_GUILESS_MAIN(TstStatementNames)
#include "tst_statementnames.moc"
