/*
 * Tests of TImportPlatby, which writes bank statement files into timportplatby. Each test builds a
 * file with TStatementWriter, saves it under a fresh name in a temporary directory and imports it
 * against the test database. It then checks the result's ok flag, message and discrepancies, and
 * counts rows with Count. init empties timportplatby and dodavatel, so every count starts from
 * zero. Writer format 1 (header, statements, trailer) goes with bank id 1, and the ABO format 2
 * goes with bank id 2, which Import uses by default.
 */
#include "TProgramDatabase.h"
#include "TStatementWriter.h"
#include "banking/TImportPlatby.h"
#include "data/SqlRoutines.h"
#include "data/TADOQueryX.h"
#include "data/TDbConnection.h"
#include "data/TNamedLock.h"
#include "data/TSQLFuncions.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>

using namespace Qt::StringLiterals;

// Lets TTotals be a QTest data column in reconciliation_data and be read back with QFETCH.
Q_DECLARE_METATYPE(TStatementWriter::TTotals)

// Writing statement files into timportplatby: every line or none, each statement date once.
class TstImportPlatby : public QObject
{
    Q_OBJECT

private:
    // The condition is pasted into the SQL as it stands, so callers pass SQL fragments; the
    // default "1" counts every row.
    static qint64 Count(const QString &condition = u"1"_s)
    {
        return TSQLFuncions().FirstText(u"SELECT COUNT(*) FROM timportplatby WHERE "_s + condition)
            .toLongLong();
    }

    QString Save(const TStatementWriter &writer)
    {
        // The prefix increment gives each save a new name (vypis1.gpc, vypis2.gpc, ...), so a
        // repeated statement is never caught by its file name alone; a failed save yields an empty
        // name.
        const QString name = m_dir.filePath(u"vypis%1.gpc"_s.arg(++m_files));
        return writer.Save(name) ? name : QString();
    }

    // An ABO file of one statement with the given items.
    static TStatementWriter Abo(const QDate &date, const QList<TStatementWriter::TItem> &items)
    {
        // Format 2 must match the bank id 2 that Import passes by default.
        TStatementWriter writer(2);
        writer.AddStatement(date);
        for (const auto &item : items)
            writer.AddItem(item);
        return writer;
    }

    // Every import here passes the same fixed date as the other ImportStatement calls in these
    // tests.
    TImportPlatby::TImportResult Import(const TStatementWriter &writer, int bankaId = 2)
    {
        return TImportPlatby(m_db.MainSetFile()).ImportStatement(bankaId, Save(writer),
                                                                 QDate(2026, 12, 13));
    }

private slots:
    // Stops the whole run at once if the database or its tables cannot be opened, showing the
    // connection's error text.
    void initTestCase() { QVERIFY2(m_db.OpenWithTables(), qPrintable(m_db.ErrorText())); }
    void cleanupTestCase() { TDbConnection::SetProgram(nullptr); }
    void init()
    {
        // dodavatel is emptied too, because reconciliation inserts the canteen's account there and
        // a leftover row would change the account check.
        QVERIFY(ExecSQL(u"DELETE FROM timportplatby"_s) >= 0);
        QVERIFY(ExecSQL(u"DELETE FROM dodavatel"_s) >= 0);
    }

    // The stored row equals the file: texts with quotes, backslashes, blanks and Czech letters.
    void rowsColumnByColumn()
    {
        // Header, statement, two items and trailer make five lines, hence the five rows checked
        // below.
        TStatementWriter writer(1);
        writer.AddHeader();
        writer.AddStatement(QDate(2026, 3, 2));
        // Credit takes crowns and hellers: 1234 and 50 give 1234,50, stored as -1234,50 because of
        // the debit code below.
        auto debit = writer.Credit(1234, 50);
        // In format 1 code "0" makes the item a debit; the stored Castka of -123450 hundredths
        // checks this.
        debit.code = u"0"_s;
        debit.account = u"  12-3456789012"_s;
        debit.bankCode = u"0800"_s;
        debit.symbol = u"0000000815"_s;
        // Quotes, backslashes and Czech letters must reach the database unchanged; any escaping
        // slip would make Poznamka differ from the file.
        debit.text = u"O\"Brien \\ 'Šťastná' \\\""_s;
        debit.booking = QDate(2026, 3, 1);
        writer.AddItem(debit);
        auto credit = writer.Credit(7, 5);
        // The symbol is stored left-justified to ten characters, so " 42 " comes back as " 42"
        // followed by blanks.
        credit.symbol = u" 42 "_s;
        writer.AddItem(credit);
        writer.AddTrailer();
        const auto result = Import(writer, 1);
        QVERIFY2(result.ok, qPrintable(result.message + result.detail));

        TADOQueryX rows;
        QVERIFY(rows.OpenText(u"SELECT * FROM timportplatby ORDER BY ImportPlatby_Id"_s));
        QCOMPARE(rows.RecordCount(), 5);
        int line = 0;
        qint64 previousId = 0;
        // Rows must follow file order: ids rise and row n matches line n of the writer.
        for (rows.First(); !rows.Eof(); rows.Next(), ++line) {
            QVERIFY(rows.AsInt64(u"ImportPlatby_Id"_s) > previousId);
            previousId = rows.AsInt64(u"ImportPlatby_Id"_s);
            const QString raw = writer.Lines().at(line);
            // A line is split across the five ImportCast columns; joined they give the raw line
            // back, and the first column holds its first 255 characters.
            QCOMPARE(rows.AsString(u"ImportCast1"_s) + rows.AsString(u"ImportCast2"_s)
                         + rows.AsString(u"ImportCast3"_s) + rows.AsString(u"ImportCast4"_s)
                         + rows.AsString(u"ImportCast5"_s),
                     raw);
            QCOMPARE(rows.AsString(u"ImportCast1"_s), raw.left(255));
            QCOMPARE(rows.AsInteger(u"BankaID"_s), 1);
            QCOMPARE(rows.AsDate(u"VypisDatum"_s), QDate(2026, 3, 2));
            // Every freshly imported row starts in state 0.
            QCOMPARE(rows.AsInteger(u"StavImportu"_s), 0);
        }
        // SetRecNo counts from 1, so record 3 is the debit item after the header and statement
        // records.
        rows.SetRecNo(3);
        QCOMPARE(rows.AsInteger(u"Typ"_s), 1);
        QCOMPARE(qRound64(rows.AsFloat(u"Castka"_s) * 100), qint64(-123450));
        QCOMPARE(rows.AsDate(u"Datum"_s), QDate(2026, 3, 1));
        // The account keeps its leading blanks and gains one trailing blank from the fixed-width
        // field.
        QCOMPARE(rows.AsString(u"Ucet"_s), u"  12-3456789012 "_s);
        QCOMPARE(rows.AsString(u"KodBanky"_s), u"0800"_s);
        QCOMPARE(rows.AsString(u"VariabilniSymbol"_s), u"0000000815"_s);
        QCOMPARE(rows.AsString(u"Poznamka"_s), debit.text.leftJustified(30, u' '));
        rows.SetRecNo(4);
        QCOMPARE(qRound64(rows.AsFloat(u"Castka"_s) * 100), qint64(705));
        QCOMPARE(rows.AsString(u"VariabilniSymbol"_s), u" 42       "_s);
        // Header, statement and trailer records carry Typ 0, no amount, the statement date and no
        // symbol.
        for (int other : {1, 2, 5}) {
            rows.SetRecNo(other);
            QCOMPARE(rows.AsInteger(u"Typ"_s), 0);
            QCOMPARE(rows.AsFloat(u"Castka"_s), 0.0);
            QCOMPARE(rows.AsDate(u"Datum"_s), QDate(2026, 3, 2));
            QCOMPARE(rows.AsString(u"VariabilniSymbol"_s), QString());
        }
    }

    // A statement that does not agree with itself, with the statement before it or with the
    // canteen's account is refused whole with its numbers; forced, it is written and marked.
    void reconciliation_data()
    {
        using TTotals = TStatementWriter::TTotals;
        QTest::addColumn<QString>("canteen");        // the canteen's account in its settings
        QTest::addColumn<qint64>("previousClosing"); // -1: no statement imported before
        QTest::addColumn<TTotals>("totals");
        QTest::addColumn<QString>("reason"); // empty: imported as it is

        // Totals left at their defaults produce a statement whose records agree with its items.
        QTest::newRow("adds up") << u"1111111111"_s << qint64(-1) << TTotals() << QString();
        TTotals prefixed;
        // The 16-digit account with zeros matches the canteen's "19-2000145399": as the refusal
        // text shows, both compare as 192000145399.
        prefixed.account = u"0000192000145399"_s;
        QTest::newRow("canteen account with prefix")
            << u"19-2000145399"_s << qint64(-1) << prefixed << QString();
        // With no canteen account set, the account check is skipped and a foreign account passes.
        QTest::newRow("canteen without account")
            << QString() << qint64(-1) << prefixed << QString();
        QTest::newRow("another account")
            << u"19-2000145399"_s << qint64(-1) << TTotals()
            << u"Výpis ze dne 2.3.2026 (účet 1111111111) není z účtu jídelny 192000145399."_s;
        TTotals credits;
        // 35000 hundredths is 350,00, against items of 100 + 200 = 300,00.
        credits.credits = 35000;
        QTest::newRow("credits do not add up")
            << QString() << qint64(-1) << credits
            << u"Výpis ze dne 2.3.2026 (účet 1111111111): položky ve prospěch dávají 300,00, "
               "výpis uvádí obrat ve prospěch 350,00."_s;
        TTotals debits;
        // One heller of debits against the 50,00 debit item.
        debits.debits = 1;
        QTest::newRow("debits do not add up")
            << QString() << qint64(-1) << debits
            << u"Výpis ze dne 2.3.2026 (účet 1111111111): položky na vrub dávají 50,00, výpis "
               "uvádí obrat na vrub 0,01."_s;
        TTotals closing;
        // 1000,00 + 300,00 − 50,00 = 1250,00, which is not the stated closing 1000,00.
        closing.opening = 100000;
        closing.closing = 100000;
        QTest::newRow("balances do not chain")
            << QString() << qint64(-1) << closing
            << u"Výpis ze dne 2.3.2026 (účet 1111111111): počáteční zůstatek 1000,00 + obrat ve "
               "prospěch 300,00 − obrat na vrub 50,00 není konečný zůstatek 1000,00."_s;
        TTotals opening;
        // Only the opening is set; it passes when the previous closing is 100000 and fails at
        // 99999.
        opening.opening = 100000;
        QTest::newRow("opening is the previous closing")
            << QString() << qint64(100000) << opening << QString();
        QTest::newRow("opening is not the previous closing")
            << QString() << qint64(99999) << opening
            << u"Výpis ze dne 2.3.2026 (účet 1111111111): počáteční zůstatek 1000,00 není "
               "konečný zůstatek 999,99 předchozího výpisu ze dne 27.2.2026."_s;
    }

    void reconciliation()
    {
        QFETCH(QString, canteen);
        QFETCH(qint64, previousClosing);
        QFETCH(TStatementWriter::TTotals, totals);
        QFETCH(QString, reason);
        // The canteen becomes a supplier row whose cislo_uctu is the account that statements are
        // compared with.
        if (!canteen.isEmpty())
            QVERIFY(ExecSQLFmt(u"INSERT INTO dodavatel (nazev, cislo_uctu, provozovna) "
                               "VALUES ('Jídelna', '%0:s', 1)"_s,
                               {canteen})
                    == 1);
        int before = 0;
        if (previousClosing >= 0) {
            // The statement before it, of the same account; one of another account lies between.
            TStatementWriter previous(2);
            TStatementWriter::TTotals last;
            last.account = totals.account;
            // The previous statement opens 500 hellers lower and has one 5-crown credit, so it
            // closes at exactly previousClosing; for example 100000 - 500 + 500 = 100000.
            last.opening = previousClosing - 500;
            previous.AddStatement(QDate(2026, 2, 27), last);
            previous.AddItem(previous.Credit(5));
            TStatementWriter::TTotals other;
            other.account = u"0000002222222222"_s;
            other.opening = 42;
            // The 28.2 statement of another account lies between, yet the expected refusal names
            // 27.2, so the chain is followed within one account only.
            previous.AddStatement(QDate(2026, 2, 28), other);
            // Forced, so the earlier file is written whatever its own reconciliation reports.
            QVERIFY(TImportPlatby(m_db.MainSetFile())
                        .ImportStatement(2, Save(previous), QDate(2026, 12, 13), true)
                        .ok);
            // Rows written by the earlier file; later counts are relative to these.
            before = Count();
        }
        TStatementWriter writer(2);
        writer.AddStatement(QDate(2026, 3, 2), totals);
        writer.AddItem(writer.Credit(100));
        writer.AddItem(writer.Credit(200));
        auto debit = writer.Credit(50);
        // In format 2 code "1" marks a debit, giving the "50,00 na vrub" in the expected reasons.
        debit.code = u"1"_s;
        writer.AddItem(debit);
        // Saved once, so the forced import below reads the same file under the same name.
        const QString file = Save(writer);

        const auto result
            = TImportPlatby(m_db.MainSetFile()).ImportStatement(2, file, QDate(2026, 12, 13));
        // Forced rows are found by the mark TImportPlatby puts into SysInfo.
        const QString unreconciled = u"SysInfo LIKE '%1%'"_s.arg(TImportPlatby::UnreconciledMark());
        if (reason.isEmpty()) {
            QVERIFY2(result.ok, qPrintable(result.message));
            QVERIFY(result.discrepancies.isEmpty());
            // Four rows: one statement record and three items.
            QCOMPARE(Count(), before + 4);
            QCOMPARE(Count(unreconciled), 0);
            return;
        }
        QVERIFY(!result.ok);
        QCOMPARE(result.discrepancies, QStringList{reason});
        // The message is a fixed prefix, a newline and the reasons; nothing is written.
        QCOMPARE(result.message, u"Výpis nesouhlasí, nic nebylo zapsáno:\n"_s + reason);
        QCOMPARE(Count(), before);

        const auto forced
            = TImportPlatby(m_db.MainSetFile()).ImportStatement(2, file, QDate(2026, 12, 13), true);
        QVERIFY2(forced.ok, qPrintable(forced.message));
        QCOMPARE(forced.discrepancies, QStringList{reason});
        QCOMPARE(Count(), before + 4);
        // Only the statement record carries the mark; none of the item rows do.
        QCOMPARE(Count(unreconciled + u" AND VypisDatum = '2026-03-02' AND Typ = 0"_s), 1);
        QCOMPARE(Count(unreconciled + u" AND Typ = 1"_s), 0);
    }

    // A file cut at a line end does not add up to its own statement record and writes
    // nothing, so the complete file imports afterwards. Forced in cut, it gives way to the
    // complete file while none of it is paid.
    void cutThenComplete_data()
    {
        QTest::addColumn<bool>("forced");
        QTest::addColumn<bool>("paid");
        QTest::newRow("refused cut") << false << false;
        QTest::newRow("forced cut, replaced") << true << false;
        QTest::newRow("forced cut, paid, kept") << true << true;
    }

    void cutThenComplete()
    {
        QFETCH(bool, forced);
        QFETCH(bool, paid);
        // tplatby is emptied because the "paid" case links a payment to an imported item.
        QVERIFY(ExecSQL(u"DELETE FROM tplatby"_s) >= 0);
        TStatementWriter complete = Abo(
            QDate(2026, 3, 2), {TStatementWriter(2).Credit(100), TStatementWriter(2).Credit(50)});
        TStatementWriter cut = complete;
        // Dropping the last item leaves items worth 100,00 against a statement record stating
        // 150,00.
        cut.Lines().removeLast();
        const auto refused = Import(cut);
        QVERIFY(!refused.ok);
        QVERIFY2(refused.message.contains(u"položky ve prospěch dávají 100,00, výpis uvádí obrat "
                                          "ve prospěch 150,00"_s),
                 qPrintable(refused.message));
        QCOMPARE(Count(), 0);
        if (forced) {
            QVERIFY(TImportPlatby(m_db.MainSetFile())
                        .ImportStatement(2, Save(cut), QDate(2026, 12, 13), true)
                        .ok);
            // The forced cut file gives two rows: the statement record and its one item.
            QCOMPARE(Count(), 2);
        }
        // The payment points at the single item row, so exactly one row is inserted.
        if (paid)
            QVERIFY(ExecSQL(u"INSERT INTO tplatby (Stravnik_Id, ImportPlatby_Id, Castka) SELECT 1, "
                            "ImportPlatby_Id, 100 FROM timportplatby WHERE Typ = 1"_s)
                    == 1);
        const auto imported = Import(complete);
        // A paid item keeps the forced cut file in place: the complete file is refused and the two
        // rows stay.
        if (paid) {
            QCOMPARE(imported.message, u"Soubor výpisu byl již importován !"_s);
            QCOMPARE(Count(), 2);
            QVERIFY(ExecSQL(u"DELETE FROM tplatby"_s) == 1);
            return;
        }
        QVERIFY2(imported.ok, qPrintable(imported.message));
        // Unpaid, the forced rows are replaced: three rows, none marked unreconciled.
        QCOMPARE(Count(), 3);
        QCOMPARE(Count(u"SysInfo LIKE 'Neodsouhlasený%'"_s), 0);
        // Once complete, the same statement is refused like any repeat.
        QCOMPARE(Import(complete).message, u"Soubor výpisu byl již importován !"_s);
    }

    // An item imported before is recognised in a file of another name and statement: the file
    // is refused with the line, unless the bank's references tell two payments apart.
    void duplicateItems_data()
    {
        QTest::addColumn<QString>("firstReference");
        QTest::addColumn<QString>("secondReference");
        QTest::addColumn<qint64>("secondCrowns");
        QTest::addColumn<bool>("duplicate");
        QTest::newRow("same payment") << QString() << QString() << qint64(100) << true;
        QTest::newRow("same reference")
            << u"0000000012345"_s << u"0000000012345"_s << qint64(100) << true;
        QTest::newRow("other reference")
            << u"0000000012345"_s << u"0000000012346"_s << qint64(100) << false;
        QTest::newRow("other amount") << QString() << QString() << qint64(101) << false;
    }

    void duplicateItems()
    {
        QFETCH(QString, firstReference);
        QFETCH(QString, secondReference);
        QFETCH(qint64, secondCrowns);
        QFETCH(bool, duplicate);
        // References are empty by default; the data rows set them to test whether they tell
        // payments apart.
        auto item = TStatementWriter(2).Credit(100);
        item.reference = firstReference;
        QVERIFY(Import(Abo(QDate(2026, 3, 2), {item})).ok);
        TStatementWriter second(2);
        TStatementWriter::TTotals totals;
        // Opening 100,00 equals the closing of the first statement (one 100-crown credit), so the
        // chain check passes and only the duplicate check remains.
        totals.opening = 10000;
        second.AddStatement(QDate(2026, 3, 3), totals);
        second.AddItem(second.Credit(7));
        item.reference = secondReference;
        item.crowns = secondCrowns;
        second.AddItem(item);
        const auto result = Import(second);
        if (!duplicate) {
            QVERIFY2(result.ok, qPrintable(result.message));
            // Two rows from the first file plus three from the second.
            QCOMPARE(Count(), 5);
            return;
        }
        QVERIFY(!result.ok);
        QCOMPARE(result.discrepancies,
                 QStringList{u"Řádek 3: platba 100,00 ze dne 2.3.2026 se symbolem 0000000815 už "
                             "byla importována ve výpisu ze dne 2.3.2026."_s});
        // The second file is refused whole; only the first file's two rows remain.
        QCOMPARE(Count(), 2);
    }

    // A KB BEST file carries no balances; cut before its trailer it is refused with that reason
    // and the complete file imports; its items again in a file of another name are refused.
    void kbBestCutAndRepeated()
    {
        TStatementWriter complete(1);
        complete.AddHeader();
        complete.AddStatement(QDate(2026, 3, 9));
        complete.AddItem(complete.Credit(120));
        auto debit = complete.Credit(30);
        debit.code = u"0"_s;
        complete.AddItem(debit);
        complete.AddTrailer();
        TStatementWriter cut = complete;
        // Removing the trailer, which format 1 requires, refuses the file with a reason of its
        // own, because this format carries no balances to check.
        cut.Lines().removeLast();
        const auto refused = Import(cut, 1);
        QVERIFY(!refused.ok);
        QCOMPARE(refused.message,
                 u"Soubor výpisu KB BEST je neúplný: chybí závěrečný záznam „TO“."_s);
        QCOMPARE(Count(), 0);
        const auto imported = Import(complete, 1);
        QVERIFY2(imported.ok, qPrintable(imported.message));
        QCOMPARE(Count(u"Typ = 1"_s), 2);

        TStatementWriter again(1);
        again.AddHeader();
        again.AddStatement(QDate(2026, 3, 10));
        again.AddItem(again.Credit(7));
        again.AddItem(complete.Credit(120));
        again.AddTrailer();
        const auto repeated = Import(again, 1);
        QVERIFY(!repeated.ok);
        QCOMPARE(repeated.discrepancies,
                 QStringList{u"Řádek 4: platba 120,00 ze dne 2.3.2026 se symbolem 0000000815 už "
                             "byla importována ve výpisu ze dne 9.3.2026."_s});
        QCOMPARE(Count(u"Typ = 1"_s), 2);
    }

    void oversizedFileUnread()
    {
        const QString name = m_dir.filePath(u"velky.gpc"_s);
        QFile file(name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // An ABO statement with no items, then zero bytes up to the size limit plus one.
        const QByteArray statement = Abo(QDate(2026, 3, 2), {}).Bytes();
        QVERIFY(file.write(statement) == statement.size());
        QVERIFY(file.resize(TImportPlatby::kMaxFileBytes + 1));
        file.close();
        const auto result = TImportPlatby(m_db.MainSetFile()).ImportStatement(2, name);
        // Refused by size alone, before any content is read.
        QCOMPARE(result.message,
                 u"Soubor %1 je větší než 50 MB, nejde o bankovní výpis."_s.arg(name));
        QCOMPARE(Count(), 0);
        // At exactly the limit the file is read, so the refusal comes from its content instead.
        QVERIFY(file.resize(TImportPlatby::kMaxFileBytes));
        // Of that size it is read, and refused for the zeros after the statement.
        QVERIFY(TImportPlatby(m_db.MainSetFile()).ImportStatement(2, name).message
                != result.message);
    }

    // A statement date is imported once per format, whichever file brings it.
    void repeatRefused()
    {
        const auto writer = Abo(QDate(2026, 3, 2), {TStatementWriter(2).Credit(100)});
        QVERIFY(Import(writer).ok);
        QCOMPARE(Count(), 2);
        const auto again = Import(writer);
        QVERIFY(!again.ok);
        QCOMPARE(again.message, u"Soubor výpisu byl již importován !"_s);

        // Another file whose second statement is the one imported.
        TStatementWriter other = Abo(QDate(2026, 3, 1), {TStatementWriter(2).Credit(5)});
        other.AddStatement(QDate(2026, 3, 2));
        other.AddItem(other.Credit(6));
        const auto shared = Import(other);
        QCOMPARE(shared.message, u"Soubor výpisu byl již importován !"_s);
        QCOMPARE(Count(), 2);

        // The same date in the other format is another statement.
        TStatementWriter kb(1);
        kb.AddHeader();
        kb.AddStatement(QDate(2026, 3, 2));
        kb.AddItem(kb.Credit(1));
        kb.AddTrailer();
        // The same date in format 1 is a new statement: header, statement, item and trailer add
        // four rows, 2 + 4 = 6.
        QVERIFY(Import(kb, 1).ok);
        QCOMPARE(Count(), 6);
    }

    void refusedFileWritesNothing()
    {
        TStatementWriter writer = Abo(QDate(2026, 3, 2), {TStatementWriter(2).Credit(100)});
        // Fifty characters of an item line leave it without a complete amount; the valid item
        // before it is not written either.
        writer.AddLine(writer.ItemLine(writer.Credit(1)).left(50));
        const auto result = Import(writer);
        QCOMPARE(result.message, u"Řádek 3: položka nemá úplnou částku."_s);
        QCOMPARE(Count(), 0);
        const auto missing = TImportPlatby(m_db.MainSetFile())
                                 .ImportStatement(2, m_dir.filePath(u"nic.gpc"_s));
        QCOMPARE(missing.message, u"Soubor %1 nelze přečíst."_s.arg(m_dir.filePath(u"nic.gpc"_s)));
        // A file that cannot be read has no detected format (0).
        QCOMPARE(TImportPlatby::DetectStatementFormat(m_dir.filePath(u"nic.gpc"_s)), 0);
    }

    // A row the database refuses in the middle of the file leaves no row behind.
    void failureMidFile()
    {
        // The trigger makes the database refuse any row whose Poznamka starts with STOP.
        QVERIFY(ExecSQL(u"CREATE TRIGGER tst_refuse BEFORE INSERT ON timportplatby FOR EACH ROW "
                        "BEGIN IF NEW.Poznamka LIKE 'STOP%' THEN SIGNAL SQLSTATE '45000' "
                        "SET MESSAGE_TEXT = 'refused by the test'; END IF; END"_s)
                >= 0);
        TStatementWriter writer(2);
        writer.AddStatement(QDate(2026, 3, 2));
        // Long enough for several statements, the refused row in a later one.
        for (int i = 0; i < 2000; ++i) {
            auto item = writer.Credit(i + 1);
            // The 1901st item carries the refused text, so many rows precede the failure.
            if (i == 1900)
                item.text = u"STOP"_s;
            writer.AddItem(item);
        }
        const auto failed = Import(writer);
        QVERIFY(!failed.ok);
        QCOMPARE(failed.message, u"Import výpisu se nezdařil, nic nebylo zapsáno."_s);
        QVERIFY2(failed.detail.contains(u"refused by the test"_s), qPrintable(failed.detail));
        // The rows before the failure are gone too: the file is written whole or not at all.
        QCOMPARE(Count(), 0);
        QVERIFY(ExecSQL(u"DROP TRIGGER tst_refuse"_s) >= 0);
        const auto retried = Import(writer);
        QVERIFY2(retried.ok, qPrintable(retried.message));
        // After the trigger is dropped: one statement record plus 2000 items.
        QCOMPARE(Count(), 2001);
    }

    // Two seats importing one file at the same moment: one import, one refusal.
    void twoSeatsAtOnce()
    {
        const QString file = Save(Abo(QDate(2026, 3, 2), {TStatementWriter(2).Credit(100),
                                                          TStatementWriter(2).Credit(200)}));
        // Both seats wait at the lock held here, so that they start together when it goes.
        QSqlQuery holder(m_db.Connection());
        // The name is passed through ServerName, the same form TImportPlatby uses on the server,
        // so both seats block on the lock held here.
        const QString lockName = TNamedLock::ServerName(TImportPlatby::LockName());
        // The holder's own connection takes the lock, waiting at most 5 seconds for it.
        QVERIFY(holder.exec(u"SELECT GET_LOCK(%1, 5)"_s.arg(lockName)));
        QStringList messages(2);
        std::atomic<int> succeeded = 0;
        auto seat = [&](int index) {
            // Each thread builds its own TImportPlatby and writes only its own slot in messages.
            return QThread::create([&, index] {
                const auto result = TImportPlatby(m_db.MainSetFile())
                                        .ImportStatement(2, file, QDate(2026, 12, 13));
                messages[index] = result.message;
                // Atomic, because both threads add to the counter.
                succeeded += result.ok ? 1 : 0;
            });
        };
        std::unique_ptr<QThread> first(seat(0));
        std::unique_ptr<QThread> second(seat(1));
        first->start();
        second->start();
        // After 300 ms both threads must still be running, which shows they are blocked at the
        // lock.
        QTest::qWait(300);
        QVERIFY(first->isRunning() && second->isRunning());
        QVERIFY(holder.exec(u"SELECT RELEASE_LOCK(%1)"_s.arg(lockName)));
        QVERIFY(first->wait(30000));
        QVERIFY(second->wait(30000));
        // Exactly one import succeeds; the other reports the statement as imported already.
        QCOMPARE(succeeded.load(), 1);
        QVERIFY(messages.contains(u"Soubor výpisu byl již importován !"_s));
        // Statement record plus two items, written once.
        QCOMPARE(Count(), 3);
    }

private:
    // Test database opened under the name "importplatby".
    TProgramDatabase m_db{u"importplatby"_s};
    QTemporaryDir m_dir;
    // Counter behind Save's file names.
    int m_files = 0;
};

// No widgets are used, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TstImportPlatby)
#include "tst_importplatby.moc"
