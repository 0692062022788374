/*
 * Checks the Czech payment chain from account to printed code. TCzechAccount turns a domestic
 * account and a bank code into an IBAN and validates one. TPaymentQr::Spayd builds the payment
 * text from an IBAN, an amount in hellers, a symbol and a message. TQrCode and the report engine
 * then draw that text. The two read-back tests decode the drawn image with the external zbarimg
 * tool and are skipped where it is not on the path.
 */
#include "base/TQrCode.h"
#include "base/TCzechAccount.h"
#include "base/TPaymentQr.h"
#include "reports/PrintOrPreview.h"
#include "reports/TPagePainter.h"
#include "reports/TReportEngine.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

// The payment QR code a parent's bank app reads: the account's international form, the SPAYD
// text, and the code itself read back by an independent reader (zbarimg).
class TstPaymentQr : public QObject
{
    Q_OBJECT

private slots:
    // An empty expected value marks input Iban must refuse. The other rows show the padding: a
    // prefix of six digits and an account of ten follow the four-digit bank code, so 19-2000145399
    // at 0800 gives 0800 000019 2000145399 behind CZ65.
    void iban_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("bank");
        QTest::addColumn<QString>("expected");
        // Expected values computed apart (ISO 7064 mod 97-10 over the whole number); the first two
        // are the examples of the IBAN registry.
        QTest::newRow("prefix") << u"19-2000145399"_s << u"0800"_s
                                << u"CZ6508000000192000145399"_s;
        QTest::newRow("no prefix") << u"1011038930"_s << u"5500"_s
                                   << u"CZ9455000000001011038930"_s;
        // Twelve digits and no dash: the first two are read as the prefix, so 35 and 1234567899
        // give 000035 1234567899.
        QTest::newRow("prefix joined") << u"351234567899"_s << u"0300"_s
                                       << u"CZ0603000000351234567899"_s;
        // A lone 19 is the account with an empty prefix, padded to sixteen digits ending in 19.
        QTest::newRow("short") << u"19"_s << u"2010"_s << u"CZ4720100000000000000019"_s;
        // Surrounding spaces are trimmed before the digits are checked.
        QTest::newRow("spaces") << u" 123457 "_s << u"0710"_s << u"CZ4907100000000000123457"_s;
        // These rows fail in turn the account's own check, the prefix, the digits-only rule and
        // the four-digit bank code; an empty account is refused as well.
        QTest::newRow("bad check") << u"2345678902"_s << u"0100"_s << QString();
        QTest::newRow("bad prefix") << u"670100-2213542366"_s << u"6210"_s << QString();
        QTest::newRow("letters") << u"12A45"_s << u"0100"_s << QString();
        QTest::newRow("bank code") << u"19-2000145399"_s << u"080"_s << QString();
        QTest::newRow("empty") << QString() << u"0800"_s << QString();
    }
    void iban()
    {
        QFETCH(QString, account);
        QFETCH(QString, bank);
        QFETCH(QString, expected);
        // Whatever Iban returns must also pass IbanValid, which keeps the two functions
        // consistent.
        const QString iban = TCzechAccount::Iban(account, bank);
        QCOMPARE(iban, expected);
        if (!iban.isEmpty())
            QVERIFY(TCzechAccount::IbanValid(iban));
    }

    void ibanCheckDigits()
    {
        // Spaces between groups are accepted. One changed check digit or one changed account digit
        // breaks the mod 97 check, and a dash in a short text is rejected.
        QVERIFY(TCzechAccount::IbanValid(u"CZ65 0800 0000 1920 0014 5399"_s));
        QVERIFY(!TCzechAccount::IbanValid(u"CZ66 0800 0000 1920 0014 5399"_s));
        QVERIFY(!TCzechAccount::IbanValid(u"CZ65 0800 0000 1920 0014 5398"_s));
        QVERIFY(!TCzechAccount::IbanValid(u"CZ65-0800"_s));
    }

    void spayd_data()
    {
        QTest::addColumn<qint64>("hellers");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("expected");
        // Every expected text starts with the same header and account; the rows vary only the
        // amount, the symbol and the message.
        const QString acc = u"SPD*1.0*ACC:CZ6508000000192000145399"_s;
        // 48000 hellers print as 480.00 with a dot, the symbol goes to X-VS, and diacritics are
        // dropped from MSG.
        QTest::newRow("whole") << qint64(48000) << u"1234"_s << u"Obědy Jana Nováková"_s
                               << acc + u"*AM:480.00*CC:CZK*X-VS:1234*MSG:Obedy Jana Novakova"_s;
        // 5 hellers give 0.05; an empty message leaves MSG out.
        QTest::newRow("hellers") << qint64(5) << u"9"_s << QString()
                                 << acc + u"*AM:0.05*CC:CZK*X-VS:9"_s;
        // A zero amount leaves AM out altogether, while CC stays.
        QTest::newRow("no amount") << qint64(0) << u"1234"_s << QString()
                                   << acc + u"*CC:CZK*X-VS:1234"_s;
        // A star would split a field, so it becomes a space; an empty symbol leaves X-VS out.
        QTest::newRow("star in message") << qint64(100) << QString() << u"a*b"_s
                                         << acc + u"*AM:1.00*CC:CZK*MSG:a b"_s;
        // A symbol that is not all digits, or that is longer than ten digits, is dropped rather
        // than refusing the whole text.
        QTest::newRow("symbol not digits") << qint64(100) << u"12a"_s << QString()
                                           << acc + u"*AM:1.00*CC:CZK"_s;
        QTest::newRow("symbol too long") << qint64(100) << u"12345678901"_s << QString()
                                         << acc + u"*AM:1.00*CC:CZK"_s;
        // A 70-character message is cut to its first 60 characters.
        QTest::newRow("long message") << qint64(100) << QString() << QString(70, u'x')
                                      << acc + u"*AM:1.00*CC:CZK*MSG:"_s + QString(60, u'x');
    }
    void spayd()
    {
        QFETCH(qint64, hellers);
        QFETCH(QString, symbol);
        QFETCH(QString, message);
        QFETCH(QString, expected);
        QCOMPARE(TPaymentQr::Spayd({u"CZ6508000000192000145399"_s, hellers, symbol, message}),
                 expected);
    }

    void spaydNeedsValidIban()
    {
        // A changed check digit or an empty IBAN gives an empty text, not a code that pays a wrong
        // account.
        QVERIFY(TPaymentQr::Spayd({u"CZ6608000000192000145399"_s, 100, {}, {}}).isEmpty());
        QVERIFY(TPaymentQr::Spayd({QString(), 100, {}, {}}).isEmpty());
    }

    // What a bank app would read: the image decoded by zbarimg gives the text back whole,
    // diacritics included.
    void codeReadsBack()
    {
        const QString zbar = QStandardPaths::findExecutable(u"zbarimg"_s);
        if (zbar.isEmpty())
            QSKIP("zbarimg (zbar-tools) is not installed");
        // An amount of 123456 hellers with a message holding diacritics and an en dash; whatever
        // Spayd keeps of it must survive encoding into the image unchanged.
        const QString text = TPaymentQr::Spayd(
            {TCzechAccount::Iban(u"19-2000145399"_s, u"0800"_s), 123456, u"20260042"_s,
             u"Stravné prosinec – Šťastná"_s});
        QVERIFY(!text.isEmpty());
        QTemporaryDir dir;
        const QString file = dir.filePath(u"qr.png"_s);
        // Image gets the text and a size factor of 4. The file lives in the temporary directory,
        // which is removed when dir leaves scope.
        QVERIFY(TQrCode::Image(text, 4).save(file));
        QProcess process;
        process.start(zbar, {u"--raw"_s, u"-q"_s, file});
        // Waits up to 30 seconds; exit code 0 means zbarimg found a code in the image.
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitCode(), 0);
        // With --raw zbarimg prints only the decoded text; trimming removes the trailing newline.
        QCOMPARE(QString::fromUtf8(process.readAllStandardOutput()).trimmed(), text);
    }

    // Paper: the report engine's QR item (an access sheet's payment code) painted on a page
    // reads back the same.
    void codeOnPaperReadsBack()
    {
        const QString zbar = QStandardPaths::findExecutable(u"zbarimg"_s);
        if (zbar.isEmpty())
            QSKIP("zbarimg (zbar-tools) is not installed");
        const QString text = TPaymentQr::Spayd(
            {TCzechAccount::Iban(u"1011038930"_s, u"5500"_s), 50000, u"42"_s, u"Stravné"_s});
        // A one-column data set bound as radky supplies two lines, and LinesReport carries the
        // payment text for its QR item.
        TReportDataSet lines{{u"text"_s}, {{u"Jméno: novak42"_s}, {u"Heslo: tajne"_s}}};
        const TBuiltReport report
            = TReportEngine::Build(LinesReport(u"Přístupové údaje"_s, text), {{u"radky"_s, lines}}, {});
        // The built model must show the payment text between bars, so it reached the report before
        // any painting.
        QVERIFY(report.ModelText().contains(u"|"_s + text + u"|"_s));
        QTemporaryDir dir;
        const QString file = dir.filePath(u"page.png"_s);
        // Paints the first page, index 0, with 150 as the resolution argument.
        QVERIFY(TPagePainter::PageImage(report, 0, 150).save(file));
        QProcess process;
        process.start(zbar, {u"--raw"_s, u"-q"_s, file});
        QVERIFY(process.waitForFinished(30000));
        // Only the decoded text is compared here, not the exit code.
        QCOMPARE(QString::fromUtf8(process.readAllStandardOutput()).trimmed(), text);
    }

    void svgIsSmallAndLabelled()
    {
        // Size argument 200 and a title; the title must appear as the SVG's title element.
        const QString svg = TQrCode::Svg(
            u"SPD*1.0*ACC:CZ6508000000192000145399*AM:480.00*CC:CZK*X-VS:1234"_s, 200,
            u"QR Platba"_s);
        QVERIFY(svg.startsWith(u"<svg "_s));
        QVERIFY(svg.contains(u"<title>QR Platba</title>"_s));
        // The SVG must stay under 8000 characters; on failure the actual size is printed.
        QVERIFY2(svg.size() < 8000, qPrintable(QString::number(svg.size())));
        // 5000 characters exceed what any QR code can hold in byte mode, so Svg returns an empty
        // string.
        QVERIFY(TQrCode::Svg(QString(5000, u'x'), 200).isEmpty());
    }
};

QTEST_MAIN(TstPaymentQr)
#include "tst_paymentqr.moc"
