/*
 * Checks the chip list import against a test database. Parse turns a file's bytes into number/code
 * rows or refuses the file whole, and Run goes from that check through the scripted dialogs to the
 * writes into tcipy. Each test starts from the single chip that init leaves in tcipy. It writes
 * its input to a new numbered file in a temporary folder and answers the expected questions
 * through TDialogScript. Then it reads the table back as one text through Chips(). A dialog hook
 * records the transaction depth at every question, and a status mirror collects the texts shown
 * while the chips are written.
 */
#include "TDialogScript.h"
#include "TProgramDatabase.h"
#include "base/CodePage.h"
#include "base/TGlobalStatus.h"
#include "chips/TImportCipu.h"
#include "data/SqlRoutines.h"
#include "data/TDbConnection.h"
#include "data/TSQLFuncions.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The texts the status display shows, as a status-bar panel gets them.
struct TStatusTexts : TGlobalStatus::TMirror
{
    // Every text shown, in order; the import case expects its message followed by an empty text.
    QStringList texts;
    bool Mirrors() const override { return true; }
    void ShowStatusText(const QString &text) override { texts.append(text); }
};

} // namespace

// The chip list import: the file checked whole, the duplicates' three answers, one transaction.
class TstImportCipu : public QObject
{
    Q_OBJECT

private:
    static QString Text(const QString &sql) { return TSQLFuncions().FirstText(sql); }
    static QString Chips()
    {
        // Every chip as "number=code:state" in Cip_Id order, joined by spaces; IFNULL gives an
        // empty text for an empty table. The row left by init reads "0001=0A000001:0".
        return Text(u"SELECT IFNULL(GROUP_CONCAT(CipPoradCislo, '=', CipKod, ':', CipStav "
                    "ORDER BY Cip_Id SEPARATOR ' '), '') FROM tcipy"_s);
    }

    QString File(const QByteArray &bytes)
    {
        // The pre-increment gives each call a new name (cipy1.txt, cipy2.txt, ...), and the
        // counter lives on across test cases, so no file is overwritten.
        const QString name = m_dir.filePath(u"cipy%1.txt"_s.arg(++m_files));
        QFile file(name);
        // A failed open or a short write returns an empty name, and that empty path is what the
        // import then gets.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return {};
        return name;
    }

private slots:
    // Without the database and its tables no case can run, so failure reports the connection's own
    // error text.
    void initTestCase() { QVERIFY2(m_db.OpenWithTables(), qPrintable(m_db.ErrorText())); }

    // Resets the process-wide program connection to null once all cases are done.
    void cleanupTestCase() { TDbConnection::SetProgram(nullptr); }

    void init()
    {
        // Every case starts from exactly one chip (0001, 0A000001, state 0), so each Chips()
        // comparison begins with that entry.
        QVERIFY(ExecMulti(QStringList{u"DELETE FROM tcipy"_s,
                                      u"INSERT INTO tcipy (Cip_Id, CipKod, CipPoradCislo, CipStav) "
                                      "VALUES (1, '0A000001', '0001', 0)"_s})
                >= 0);
    }

    void parse_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("chips"); // "number=code" each; "refused" for a refused file
        // Spaces inside and around fields are removed (" 00 12 " becomes "0012"), and CRLF endings
        // are accepted.
        QTest::newRow("three fields, blanks removed")
            << QByteArray("1, 00 12 ,0A0B0C0D\r\n2,0013, 0A0B0C0E \r\n")
            << u"0012=0A0B0C0D 0013=0A0B0C0E"_s;
        QTest::newRow("blank lines at the end") << QByteArray("x,1,AA\n\n  \r\n") << u"1=AA"_s;
        QTest::newRow("no line break at the end") << QByteArray("x,1,AA\nx,2,BB") << u"1=AA 2=BB"_s;
        // An empty number is accepted and kept empty, unlike an empty code, which refuses the
        // file.
        QTest::newRow("empty number") << QByteArray("x,,AA\n") << u"=AA"_s;
        // One two-field line among good ones refuses the whole file, not just that line.
        QTest::newRow("one line of two fields")
            << QByteArray("1,0012,0A0B0C0D\n2,0A0B0C0E\n3,0014,0A0B0C0F\n") << u"refused"_s;
        QTest::newRow("four fields") << QByteArray("1,0012,0A0B0C0D,x\n") << u"refused"_s;
        QTest::newRow("blank line inside") << QByteArray("x,1,AA\n\nx,2,BB\n") << u"refused"_s;
        QTest::newRow("no code") << QByteArray("x,1, \n") << u"refused"_s;
        // Eleven characters of code and nine of number are more than their columns take, so each
        // refuses the file.
        QTest::newRow("code longer than its column")
            << QByteArray("x,1,0123456789A\n") << u"refused"_s;
        QTest::newRow("number longer than its column")
            << QByteArray("x,123456789,AA\n") << u"refused"_s;
        QTest::newRow("empty file") << QByteArray() << u"refused"_s;
        // The same line in UTF-8 and in the program's code page both read back as "Č1", so Parse
        // accepts either encoding.
        QTest::newRow("UTF-8") << u"č,Č1,AA\n"_s.toUtf8() << u"Č1=AA"_s;
        QTest::newRow("CP1250") << ToProgramCodePage(u"č,Č1,AA\n"_s) << u"Č1=AA"_s;
    }

    void parse()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, chips);
        // A refused file gives no value; value_or turns that into an empty loop, and the
        // comparison below shows "refused".
        const std::optional<QList<TImportCipu::TRadek>> rows = TImportCipu::Parse(bytes);
        QStringList read;
        for (const TImportCipu::TRadek &row : rows.value_or(QList<TImportCipu::TRadek>{}))
            read.append(row.number + u'=' + row.code);
        // The rows joined by spaces, or "refused", to match the format of the data column.
        QCOMPARE(rows ? read.join(u' ') : u"refused"_s, chips);
    }

    // A file with a bad line writes nothing, not even its good lines.
    void badFileRefusedWhole()
    {
        TDialogScript script;
        // The structure error is the one dialog this case expects, answered with Ok; no
        // confirmation question comes first.
        script.Expect(u"Struktura importu čipů je neplatná"_s, u"Ok"_s);
        const TImportCipu::TOutcome outcome
            = TImportCipu::Run(File("1,0012,0A0B0C0D\n2,0A0B0C0E\n"), nullptr);
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        QCOMPARE(outcome.result, TImportCipu::TResult::Refused);
        // The table is unchanged: the good first line was not written either.
        QCOMPARE(Chips(), u"0001=0A000001:0"_s);
    }

    // The new chips take the table's default state; the status shows while they are written.
    void importWithDuplicates_data()
    {
        QTest::addColumn<QStringList>("answers"); // to the duplicate questions
        QTest::addColumn<QString>("chips");
        QTest::addColumn<int>("result");
        // Lines: a duplicate, a new chip, the duplicate again, another new chip.
        QTest::newRow("Přeskočit") << QStringList{u"Přeskočit"_s, u"Přeskočit"_s}
                                   << u"0001=0A000001:0 0002=0A000002:1 0003=0A000003:1"_s
                                   << int(TImportCipu::TResult::Done);
        // With Ignorovat only one question comes: the first answer covers the later duplicate, and
        // that line is inserted again as a new row in the default state 1.
        QTest::newRow("Ignorovat inserts later duplicates")
            << QStringList{u"Ignorovat"_s}
            << u"0001=0A000001:0 0002=0A000002:1 0001=0A000001:1 0003=0A000003:1"_s
            << int(TImportCipu::TResult::Done);
        // Storno at the second question stops the run with 0002 kept, as it was written before;
        // 0003 is never reached.
        QTest::newRow("Storno keeps what was inserted")
            << QStringList{u"Přeskočit"_s, u"Storno"_s} << u"0001=0A000001:0 0002=0A000002:1"_s
            << int(TImportCipu::TResult::Cancelled);
    }

    void importWithDuplicates()
    {
        QFETCH(QStringList, answers);
        QFETCH(QString, chips);
        QFETCH(int, result);
        const QString file
            = File("a,0001,0A000001\r\nb,0002,0A000002\r\nc,0001,0A000001\r\nd,0003,0A000003\r\n");
        TGlobalStatus status;
        TStatusTexts statusTexts;
        status.Join(&statusTexts);
        int listReads = 0;
        TDialogScript script;
        // The confirmation comes first, then one duplicate question per entry of answers, then the
        // closing message that matches the result.
        script.Expect(u"Soubor importu je v pořádku. Přejete si pokračovat ?"_s, u"Ano"_s);
        for (const QString &answer : std::as_const(answers))
            script.Expect(u"Nalezen duplicitní čip v databázi\nČip : 0001, 0A000001"_s, answer);
        script.Expect(result == int(TImportCipu::TResult::Done) ? u"Import čipů dokončen."_s
                                                                : u"Import stornován."_s,
                      u"Ok"_s);
        // No question waits inside an open transaction (with the chips it wrote locked).
        QList<int> openWhileAsked;
        // Records the transaction depth of the program connection at each dialog shown.
        SetDialogHook([&openWhileAsked](const QString &, int, const QString &) {
            openWhileAsked.append(TDbConnection::Program()->TransactionDepth());
        });
        const TImportCipu::TOutcome outcome
            = TImportCipu::Run(file, &status, [&listReads] { ++listReads; });
        SetDialogHook({});
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        // Every dialog must see depth 0: one zero per answer plus the confirmation and the closing
        // message, so Přeskočit gives four zeros.
        QCOMPARE(openWhileAsked, QList<int>(answers.size() + 2, 0));
        QCOMPARE(int(outcome.result), result);
        QCOMPARE(Chips(), chips);
        // The callback passed to Run is called exactly once, whether the import finishes or is
        // cancelled.
        QCOMPARE(listReads, 1);
        // The status shows the import text once and is then cleared with an empty text.
        QCOMPARE(statusTexts.texts, QStringList({u"Probíhá import čipů..."_s, QString()}));
    }

    void declinedWritesNothing()
    {
        TDialogScript script;
        // Answering Ne to the confirmation ends the run before anything is written.
        script.Expect(u"Soubor importu je v pořádku. Přejete si pokračovat ?"_s, u"Ne"_s);
        QCOMPARE(TImportCipu::Run(File("x,0002,0A000002\n"), nullptr).result,
                 TImportCipu::TResult::Declined);
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        QCOMPARE(Chips(), u"0001=0A000001:0"_s);
    }

private:
    // The case's own database, opened with the program's tables in initTestCase.
    TProgramDatabase m_db{u"importcipu"_s};
    // Holds the input files; QTemporaryDir removes the folder when the test object is destroyed.
    QTemporaryDir m_dir;
    int m_files = 0;
};

QTEST_GUILESS_MAIN(TstImportCipu)
#include "tst_importcipu.moc"
