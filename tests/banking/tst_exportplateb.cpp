/*
 * Checks the bank exports of TExportPlateb: account validation, the collection and transfer files
 * compared byte for byte with stored expected files, refusals that stop a whole run, the problem
 * list that replaces a transfer file, and the short amount text. Each test builds its input from
 * Canteen, Row, CollectionRows and TransferRows. The fixed moment Now keeps proposed file names
 * and copy names predictable. Results come back in one TFile, and its refusal, problems, bytes,
 * count, totalHellers and moveToClass50 are checked against sums worked out in the comments.
 */
#include "banking/TExportPlateb.h"
#include "base/CodePage.h"
#include "TestPaths.h"

#include <QFile>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

using TRow = TExportPlateb::TRow;

// The expected bank files live in tests/fixtures; VELIMO_REWRITE_GOLDEN=1 writes them anew for
// review. A missing file is a failure.
QString CompareFixture(const QString &name, const QByteArray &actual)
{
    // Returns an empty string when the bytes match or were written, and otherwise a message. With
    // the variable set to 1 the comparison is skipped, so the test passes whatever the output.
    const QString path = TestPath(FIXTURES) + name;
    if (qEnvironmentVariableIntValue("VELIMO_REWRITE_GOLDEN") == 1) {
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return u"cannot write "_s + path;
        out.write(actual);
        return {};
    }
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return u"expected file missing: "_s + path;
    const QByteArray expected = in.readAll();
    if (expected == actual)
        return {};
    // Both sides go through FromProgramCodePage, so accented names in a mismatch read as text
    // rather than raw bytes.
    return u"%1 differs:\nexpected:\n%2\nactual:\n%3"_s.arg(name, FromProgramCodePage(expected),
                                                            FromProgramCodePage(actual));
}

TExportPlateb::TCanteen Canteen()
{
    // The account 27-4455678 passes CheckAccount, while refusals_data puts in 27-4455667 to get a
    // failing one. In the collection group line it appears as 0000270004455678, with the prefix
    // padded to 6 digits and the number to 10.
    return {u"Školní jídelna Zelená, Polní 12"_s, u"0100"_s, u"27-4455678"_s};
}

// Generated names take their date from here: inkaso_09-03-2026.kpc uses the day, and
// Ink260309140507 uses the day and time down to the second.
const QDateTime Now(QDate(2026, 3, 9), QTime(14, 5, 7));

// First name Jan and class 1.A unless set. Refusal messages name the boarder as surname, first
// name and variable symbol, e.g. Novák Jan (1001) for id 1.
TRow Row(int id, const QString &surname, const QString &account, const QString &bank,
         const QString &vs, const QString &ss, double amount, const QString &className = u"1.A"_s)
{
    TRow row;
    row.boarderId = id;
    row.surname = surname;
    row.firstName = u"Jan"_s;
    row.account = account;
    row.bankCode = bank;
    row.varSymbol = vs;
    row.specSymbol = ss;
    row.amount = amount;
    row.className = className;
    return row;
}

QVector<TRow> CollectionRows()
{
    // Four rows give three orders. 0.29, 150.5 and 2.675 become 29, 15050 and 268 hellers, while
    // 0.001 rounds to 0 hellers and gets no line.
    return {Row(1, u"Novák"_s, u"19-123"_s, u"0800"_s, u"1001"_s, QString(), 0.29),
            Row(2, u"Říha"_s, u"2000145399"_s, u"300"_s, QString(), u"77"_s, 150.5),
            // A settled debt's residue: no order of nothing.
            Row(3, u"Malá"_s, u"35-1234567899"_s, u"0100"_s, u"1003"_s, QString(), 0.001),
            Row(4, u"Bílý"_s, u"123"_s, u"0600"_s, u"0012345"_s, u"1"_s, 2.675)};
}

QVector<TRow> TransferRows()
{
    // The long surname and first name check that names do not push a record past its fixed 351
    // characters or raise a problem.
    TRow longName = Row(7, u"Nejdelšípříjmenívtétojídelně"_s, u"2000145399"_s, u"0800"_s,
                        u"1007"_s, QString(), 12.5);
    longName.firstName = u"Maxmilián"_s;
    // 549.99 and 12.5 become 54999 + 1250 = 56249 hellers, the total the transfer test expects.
    return {Row(5, u"Dvořák"_s, u"35-1234567899"_s, u"0300"_s, u"1005"_s, u"55"_s, 549.99),
            longName};
}

} // namespace

class TstExportPlateb : public QObject
{
    Q_OBJECT

private slots:
    // A prefix of up to 6 digits and a number of up to 10 are accepted, with or without the dash,
    // and 16 digits without a dash count as both run together. An empty account is valid. The bad
    // number and bad prefix rows have allowed lengths, so CheckAccount also checks the digits
    // themselves.
    void checkAccount_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<bool>("valid");
        QTest::newRow("empty") << QString() << true;
        QTest::newRow("number only") << u"2000145399"_s << true;
        QTest::newRow("prefix and number") << u"19-2000145399"_s << true;
        QTest::newRow("short number") << u"123"_s << true;
        QTest::newRow("bad number") << u"1234567890"_s << false;
        QTest::newRow("bad prefix") << u"18-123"_s << false;
        QTest::newRow("prefix and number apart") << u"000019-0000000123"_s << true;
        QTest::newRow("sixteen digits") << u"0000190000000123"_s << true;
        QTest::newRow("a letter") << u"12a"_s << false;
        QTest::newRow("seven-digit prefix") << u"1000019-123"_s << false;
        QTest::newRow("eleven-digit number") << u"12000145399"_s << false;
        QTest::newRow("no number") << u"19-"_s << false;
    }
    void checkAccount()
    {
        QFETCH(QString, account);
        QFETCH(bool, valid);
        QCOMPARE(TExportPlateb::CheckAccount(account), valid);
    }

    void collectionFile()
    {
        // The due date is 20 March 2026 and the constant symbol is 0308. The proposed name still
        // takes its date from Now, not from the due date.
        const TExportPlateb::TFile file = TExportPlateb::WriteCollectionFile(
            {Canteen(), u"0308"_s, QDate(2026, 3, 20), Now}, CollectionRows());
        QVERIFY2(file.refusal.isEmpty(), qPrintable(file.refusal));
        QCOMPARE(file.proposedName, u"inkaso_09-03-2026.kpc"_s);
        // Three of four rows, because 0.001 rounds to 0 hellers.
        QCOMPARE(file.count, 3);
        // The group's total is the sum of the rows' rounded hellers: 29 + 15050 + 268.
        QCOMPARE(file.totalHellers, qint64(15347));
        const QString differs = CompareFixture(u"inkaso.kpc"_s, file.bytes);
        QVERIFY2(differs.isEmpty(), qPrintable(differs));
        const QList<QByteArray> lines = file.bytes.split('\n');
        // The third line is the group header: 2, the canteen account as 6 + 10 digits, the total
        // 15347 in 12 digits and the due date as ddMMyy. Splitting on LF leaves each CR in place.
        QCOMPARE(lines.at(2), QByteArray("2 0000270004455678 000000015347 200326\r"));
        // Rows keep input order. 19-123 becomes 000019-0000000123, and the sixth line holds Bílý's
        // 123 with a zero prefix, because Malá's row was skipped.
        QCOMPARE(lines.at(3).left(17), QByteArray("000019-0000000123"));
        QCOMPARE(lines.at(5).left(17), QByteArray("000000-0000000123"));
        // The last line is 5 +, and it too ends in CR LF.
        QVERIFY(file.bytes.endsWith("5 +\r\n"));
        // The copy goes in the Inkaso folder as Ink plus Now in yyMMddhhmmss.
        QCOMPARE(TExportPlateb::CollectionCopyName(Now), u"Inkaso/Ink260309140507.zal"_s);
    }

    void transferFile()
    {
        const TExportPlateb::TFile file = TExportPlateb::WriteTransferFile(
            {Canteen(), u"558"_s, u"Přeplatek stravného"_s, QDate(2026, 3, 12), Now},
            TransferRows());
        QVERIFY2(file.refusal.isEmpty(), qPrintable(file.refusal));
        QVERIFY(file.problems.isEmpty());
        // Named by Now's date like the collection file, with the .ikm extension.
        QCOMPARE(file.proposedName, u"uhrada_09-03-2026.ikm"_s);
        QCOMPARE(file.count, 2);
        QCOMPARE(file.totalHellers, qint64(56249));
        const QString differs = CompareFixture(u"uhrada.ikm"_s, file.bytes);
        QVERIFY2(differs.isEmpty(), qPrintable(differs));
        QVERIFY(file.bytes.endsWith("\r\n"));
        // Dropping the final CR LF keeps split from adding an empty last record. The four records
        // are the first record, the two orders and the TI trailer, and each is 351 characters
        // without its CR.
        const QList<QByteArray> records = file.bytes.chopped(2).split('\n');
        QCOMPARE(records.size(), 4);
        for (const QByteArray &record : records)
            QCOMPARE(record.endsWith('\r') ? record.size() - 1 : record.size(), 351);
        // The boarder's account as prefix (6) and number (10), not the digits run together.
        QVERIFY(records.at(1).contains("03000000351234567899"));
        // The trailer carries Now's date 260309, then the order count 2 and the total 56249, zero
        // padded.
        QVERIFY(records.at(3).startsWith("TI         260309000002000000000000056249"));
    }

    // A value that does not fit its field refuses the whole run, naming the boarder and field.
    void refusals_data()
    {
        // The shared cases are added once for each export. The last four apply to collections
        // only, where the constant symbol holds 4 digits, the account splits into at most 6 + 10
        // digits, and the amount is checked for its sign and a 12-digit heller field.
        QTest::addColumn<bool>("transfer");
        QTest::addColumn<QVector<TRow>>("rows");
        QTest::addColumn<QString>("constantSymbol");
        QTest::addColumn<QString>("canteenAccount");
        QTest::addColumn<QString>("message");
        const QString who = u"Strávník Novák Jan (1001): "_s;
        for (const bool transfer : {false, true}) {
            const QString kind = transfer ? u"transfer: "_s : u"collection: "_s;
            QTest::newRow(qPrintable(kind + u"symbol over 10"_s)) << transfer
                << QVector<TRow>{Row(1, u"Novák"_s, u"19-123"_s, u"0800"_s, u"1001"_s, u"12345678901"_s, 10)}
                << u"0308"_s << u"27-4455678"_s
                << who + u"specifický symbol „12345678901“ se nevejde do 10 číslic."_s;
            QTest::newRow(qPrintable(kind + u"bank code not a number"_s)) << transfer
                << QVector<TRow>{Row(1, u"Novák"_s, u"19-123"_s, u"08O0"_s, u"1001"_s, QString(), 10)}
                << u"0308"_s << u"27-4455678"_s
                << who + u"kód banky „08O0“ není číslo."_s;
            QTest::newRow(qPrintable(kind + u"canteen account invalid"_s)) << transfer
                << QVector<TRow>{Row(1, u"Novák"_s, u"19-123"_s, u"0800"_s, u"1001"_s, QString(), 10)}
                << u"0308"_s << u"27-4455667"_s << u"Účet provozovny je chybný : 27-4455667"_s;
            QTest::newRow(qPrintable(kind + u"canteen account empty"_s)) << transfer
                << QVector<TRow>{Row(1, u"Novák"_s, u"19-123"_s, u"0800"_s, u"1001"_s, QString(), 10)}
                << u"0308"_s << QString() << u"Účet provozovny je chybný : "_s;
            QTest::newRow(qPrintable(kind + u"constant symbol not a number"_s)) << transfer
                << QVector<TRow>{Row(1, u"Novák"_s, u"19-123"_s, u"0800"_s, u"1001"_s, QString(), 10)}
                << u"03a8"_s << u"27-4455678"_s
                << u"Provozovna: konstantní symbol „03a8“ není číslo."_s;
        }
        // Of 17 digits, the last 10 are taken as the number, so the message names the 7-digit
        // prefix 1234567.
        QTest::newRow("collection: account over 16") << false
            << QVector<TRow>{Row(1, u"Novák"_s, u"12345670000000123"_s, u"0800"_s, u"1001"_s, QString(), 10)}
            << u"0308"_s << u"27-4455678"_s
            << who + u"předčíslí účtu „1234567“ se nevejde do 6 číslic."_s;
        QTest::newRow("collection: constant symbol over 4") << false
            << QVector<TRow>{Row(1, u"Novák"_s, u"19-123"_s, u"0800"_s, u"1001"_s, QString(), 10)}
            << u"03080"_s << u"27-4455678"_s
            << u"Provozovna: konstantní symbol „03080“ se nevejde do 4 číslic."_s;
        QTest::newRow("collection: negative amount") << false
            << QVector<TRow>{Row(1, u"Novák"_s, u"19-123"_s, u"0800"_s, u"1001"_s, QString(), -10)}
            << u"0308"_s << u"27-4455678"_s
            << u"Strávník Novák Jan (1001): částka k inkasu -10 je záporná."_s;
        // 1e10 crowns is 1000000000000 hellers, 13 digits, one more than the field holds.
        QTest::newRow("collection: amount over 12 digits") << false
            << QVector<TRow>{Row(1, u"Novák"_s, u"19-123"_s, u"0800"_s, u"1001"_s, QString(), 1e10)}
            << u"0308"_s << u"27-4455678"_s
            << who + u"částka „1000000000000“ se nevejde do 12 číslic."_s;
    }
    void refusals()
    {
        QFETCH(bool, transfer);
        QFETCH(QVector<TRow>, rows);
        QFETCH(QString, constantSymbol);
        QFETCH(QString, canteenAccount);
        QFETCH(QString, message);
        TExportPlateb::TCanteen canteen = Canteen();
        canteen.account = canteenAccount;
        // Besides the exact message, a refused run must leave bytes and moveToClass50 empty.
        const TExportPlateb::TFile file =
            transfer ? TExportPlateb::WriteTransferFile(
                           {canteen, constantSymbol, u"Zpráva"_s, QDate(2026, 3, 12), Now}, rows)
                     : TExportPlateb::WriteCollectionFile(
                           {canteen, constantSymbol, QDate(2026, 3, 12), Now}, rows);
        QCOMPARE(file.refusal, message);
        QVERIFY(file.bytes.isEmpty());
        QVERIFY(file.moveToClass50.isEmpty());
    }

    // One bad account among good ones: the problem lines and no order at all; a boarder without
    // a bank code or symbol is listed and moves to class 50.
    void transferProblems()
    {
        // Three rows join the two good ones: Černá's 1234567890 fails CheckAccount, Šimek has no
        // bank code, and Kos has a bank code but no account.
        QVector<TRow> rows = TransferRows();
        rows << Row(8, u"Černá"_s, u"1234567890"_s, u"0800"_s, u"1008"_s, QString(), 62.5, u"2.B"_s)
             << Row(9, u"Šimek"_s, u"19-123"_s, QString(), u"1009"_s, QString(), 40, u"3.C"_s)
             << Row(10, u"Kos"_s, QString(), u"0800"_s, u"1010"_s, QString(), 0.5, u"3.C"_s);
        const TExportPlateb::TFile file = TExportPlateb::WriteTransferFile(
            {Canteen(), u"558"_s, u"Zpráva"_s, QDate(2026, 3, 12), Now}, rows);
        QVERIFY(file.refusal.isEmpty());
        QVERIFY(file.bytes.isEmpty());
        // Only the bad accounts get the !!!! marker. Amounts use ShortAmount's comma form, and the
        // class in brackets comes from className.
        QCOMPARE(file.problems,
                 (QStringList{u"!!!! Chybny ucet - Černá Jan (2.B) Účet : 1234567890 / 0800, VS : 1008, Částka : 62,5"_s,
                              u"Šimek Jan (3.C) Účet : 19-123 / , VS : 1009, Částka : 40"_s,
                              u"!!!! Chybny ucet - Kos Jan (3.C) Účet :  / 0800, VS : 1010, Částka : 0,5"_s}));
        // Listed by boarderId, Šimek only. The rows with bad accounts are not moved.
        QCOMPARE(file.moveToClass50, QList<int>{9});
        // The question's total is the same sum the orders would carry.
        QCOMPARE(file.totalHellers, qint64(56249 + 6250 + 4000 + 50));
        // ProblemFile writes the text in a single-byte encoding, not UTF-8, and puts CR LF after
        // every line, the last one included.
        QCOMPARE(TExportPlateb::ProblemFile({u"Černá Jan"_s, u"x"_s}),
                 QByteArray("\xc8" "ern\xe1" " Jan\r\nx\r\n"));
    }

    void shortAmounts_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("text");
        // Trailing zeros are dropped and a comma comes before the hellers. 2.675 gives 2,68, in
        // step with the 268 hellers in the collection file.
        QTest::newRow("whole") << 40.0 << u"40"_s;
        QTest::newRow("half") << 62.5 << u"62,5"_s;
        QTest::newRow("hellers") << 0.29 << u"0,29"_s;
        QTest::newRow("rounded") << 2.675 << u"2,68"_s;
        QTest::newRow("negative") << -1.1 << u"-1,1"_s;
    }
    void shortAmounts()
    {
        QFETCH(double, amount);
        QFETCH(QString, text);
        QCOMPARE(TExportPlateb::ShortAmount(amount), text);
    }
};

QTEST_MAIN(TstExportPlateb)
#include "tst_exportplateb.moc"
