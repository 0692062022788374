#include "FixtureCanteen.h"
#include "TProgramDatabase.h"
#include "base/TDataFile.h"
#include "data/SqlRoutines.h"
#include "data/TDbConnection.h"
#include "data/TFormat.h"
#include "reports/TReportCatalogue.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The sections of the settings file that hold statements the program runs.
const QStringList kStatementSections{u"SQLCommand"_s, u"SQLPrint"_s, u"C_SQL"_s, u"Cipy"_s,
                                     u"Sablony"_s,    u"Faktury"_s,  u"Terminal"_s};

// Statements over tables named by their arguments: the copies an import makes of another
// program's files. The import's own test runs them on such copies.
const QStringList kForeignTableEntries{u"SQLCommand/ImportBDE"_s, u"SQLCommand/ImportBDECipy"_s};

// What an unquoted text argument may stand for: a condition or clause left out, a number or a
// list of one, a column of a list followed by its comma.
const QStringList kFragments{QString(), u"1"_s, u"1,"_s};

const QString kSyntaxError = u"error in your SQL syntax"_s;

// One format specifier of a stored statement: its argument, its kind and whether it stands
// inside a quoted text.
struct TSpecifier
{
    int index = 0;
    QChar kind;
    bool quoted = false;
};

// The specifiers in order, numbered the way the formatter numbers them (an unindexed one takes
// the argument after the previous one), each with its quoting at its place in the text.
QList<TSpecifier> Specifiers(const QString &text)
{
    static const QRegularExpression specifier(
        u"^%(?:(\\d+):)?-?(?:\\d+|\\*)?(?:\\.(?:\\d+|\\*))?([dusxfegnmDUSXFEGNM])"_s);
    QList<TSpecifier> found;
    QChar quote;
    bool lineComment = false;
    int next = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (lineComment) {
            lineComment = c != u'\n';
            continue;
        }
        if (quote.isNull() && c == u'-' && text.mid(i, 3) == u"-- "_s) {
            lineComment = true;
            continue;
        }
        if (c == u'%') {
            if (text.mid(i, 2) == u"%%"_s) {
                ++i;
                continue;
            }
            const QRegularExpressionMatch m = specifier.match(text.mid(i));
            if (!m.hasMatch())
                continue;
            TSpecifier s;
            s.index = m.captured(1).isEmpty() ? next : m.captured(1).toInt();
            next = s.index + 1;
            s.kind = m.captured(2).at(0).toLower();
            s.quoted = quote == u'\'' || quote == u'"';
            found.append(s);
            i += m.capturedLength() - 1;
            continue;
        }
        if (c == u'\\' && !quote.isNull()) {
            ++i;
            continue;
        }
        if (c == u'\'' || c == u'"' || c == u'`') {
            if (quote.isNull())
                quote = c;
            else if (quote == c)
                quote = QChar();
        }
    }
    return found;
}

// The arguments of one try: numbers for number specifiers, a date (which also reads as a text)
// inside quotes, and for every unquoted text (a condition, a list, a column) the fragment the
// try's digit (in base of the fragments) picks.
TFmtArgs Arguments(const QList<TSpecifier> &specifiers, int variant, int *unquotedCount)
{
    int count = 0;
    for (const TSpecifier &s : specifiers)
        count = std::max(count, s.index + 1);
    TFmtArgs args;
    int unquoted = 0;
    for (int index = 0; index < count; ++index) {
        const auto it = std::find_if(specifiers.cbegin(), specifiers.cend(),
                                     [index](const TSpecifier &s) { return s.index == index; });
        if (it == specifiers.cend() || QStringLiteral("dux").contains(it->kind)) {
            args.append(1);
        } else if (QStringLiteral("fegnm").contains(it->kind)) {
            args.append(1.5);
        } else if (it->quoted) {
            args.append(u"2026-03-01"_s);
        } else {
            int digit = variant;
            for (int i = 0; i < unquoted; ++i)
                digit /= int(kFragments.size());
            args.append(TSqlFragment{kFragments.at(digit % kFragments.size())});
            ++unquoted;
        }
    }
    *unquotedCount = unquoted;
    return args;
}

bool IsTemporaryTableStatement(const QString &statement)
{
    static const QRegularExpression temporary(u"^\\s*(CREATE|DROP)\\s+TEMPORARY\\s+TABLE"_s,
                                              QRegularExpression::CaseInsensitiveOption);
    return temporary.match(statement).hasMatch();
}

} // namespace

// Every statement the settings file ships, with arguments of the right kind, prepared by the
// server on a freshly set-up database: an unknown table, column or alias (table names and
// aliases compare by letter case on the server) fails the test naming the statement.
class TstStoredStatements : public QObject
{
    Q_OBJECT

private:
    TProgramDatabase m_db{u"storedstatements"_s};

    // Empty when the server prepares the statement (or runs it: temporary tables that later
    // statements of the entry use), else its error.
    QString Check(const QString &statement)
    {
        QSqlQuery query(TDbConnection::Program()->Database());
        if (IsTemporaryTableStatement(statement))
            return query.exec(statement) ? QString() : query.lastError().text();
        if (!query.exec(u"SET @velimo_statement = \"%1\""_s.arg(EscapeSqlText(statement))))
            return query.lastError().text();
        if (!query.exec(u"PREPARE velimo_statement FROM @velimo_statement"_s))
            return query.lastError().text();
        query.exec(u"DEALLOCATE PREPARE velimo_statement"_s);
        return {};
    }

    // The first error of the statements formatted with the arguments; empty when all prepare.
    QString CheckFormatted(const QString &text, const TFmtArgs &args)
    {
        for (const QString &statement : SplitStatements(FormatSql(text, args), u';')) {
            const QString error = Check(statement);
            if (!error.isEmpty())
                return statement.trimmed().left(300) + u"\n→ "_s + error;
        }
        return {};
    }

    // Empty when the entry's statements prepare. A statement of the report catalogue with
    // every argument set the catalogue gives it (its conditions and column lists included);
    // another with one of the tries of its unquoted texts. Else the most telling error.
    QString CheckEntry(const QString &text, const QString &section = {}, const QString &key = {})
    {
        bool catalogued = false;
        for (const TCatalogueEntry &entry : TReportCatalogue::Entries()) {
            for (const TCatalogueStatement &statement : entry.statements) {
                if (statement.section.compare(section, Qt::CaseInsensitive) != 0
                    || (statement.key.compare(key, Qt::CaseInsensitive) != 0
                        && (statement.key + u"_C1"_s).compare(key, Qt::CaseInsensitive) != 0))
                    continue;
                catalogued = true;
                const QString error = CheckFormatted(
                    text, TReportCatalogue::Arguments(
                              entry, statement, {QDate(2026, 3, 1), QDate(2026, 3, 31), {}, 22}));
                if (!error.isEmpty())
                    return entry.command + u": "_s + error;
            }
        }
        if (catalogued)
            return {};
        QList<TFmtArgs> tries;
        const QList<TSpecifier> specifiers = Specifiers(text);
        int unquoted = 0;
        Arguments(specifiers, 0, &unquoted);
        int variants = 1;
        for (int i = 0; i < unquoted; ++i)
            variants *= int(kFragments.size());
        for (int variant = 0; variant < variants; ++variant)
            tries.append(Arguments(specifiers, variant, &unquoted));
        QString firstError;
        for (const TFmtArgs &args : std::as_const(tries)) {
            const QString error = CheckFormatted(text, args);
            if (error.isEmpty())
                return {};
            // A wrong name tells more than the syntax error of an ill-fitting try.
            if (firstError.isEmpty()
                || (firstError.contains(kSyntaxError) && !error.contains(kSyntaxError)))
                firstError = error;
        }
        return firstError;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_db.OpenWithTables(), qPrintable(m_db.ErrorText()));
        QVERIFY(ExecMulti(FixtureCanteen::BuffetTables()) >= 0);
        // The temporary tables one stored statement makes for those run after it.
        TDataFile file(m_db.MainSetFile(), TDataFile::TAccess::ReadOnly);
        for (const QString &section : kStatementSections) {
            for (const QString &key : file.ReadSection(section)) {
                const QString text = file.ReadString(section, key);
                int unquoted = 0;
                const QString formatted =
                    FormatSql(text, Arguments(Specifiers(text), 0, &unquoted));
                for (const QString &statement : SplitStatements(formatted, u';')) {
                    if (IsTemporaryTableStatement(statement))
                        QVERIFY2(Check(statement).isEmpty(), qPrintable(key));
                }
            }
        }
    }

    void cleanupTestCase() { TDbConnection::SetProgram(nullptr); }

    void everyStoredStatementPrepares_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("foreign");
        TDataFile file(m_db.MainSetFile(), TDataFile::TAccess::ReadOnly);
        int entries = 0;
        for (const QString &section : kStatementSections) {
            for (const QString &key : file.ReadSection(section)) {
                const QString name = section + u'/' + key;
                QTest::newRow(qPrintable(name)) << section << key << file.ReadString(section, key)
                                                << kForeignTableEntries.contains(name);
                ++entries;
            }
        }
        // The file was read at all: the program's statements are many.
        QVERIFY(entries > 50);
    }
    void everyStoredStatementPrepares()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, text);
        QFETCH(bool, foreign);
        if (foreign)
            QSKIP("over the copies of another program's files: tst_tvkimport runs it");
        const QString error = CheckEntry(text, section, key);
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    // The check itself: a table or alias in the wrong letter case and an unknown column fail.
    void wrongNamesFail_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("table") << u"SELECT * FROM TStravnici"_s;
        QTest::newRow("alias") << u"SELECT TS.Cip_Id FROM tstravnici ts"_s;
        QTest::newRow("column") << u"SELECT ts.Cip FROM tstravnici ts WHERE ts.Stravnik_Id = %0:d"_s;
        QTest::newRow("in a second statement")
            << u"SELECT 1;\r\nUPDATE tcipy SET CipStav = 0 WHERE Cip = %0:d"_s;
    }
    void wrongNamesFail()
    {
        QFETCH(QString, text);
        QVERIFY(!CheckEntry(text).isEmpty());
        QVERIFY(CheckEntry(QString(text).replace(u"TStravnici"_s, u"tstravnici"_s)
                               .replace(u"TS."_s, u"ts."_s)
                               .replace(u"ts.Cip "_s, u"ts.Cip_Id "_s)
                               .replace(u"Cip ="_s, u"Cip_Id ="_s))
                    .isEmpty());
    }
};

QTEST_GUILESS_MAIN(TstStoredStatements)
#include "tst_storedstatements.moc"
