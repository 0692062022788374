/*
 * Exercises TStatementParser on statement files built line by line with TStatementWriter and on
 * real sample files. It covers format detection, item amounts and fields, non-item lines,
 * undefined CP1250 bytes, refusal messages, statement record totals, UTF-8 input, several
 * statements per file and the two-digit year window. The writer keeps the file as an editable list
 * of lines, Lines(), so tests cut, overwrite or insert text there before Bytes() joins them; this
 * lets a case damage exactly one field. In the files built here, bank 1 has a header line before
 * the statement record and a trailer at the end, while bank 2 writes neither, so the first item
 * sits at index 2 or at index 1.
 */
#include "banking/TStatementParser.h"

#include "TStatementWriter.h"
#include "TestPaths.h"

#include <QFile>
#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;
using TLineEnd = TStatementWriter::TLineEnd;

// Lets TItem serve as a QTest data column in item_data.
Q_DECLARE_METATYPE(TStatementWriter::TItem)

namespace {

// Reference date passed to every ParseStatement call.
const QDate kToday(2026, 12, 13);
// Date of the statement record that File writes. Non-item lines, and every line's vypisDatum, must
// read it back.
const QDate kStatement(2026, 3, 2);

// A whole file of one statement record and the given items, trailer and header included.
TStatementWriter File(int bankaId, const QList<TStatementWriter::TItem> &items)
{
    TStatementWriter writer(bankaId);
    writer.AddHeader();
    writer.AddStatement(kStatement);
    for (const auto &item : items)
        writer.AddItem(item);
    writer.AddTrailer();
    return writer;
}

// Credit builds a valid item and then its code is replaced; the code alone decides the sign. In
// bank 2, codes 1 and 5 come out negative and codes 2 and 4 positive. In bank 1, codes 0 and 3
// come out negative and codes 1 and 2 positive.
TStatementWriter::TItem Item(int bankaId, const QString &code, qint64 crowns, int hundredths)
{
    TStatementWriter writer(bankaId);
    TStatementWriter::TItem item = writer.Credit(crowns, hundredths);
    item.code = code;
    return item;
}

// The item line of a file of the format, with its first `length` characters only.
QByteArray CutItemFile(int bankaId, int length, const TStatementWriter::TItem &item)
{
    TStatementWriter writer = File(bankaId, {});
    const QString line = writer.ItemLine(item).left(length);
    // Inserts the line where File would place an item: after the header and statement record for
    // bank 1, and after the statement record for bank 2.
    writer.Lines().insert(bankaId == 1 ? 2 : 1, line);
    return writer.Bytes();
}

// A bank file written by others, as it lies beside the repository.
QByteArray RealSample(const QString &name)
{
    // A file that fails to open only logs a warning. readAll then yields an empty array, which
    // realStatements rejects with its non-empty check.
    QFile file(TestPath(REAL_SAMPLES) + u"gpc/"_s + name);
    if (!file.open(QIODevice::ReadOnly))
        qWarning("%s: %s", qPrintable(file.fileName()), qPrintable(file.errorString()));
    return file.readAll();
}

} // namespace

// The reading of KB BEST and ČSOB ABO statement files into their lines.
class TstStatementParser : public QObject
{
    Q_OBJECT

private slots:
    void detect_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("bankaId");
        // A full bank 1 file with one 10-crown credit, from which the variants below are derived.
        const auto credit = TStatementWriter(1).Credit(10);
        const TStatementWriter kb = File(1, {credit});
        QTest::newRow("KB") << kb.Bytes() << 1;
        // Detection tolerates a missing final line end, a lone CR or a lone LF, and blank lines
        // after the trailer.
        QTest::newRow("KB, no final line end") << kb.Bytes(TLineEnd::CrLf, false) << 1;
        QTest::newRow("KB, lone CR") << kb.Bytes(TLineEnd::Cr) << 1;
        QTest::newRow("KB, lone LF") << kb.Bytes(TLineEnd::Lf) << 1;
        QTest::newRow("KB, blank lines after TO") << kb.Bytes() + "\r\n\r\n" << 1;
        TStatementWriter noTrailer = kb;
        noTrailer.Lines().removeLast();
        // Without its trailer line, a bank 1 file is not recognised at all.
        QTest::newRow("KB without TO") << noTrailer.Bytes() << 0;
        TStatementWriter aboFirst = noTrailer;
        aboFirst.Lines().first() = TStatementWriter(2).StatementLine(kStatement);
        // An ABO statement record as the first line makes the file bank 2, whether or not the bank
        // 1 trailer follows.
        QTest::newRow("first line 074, no TO") << aboFirst.Bytes() << 2;
        TStatementWriter aboFirstWithTo = kb;
        aboFirstWithTo.Lines().first() = TStatementWriter(2).StatementLine(kStatement);
        QTest::newRow("first line 074 with TO") << aboFirstWithTo.Bytes() << 2;
        QTest::newRow("ABO") << File(2, {TStatementWriter(2).Credit(5)}).Bytes() << 2;
        // Empty input, input with only line ends, and CSV all give 0.
        QTest::newRow("empty file") << QByteArray() << 0;
        QTest::newRow("only line ends") << QByteArray("\r\n\r\n") << 0;
        QTest::newRow("CSV") << QByteArray("datum;castka;vs\r\n2026-03-02;100,00;815\r\n") << 0;
    }

    void detect()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, bankaId);
        QCOMPARE(TStatementParser::DetectStatementFormat(bytes), bankaId);
    }

    // One item: its sign, amount and fields.
    void item_data()
    {
        QTest::addColumn<int>("bankaId");
        QTest::addColumn<TStatementWriter::TItem>("item");
        QTest::addColumn<QString>("amountText");
        QTest::addColumn<qint64>("hellers");

        // amountText keeps the sign and the zero-padded width: 10 crown digits for bank 2 and 13
        // for bank 1. hellers is the same value as an integer, so -1234.50 becomes -123450.
        QTest::newRow("ABO debit 1234,50") << 2 << Item(2, u"1"_s, 1234, 50)
                                           << u"-0000001234.50"_s << qint64(-123450);
        QTest::newRow("ABO credit") << 2 << Item(2, u"2"_s, 815, 5) << u"0000000815.05"_s
                                    << qint64(81505);
        // A storno takes the sign opposite to what it reverses: a storno of a debit adds, and a
        // storno of a credit subtracts.
        QTest::newRow("ABO storno of a debit") << 2 << Item(2, u"4"_s, 7, 0)
                                               << u"0000000007.00"_s << qint64(700);
        QTest::newRow("ABO storno of a credit") << 2 << Item(2, u"5"_s, 7, 0)
                                                << u"-0000000007.00"_s << qint64(-700);
        QTest::newRow("KB debit") << 1 << Item(1, u"0"_s, 1234, 50) << u"-0000000001234.50"_s
                                  << qint64(-123450);
        QTest::newRow("KB credit") << 1 << Item(1, u"1"_s, 99, 99) << u"0000000000099.99"_s
                                   << qint64(9999);
        QTest::newRow("KB storno of a debit") << 1 << Item(1, u"2"_s, 3, 10)
                                              << u"0000000000003.10"_s << qint64(310);
        QTest::newRow("KB storno of a credit") << 1 << Item(1, u"3"_s, 3, 10)
                                               << u"-0000000000003.10"_s << qint64(-310);

        // Multi-byte letters in the text and the account must count as one character each, so the
        // later fields are still read from their columns.
        auto letters = Item(2, u"2"_s, 1, 0);
        letters.text = u"Příliš žluťoučký kůň"_s;
        letters.account = u"19-123456789/ěš"_s;
        QTest::newRow("ABO, CP1250 letters before later fields")
            << 2 << letters << u"0000000001.00"_s << qint64(100);
        auto kbLetters = Item(1, u"1"_s, 2, 0);
        kbLetters.text = u"Úhrada stravného – Šťastná"_s;
        QTest::newRow("KB, CP1250 letters") << 1 << kbLetters << u"0000000000002.00"_s
                                            << qint64(200);
        // Quotes and backslashes pass through unchanged, and the symbol keeps its blanks, padded
        // to 10 rather than trimmed.
        auto quotes = Item(2, u"2"_s, 1, 0);
        quotes.text = u"O\"Brien \\ 'x'"_s;
        quotes.symbol = u"  815 "_s;
        QTest::newRow("quote, backslash, blanks kept") << 2 << quotes << u"0000000001.00"_s
                                                      << qint64(100);
    }

    void item()
    {
        QFETCH(int, bankaId);
        QFETCH(TStatementWriter::TItem, item);
        QFETCH(QString, amountText);
        QFETCH(qint64, hellers);
        const TStatementWriter writer = File(bankaId, {item});
        const TParsedStatement parsed = TStatementParser::ParseStatement(writer.Bytes(), kToday);
        QVERIFY2(parsed.Ok(), qPrintable(parsed.error));
        QCOMPARE(parsed.bankaId, bankaId);
        QCOMPARE(parsed.ItemCount(), 1);
        // The item is the third line in bank 1 files and the second in bank 2 files.
        const int index = bankaId == 1 ? 2 : 1;
        const TStatementLine &line = parsed.lines.at(index);
        QVERIFY(line.item);
        // lineNumber counts from 1.
        QCOMPARE(line.lineNumber, index + 1);
        QCOMPARE(line.amountText, amountText);
        QCOMPARE(line.hellers, hellers);
        // Account and symbol keep their full field widths of 16 and 10 with trailing blanks. Text
        // is 30 characters for bank 1 and 20 for bank 2.
        QCOMPARE(line.ucet, item.account.leftJustified(16, u' '));
        QCOMPARE(line.kodBanky, item.bankCode);
        QCOMPARE(line.variabilniSymbol, item.symbol.leftJustified(10, u' '));
        QCOMPARE(line.text.trimmed(), item.text.trimmed());
        QCOMPARE(line.text.size(), bankaId == 1 ? 30 : 20);
        // datum is the item's booking date, while vypisDatum comes from the statement record.
        QCOMPARE(line.datum, item.booking);
        QCOMPARE(line.vypisDatum, kStatement);
        // raw is the decoded line exactly as the writer produced it.
        QCOMPARE(line.raw, writer.Lines().at(index));
    }

    // Lines that are not items keep their text and take the statement's date.
    void otherLines()
    {
        TStatementWriter writer = File(1, {TStatementWriter(1).Credit(10)});
        // The blank line and the unknown record go after the statement record. This moves the item
        // to index 4 and the trailer to 5, and the loop covers every index except the item.
        writer.Lines().insert(2, QString());
        writer.Lines().insert(3, u"99 zápatí   "_s);
        const TParsedStatement parsed = TStatementParser::ParseStatement(writer.Bytes(), kToday);
        QVERIFY2(parsed.Ok(), qPrintable(parsed.error));
        QCOMPARE(parsed.lines.size(), 6);
        for (int i : {0, 1, 2, 3, 5}) {
            const TStatementLine &line = parsed.lines.at(i);
            QVERIFY(!line.item);
            QCOMPARE(line.raw, writer.Lines().at(i));
            // A non-item line has amountText 0, no amount, no symbol, and the statement date in
            // both date fields.
            QCOMPARE(line.amountText, u"0"_s);
            QCOMPARE(line.hellers, 0);
            QCOMPARE(line.datum, kStatement);
            QCOMPARE(line.vypisDatum, kStatement);
            QVERIFY(line.variabilniSymbol.isEmpty());
        }
        QCOMPARE(parsed.lines.at(3).raw, u"99 zápatí   "_s);
    }

    // Bytes CP1250 leaves undefined keep their place and value.
    void undefinedBytes()
    {
        TStatementWriter writer = File(2, {});
        QString line = writer.ItemLine(Item(2, u"2"_s, 1, 0));
        writer.Lines().insert(1, line);
        QByteArray bytes = writer.Bytes();
        const qsizetype at = bytes.indexOf("075") + 97; // the text's first character
        // 0x81 and 0x98 have no CP1250 character. They must come out as U+0081 and U+0098, one
        // character each, so the booking date after the text still reads 2026-03-02.
        bytes[at] = char(0x81);
        bytes[at + 1] = char(0x98);
        const TParsedStatement parsed = TStatementParser::ParseStatement(bytes, kToday);
        QVERIFY2(parsed.Ok(), qPrintable(parsed.error));
        QCOMPARE(parsed.lines.at(1).text.left(2), QString(u"\u0081\u0098"_s));
        QCOMPARE(parsed.lines.at(1).datum, QDate(2026, 3, 2));
    }

    void kbItemEndingBeforeItsText()
    {
        // Cut at 439 characters, the line ends before its text. The text is empty, while the
        // symbol and the 50 crowns, 5000 hellers, are still read.
        const auto item = Item(1, u"1"_s, 50, 0);
        const TParsedStatement parsed =
            TStatementParser::ParseStatement(CutItemFile(1, 439, item), kToday);
        QVERIFY2(parsed.Ok(), qPrintable(parsed.error));
        const TStatementLine &line = parsed.lines.at(2);
        QVERIFY(line.text.isEmpty());
        QCOMPARE(line.variabilniSymbol, item.symbol);
        QCOMPARE(line.hellers, 5000);
    }

    void refusal_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");

        // The file has a header, an item and a trailer but no statement record, so it is refused
        // for lacking a statement date.
        TStatementWriter noRecord(1);
        noRecord.AddHeader();
        noRecord.AddItem(noRecord.Credit(1));
        noRecord.AddTrailer();
        QTest::newRow("no statement record")
            << noRecord.Bytes() << u"Soubor výpisu neobsahuje záznam výpisu s datem výpisu."_s;
        TStatementWriter badDate = File(1, {});
        badDate.Lines()[1].replace(18, 8, u"20260231"_s);
        QTest::newRow("statement date not real")
            << badDate.Bytes() << u"Řádek 2: chybné datum výpisu „20260231“."_s;
        TStatementWriter cutRecord = File(2, {});
        // Truncating to 110 leaves only the first two characters of the date, and the message
        // quotes what remains.
        cutRecord.Lines()[0].truncate(110);
        QTest::newRow("ABO statement date cut off")
            << cutRecord.Bytes() << u"Řádek 1: chybné datum výpisu „02“."_s;

        const auto kb = Item(1, u"1"_s, 12, 34);
        const auto abo = Item(2, u"2"_s, 12, 34);
        // Each cut stops inside a field: bank 1 at 64 loses the hundredths, and bank 2 at 50 loses
        // the crowns. A blank among the crown digits gets the same message.
        QTest::newRow("KB hundredths cut off")
            << CutItemFile(1, 64, kb) << u"Řádek 3: položka nemá úplnou částku."_s;
        QTest::newRow("ABO crowns cut off")
            << CutItemFile(2, 50, abo) << u"Řádek 2: položka nemá úplnou částku."_s;
        TStatementWriter notDigits = File(2, {abo});
        notDigits.Lines()[1].replace(50, 1, u" "_s);
        QTest::newRow("crowns not digits")
            << notDigits.Bytes() << u"Řádek 2: položka nemá úplnou částku."_s;
        // At 60 the bank 2 amount is whole but the posting code is missing. Bank 1 cut at 179
        // leaves only 2026 of the booking date, which the message quotes.
        QTest::newRow("ABO code cut off")
            << CutItemFile(2, 60, abo) << u"Řádek 2: položce chybí kód zaúčtování."_s;
        QTest::newRow("KB booking date cut off")
            << CutItemFile(1, 179, kb) << u"Řádek 3: chybné datum zaúčtování „2026“."_s;
        auto badBooking = abo;
        TStatementWriter badBookingFile = File(2, {badBooking});
        // The 6 characters at 122 are the DDMMYY booking date, so 310226 would be 31 February
        // 2026.
        badBookingFile.Lines()[1].replace(122, 6, u"310226"_s);
        QTest::newRow("ABO booking date not real")
            << badBookingFile.Bytes() << u"Řádek 2: chybné datum zaúčtování „310226“."_s;
        TStatementWriter tooLong = File(2, {abo});
        // 1275 characters is the longest accepted line, and one more is refused. An empty expected
        // message means parsing must succeed.
        tooLong.Lines()[1] = tooLong.Lines()[1].leftJustified(1276, u'x');
        QTest::newRow("line over 1275 characters")
            << tooLong.Bytes() << u"Řádek 2 je delší než 1275 znaků."_s;
        TStatementWriter longest = File(2, {abo});
        longest.Lines()[1] = longest.Lines()[1].leftJustified(1275, u'x');
        QTest::newRow("line of 1275 characters") << longest.Bytes() << QString();
        QTest::newRow("unknown format") << QByteArray("xyz\r\n") << u"Neznámý formát souboru."_s;
        TStatementWriter blankClosing = File(2, {abo});
        // Blanking the 14 characters at 60 of the record, or putting letters into the account at
        // 3, both fail the same balances-and-turnovers check.
        blankClosing.Lines()[0].replace(60, 14, QString(14, u' '));
        QTest::newRow("ABO closing balance blank")
            << blankClosing.Bytes() << u"Řádek 1: záznam výpisu nemá úplné zůstatky a obraty."_s;
        TStatementWriter lettersInAccount = File(2, {abo});
        lettersInAccount.Lines()[0].replace(3, 16, u"CZ00001111111111"_s);
        QTest::newRow("ABO account not digits")
            << lettersInAccount.Bytes()
            << u"Řádek 1: záznam výpisu nemá úplné zůstatky a obraty."_s;
    }

    // What an ABO statement record says of itself, and what its items add up to, each statement
    // of the file on its own. A storno lowers the turnover of the side it takes back, as the
    // bank counts it: debits 1234,50 − 3,10, credits 815,05 − 7,00.
    void aboTotals()
    {
        TStatementWriter writer(2);
        TStatementWriter::TTotals first;
        first.account = u"0000192000145399"_s;
        first.opening = -12345;
        first.debits = 123450 - 310;
        first.credits = 81505 - 700;
        // closing = opening + credits − debits = −12345 + 80805 − 123140 = −54680.
        first.closing = -12345 + 81505 - 700 - 123450 + 310;
        writer.AddStatement(QDate(2026, 3, 2), first);
        writer.AddItem(Item(2, u"1"_s, 1234, 50));
        writer.AddItem(Item(2, u"2"_s, 815, 5));
        writer.AddItem(Item(2, u"5"_s, 7, 0));
        writer.AddItem(Item(2, u"4"_s, 3, 10));
        TStatementWriter::TTotals second;
        second.opening = 777;
        second.debits = 1;
        // The second record declares a debit total of 1 that its single 1-crown credit doesn't
        // match. Parsing still succeeds and keeps the declared and item sums side by side.
        writer.AddStatement(QDate(2026, 3, 3), second);
        writer.AddItem(Item(2, u"2"_s, 1, 0));
        const TParsedStatement parsed = TStatementParser::ParseStatement(writer.Bytes(), kToday);
        QVERIFY2(parsed.Ok(), qPrintable(parsed.error));
        QCOMPARE(parsed.records.size(), 2);
        const TStatementRecord &a = parsed.records.at(0);
        // lineIndex is the 0-based index of the record's line.
        QCOMPARE(a.lineIndex, 0);
        QCOMPARE(a.account, u"0000192000145399"_s);
        QCOMPARE(a.opening, qint64(-12345));
        QCOMPARE(a.debits, qint64(123140));
        QCOMPARE(a.credits, qint64(80805));
        QCOMPARE(a.closing, qint64(-12345 + 80805 - 123140));
        QCOMPARE(a.itemDebits, a.debits);
        QCOMPARE(a.itemCredits, a.credits);
        // Each storno keeps the sign of its effect on the balance, so pairing never credits a
        // storno of a credit.
        QCOMPARE(parsed.lines.at(3).hellers, qint64(-700));
        QCOMPARE(parsed.lines.at(4).hellers, qint64(310));
        const TStatementRecord &b = parsed.records.at(1);
        // The second record follows the first record at index 0 and its four items, so it sits at
        // index 5.
        QCOMPARE(b.lineIndex, 5);
        QCOMPARE(b.vypisDatum, QDate(2026, 3, 3));
        QCOMPARE(b.opening, qint64(777));
        QCOMPARE(b.debits, qint64(1));
        QCOMPARE(b.itemDebits, qint64(0));
        QCOMPARE(b.itemCredits, qint64(100));

        // KB BEST records carry no totals.
        const TParsedStatement kb = TStatementParser::ParseStatement(File(1, {}).Bytes(), kToday);
        QCOMPARE(kb.records.size(), 1);
        // totals is false for a bank 1 record.
        QVERIFY(!kb.records.first().totals);
    }

    // Statements of Czech banks written by others: the items, their turnovers by the bank's
    // rule, and whether the statement record agrees with them and chains its balances. The cut
    // ones say of themselves more than their items hold.
    void realStatements_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("items");
        QTest::addColumn<QString>("firstText");
        QTest::addColumn<qint64>("itemDebits");
        QTest::addColumn<qint64>("itemCredits");
        QTest::addColumn<qint64>("opening");
        QTest::addColumn<qint64>("closing");
        QTest::addColumn<qint64>("debits");
        QTest::addColumn<qint64>("credits");
        QTest::addColumn<bool>("reconciled");

        // reconciled means both item sums equal the declared turnovers and opening − debits +
        // credits equals closing: 0 − 18700864 + 55094800 = 36393936.
        QTest::newRow("Fio, a whole statement")
            << u"shopeca_bank.gpc"_s << 35 << u"Vklad v hotovosti"_s << qint64(18700864)
            << qint64(55094800) << qint64(0) << qint64(36393936) << qint64(18700864)
            << qint64(55094800) << true;
        QTest::newRow("ČSOB, extra records between items")
            << u"pybankreader_csob_report.cp1250.gpc"_s << 6 << u"ALBATROS MEDIA A.S."_s
            << qint64(443) << qint64(203414) << qint64(288683) << qint64(491654) << qint64(443)
            << qint64(203414) << true;
        QTest::newRow("ČSOB, saved in UTF-8")
            << u"pybankreader_csob_report.utf8.gpc"_s << 6 << u"ALBATROS MEDIA A.S."_s
            << qint64(443) << qint64(203414) << qint64(288683) << qint64(491654) << qint64(443)
            << qint64(203414) << true;
        QTest::newRow("a debit and a credit")
            << u"zapletal_abo_positive.gpc"_s << 2 << u"Tran 1"_s << qint64(60000) << qint64(40000)
            << qint64(100000) << qint64(80000) << qint64(60000) << qint64(40000) << true;
        // Only stornos: both turnovers come out negative, signed so, and the balance chains.
        QTest::newRow("stornos of a debit and of a credit")
            << u"zapletal_abo_negative.gpc"_s << 2 << u"Tran 1"_s << qint64(-60000)
            << qint64(-40000) << qint64(-100000) << qint64(-80000) << qint64(-60000)
            << qint64(-40000) << true;
        // A cut file declares more than its items hold; here 272058 in debits are declared against
        // 123456 from its one item, so reconciled is false.
        QTest::newRow("Fio, cut after its first item")
            << u"k3a-ago_fio.gpc"_s << 1 << u"CEZ"_s << qint64(123456) << qint64(0)
            << qint64(31317477) << qint64(31045419) << qint64(272058) << qint64(0) << false;
        QTest::newRow("Fio, part of a month")
            << u"kuznietsov_Pohyby_na_uctu-1.gpc"_s << 4 << u"Nákup: Misto1234-Obu"_s
            << qint64(495500) << qint64(0) << qint64(3549468) << qint64(1782020) << qint64(11553648)
            << qint64(9786200) << false;
        QTest::newRow("placeholder statement record")
            << u"stancl-gpc-parser_sample.gpc"_s << 5 << u"Objednávka č. 1234"_s << qint64(61500)
            << qint64(0) << qint64(111111111111) << qint64(11111111111) << qint64(11111111111)
            << qint64(11111111111111) << false;
    }

    void realStatements()
    {
        QFETCH(QString, file);
        QFETCH(int, items);
        QFETCH(QString, firstText);
        QFETCH(qint64, itemDebits);
        QFETCH(qint64, itemCredits);
        QFETCH(qint64, opening);
        QFETCH(qint64, closing);
        QFETCH(qint64, debits);
        QFETCH(qint64, credits);
        QFETCH(bool, reconciled);
        const QByteArray bytes = RealSample(file);
        QVERIFY(!bytes.isEmpty());
        const TParsedStatement parsed = TStatementParser::ParseStatement(bytes, kToday);
        QVERIFY2(parsed.Ok(), qPrintable(parsed.error));
        // Every sample is in the bank 2 format, whose id is kBankaCsobAbo.
        QCOMPARE(parsed.bankaId, int(kBankaCsobAbo));
        QCOMPARE(parsed.ItemCount(), items);
        QCOMPARE(parsed.records.size(), 1);
        const TStatementRecord &record = parsed.records.first();
        QVERIFY(record.totals);
        QCOMPARE(record.itemDebits, itemDebits);
        QCOMPARE(record.itemCredits, itemCredits);
        QCOMPARE(record.opening, opening);
        QCOMPARE(record.closing, closing);
        QCOMPARE(record.debits, debits);
        QCOMPARE(record.credits, credits);
        // The reconciliation is recomputed here from the record's fields rather than read from the
        // parser.
        QCOMPARE(record.itemDebits == record.debits && record.itemCredits == record.credits
                     && record.opening - record.debits + record.credits == record.closing,
                 reconciled);
        // Every row has at least one item, so the iterator found here can be dereferenced.
        const auto first = std::find_if(parsed.lines.begin(), parsed.lines.end(),
                                        [](const TStatementLine &line) { return line.item; });
        QCOMPARE(first->text.trimmed(), firstText);
    }

    // The same statement in UTF-8 reads as in CP1250: every field at the same characters, the
    // Czech letters whole.
    void utf8Statement()
    {
        const TParsedStatement cp1250 = TStatementParser::ParseStatement(
            RealSample(u"pybankreader_csob_report.cp1250.gpc"_s), kToday);
        const TParsedStatement utf8 = TStatementParser::ParseStatement(
            RealSample(u"pybankreader_csob_report.utf8.gpc"_s), kToday);
        QVERIFY2(cp1250.Ok(), qPrintable(cp1250.error));
        QVERIFY2(utf8.Ok(), qPrintable(utf8.error));
        // Both encodings must give 21 lines with equal fields. Equal raw text shows that the UTF-8
        // bytes were decoded rather than read as CP1250.
        QCOMPARE(utf8.lines.size(), 21);
        QCOMPARE(utf8.lines.size(), cp1250.lines.size());
        for (qsizetype i = 0; i < utf8.lines.size(); ++i) {
            const TStatementLine &a = cp1250.lines.at(i);
            const TStatementLine &b = utf8.lines.at(i);
            QCOMPARE(b.raw, a.raw);
            QCOMPARE(b.item, a.item);
            QCOMPARE(b.datum, a.datum);
            QCOMPARE(b.amountText, a.amountText);
            QCOMPARE(b.ucet, a.ucet);
            QCOMPARE(b.variabilniSymbol, a.variabilniSymbol);
            QCOMPARE(b.text, a.text);
        }
        // Read from UTF-8, the 20-character text field still ends with its Czech letters intact.
        QCOMPARE(utf8.lines.at(17).text, u"Za vedení účtu, výpi"_s);
        QCOMPARE(utf8.lines.at(17).datum, QDate(2014, 9, 27));
    }

    void refusal()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        const TParsedStatement parsed = TStatementParser::ParseStatement(bytes, kToday);
        QCOMPARE(parsed.error, message);
    }

    // Each line carries the statement record before it; the header the first one's.
    void twoStatements_data()
    {
        QTest::addColumn<int>("bankaId");
        QTest::newRow("KB") << 1;
        QTest::newRow("ABO") << 2;
    }

    void twoStatements()
    {
        QFETCH(int, bankaId);
        TStatementWriter writer(bankaId);
        writer.AddHeader();
        writer.AddStatement(QDate(2026, 3, 2));
        writer.AddItem(writer.Credit(1));
        writer.AddStatement(QDate(2026, 3, 3));
        writer.AddItem(writer.Credit(2));
        writer.AddTrailer();
        const TParsedStatement parsed = TStatementParser::ParseStatement(writer.Bytes(), kToday);
        QVERIFY2(parsed.Ok(), qPrintable(parsed.error));
        // StatementDates lists each statement record's date in file order.
        QCOMPARE(parsed.StatementDates(), (QList<QDate>{QDate(2026, 3, 2), QDate(2026, 3, 3)}));
        QList<QDate> dates;
        for (const TStatementLine &line : parsed.lines)
            dates.append(line.vypisDatum);
        QList<QDate> expected{QDate(2026, 3, 2), QDate(2026, 3, 2), QDate(2026, 3, 3),
                              QDate(2026, 3, 3)};
        // Bank 1 also has a header, dated by the first record after it, and a trailer, dated by
        // the last record before it.
        if (bankaId == 1)
            expected = QList<QDate>{QDate(2026, 3, 2)} + expected + QList<QDate>{QDate(2026, 3, 3)};
        QCOMPARE(dates, expected);
        // Items of 1 and 2 crowns sum to 300 hellers.
        QCOMPARE(parsed.ItemHellers(), 300);
    }

    void yearWindow_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QDate>("expected");
        QTest::newRow("76 is 1976") << u"010176"_s << QDate(1976, 1, 1);
        QTest::newRow("99 is 1999") << u"311299"_s << QDate(1999, 12, 31);
        QTest::newRow("00 is 2000") << u"290200"_s << QDate(2000, 2, 29);
        QTest::newRow("75 is 2075") << u"311275"_s << QDate(2075, 12, 31);
    }

    void yearWindow()
    {
        QFETCH(QString, date);
        QFETCH(QDate, expected);
        TStatementWriter writer = File(2, {});
        // The 6 characters at 108 of the record are its DDMMYY date. Years 76 to 99 fall in the
        // 1900s and 00 to 75 in the 2000s, so 290200 is 29 February 2000, a leap day.
        writer.Lines()[0].replace(108, 6, date);
        const TParsedStatement parsed = TStatementParser::ParseStatement(writer.Bytes(), kToday);
        QVERIFY2(parsed.Ok(), qPrintable(parsed.error));
        QCOMPARE(parsed.lines.at(0).vypisDatum, expected);
    }
};

QTEST_GUILESS_MAIN(TstStatementParser)
#include "tst_statementparser.moc"
