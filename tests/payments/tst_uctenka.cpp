/*
 * Tests receipts against a test database that initTestCase seeds once, while init rebuilds the
 * payments table and resets the context flags before each test. Context hands TUctenka and
 * TTiskDokladu lambdas that read the member flags and template, so a test sets m_central,
 * m_diacritics, m_printer or m_template before it builds them. Read yields the receipt row and
 * data sets. From these the tests derive built-in and template printer lines and reports compared
 * with golden text. They also get previews, which timer callbacks inspect and close. Dialogs are
 * answered by TDialogScript expectations set before the call that raises them.
 */
#include "data/SqlRoutines.h"
#include "data/TADOQueryX.h"
#include "data/TDbConnection.h"
#include "data/TLogger.h"
#include "data/TSQLFuncions.h"
#include "payments/TFormTiskOdvodu.h"
#include "payments/TTiskDokladu.h"
#include "payments/TUctenka.h"
#include "reports/ReceiptPrinters.h"
#include "reports/TPreviewForm.h"
#include "reports/TReportBuilder.h"
#include "reports/TReportEngine.h"
#include "reports/forms/OdvodZPokladny.h"
#include "reports/forms/PokladniDoklad.h"

#include "../reports/GoldenText.h"
#include "TDialogScript.h"
#include "TProgramDatabase.h"

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

// Receipts on a real database: the print count, the receipt row, the built-in lines and the
// operator's template, the receipt printer, and the two documents pinned as page text.
class TstUctenka : public QObject
{
    Q_OBJECT

private:
    // Returns the query's first value as text, so counts and sums are compared as strings such as
    // "2".
    static QString Text(const QString &sql) { return TSQLFuncions().FirstText(sql); }

    TPaymentContext Context()
    {
        // The lambdas capture this, so they return the member values current when TUctenka calls
        // them, not copies taken here.
        TPaymentContext context;
        context.mainSetFile = m_mainSet;
        // Cash desk 1 is the seeded bufpokladny row and the Pokladna_id of both payments.
        context.pokladnaId = [] { return 1; };
        // User 9 matches the logger's user id source set in initTestCase.
        context.userId = [] { return 9; };
        context.userName = [] { return u"pokladni"_s; };
        context.centralUcet = [this] { return m_central; };
        context.paragonPodporaDiak = [this] { return m_diacritics; };
        context.uctenkaText = [this] { return m_template; };
        context.paragonTiskEnabled = [this] { return m_printer; };
        // With m_printer on, this -1 is the no-such-printer case that
        // missingReceiptPrinterPreviews expects.
        context.paragonTisk = [] { return -1; };
        context.logger = &m_logger;
        return context;
    }

    // A fixed print time and version text keep the built pages the same on every run, so the
    // golden files compare equal.
    static TReportTexts FixedTexts()
    {
        TReportTexts texts;
        texts.printed = QDateTime(QDate(2024, 3, 20), QTime(10, 30));
        texts.version = u"Obrisk"_s;
        return texts;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_db.OpenWithTables(), qPrintable(m_db.ErrorText()));
        // The main set file goes into every context and into the report builder.
        m_mainSet = m_db.MainSetFile();
        QVERIFY(m_logDir.isValid());
        m_logger.SetUserIdSource([] { return 9; });
        // A result below zero fails the setup. The surname holds an unmatched bracket and the
        // payment kind a semicolon, which the template tests use. The orders of 4.3 (1 piece) and
        // 5.3 (2 pieces) give the 1 and 2 in the schedule line.
        QVERIFY(ExecMulti(QStringList{
                    u"INSERT INTO bufpokladny (id, nazev) VALUES (1, 'Hlavní pokladna')"_s,
                    u"INSERT INTO tzpusobplatby (ZpusobPlatby_Id, ZpusobPlatbyTxt, "
                    "ZpusobPlabtyHotovost) VALUES (1, 'Hotovost', 1)"_s,
                    u"INSERT INTO tdruhplatby (DruhPlatby_Id, DruhPlatbyTxt, DruhPlatbyTyp) VALUES "
                    "(1, 'Stravné; obědy', 1), (4, 'Odvody, příjmy', 4)"_s,
                    u"INSERT INTO dodavatel (nazev, ulice, obec, psc, ico, dico, provozovna) VALUES "
                    "('Školní jídelna Lipník', 'Školní 12', 'Lipník', '75131', '12345678', "
                    "'CZ12345678', 1)"_s,
                    u"INSERT INTO ttridy (Trida_Id, TridaTxt) VALUES (3, '4.B'), (4, '5.B')"_s,
                    u"INSERT INTO tcipy (Cip_Id, CipKod, CipPoradCislo) VALUES (44, 'A1B2C3', '0007')"_s,
                    u"INSERT INTO tstravnicistat (Stravnik_Id, StravnikJmeno, StravnikPrijmeni) "
                    "VALUES (5, 'Jana', 'Nováková (roz. Malá')"_s,
                    // The class changes on 1.3.2024: the old period ends that day, the new starts.
                    u"INSERT INTO tstravnici (Stravnik_Id, PlatnostOd, PlatnostDo, Trida_Id, "
                    "Cip_Id, StravnikVarSymbol, StravnikCisloUctu, StravnikKodBanky) VALUES "
                    "(5, '2023-09-01', '2024-03-01', 3, 44, '815', '123456789', '0100'), "
                    "(5, '2024-03-01', NULL, 4, 44, '815', '123456789', '0100')"_s,
                    u"INSERT INTO tchody (Chod_Id, ChodTxt, ZkratkaChodu, PoradiChodu) VALUES "
                    "(1, 'Oběd', 'OB', 1)"_s,
                    u"INSERT INTO tobjednavky (Stravnik_Id, Datum, Chod_Id, Vydejna_Id, Kusu) VALUES "
                    "(5, '2024-03-04', 1, 1, 1), (5, '2024-03-05', 1, 1, 2)"_s})
                >= 0);
    }

    // Clears the program set on TDbConnection before the test object and its database are
    // destroyed.
    void cleanupTestCase() { TDbConnection::SetProgram(nullptr); }

    void init()
    {
        // The payments are rebuilt for every test, so print counts and deletions do not carry
        // over. Payment 21 belongs to pupil 5, has "P;7" as its document number and an order
        // period of 1.3 to 31.3. Payment 22 has no pupil, kind 4, an amount of -500 and no period
        // dates.
        QVERIFY(ExecMulti(QStringList{
                    u"DELETE FROM tplatby"_s,
                    u"INSERT INTO tplatby (Platba_Id, Stravnik_Id, DatumPlatby, CasPlatby, Castka, "
                    "ZpusobPlatby_Id, DruhPlatby_Id, Pokladna_id, CisloDokladu, StavKonta, "
                    "DatumObjOd, DatumObjDo) VALUES "
                    "(21, 5, '2024-03-01', '10:15:00', 1234.5, 1, 1, 1, 'P;7', -100, "
                    "'2024-03-01', '2024-03-31'), "
                    "(22, 0, '2024-03-15', '11:00:00', -500, 1, 4, 1, '', NULL, NULL, NULL)"_s})
                >= 0);
        // These match the field initializers, so every test starts from the same context.
        m_central = false;
        m_diacritics = true;
        m_printer = false;
        m_template.clear();
    }

    // Every print counts before anything is printed; from the second print on the template's
    // %KOPIE says so.
    void printCountAndCopy()
    {
        // The template is used with m_central on, as in failingTemplatePrintsNothing.
        m_central = true;
        m_template = u"%KOPIE"_s;
        TUctenka uctenka(Context());
        QStringList copies;
        // The first pass raises PRN to 1 and %KOPIE expands to nothing. The second raises it to 2
        // and expands to "Kopie dokladu".
        for (int print = 0; print < 2; ++print) {
            // The count is raised before Read, so the row that is read already carries the new
            // count.
            QVERIFY(TUctenka::RaisePrintCount(21));
            const auto receipt = uctenka.Read(21);
            QVERIFY(receipt);
            copies << uctenka.PrinterLines(*receipt->row)->join(u'|');
        }
        QCOMPARE(Text(u"SELECT PRN FROM tplatby WHERE Platba_Id = 21"_s), u"2"_s);
        QCOMPARE(copies, (QStringList{QString(), u"Kopie dokladu"_s}));
    }

    // A payment another seat deleted prints nothing and counts nothing.
    void deletedPayment()
    {
        TDialogScript script;
        // The expectation is set before the call and answers the dialog with Ok.
        script.Expect(u"Platba 99 již neexistuje."_s, u"Ok"_s);
        TTiskDokladu documents(Context());
        QVERIFY(!documents.PrintReceipt(99));
        QVERIFY(script.Done());
        // The sum over both payments stays 0, so neither count was raised.
        QCOMPARE(Text(u"SELECT SUM(PRN) FROM tplatby"_s), u"0"_s);
    }

    // The period covering the payment date gives the class, also on the day the class changes:
    // one row, never one per period.
    void oneRowPerPayment()
    {
        // Both periods of pupil 5 include 1.3.2024, one ending and one starting that day. Class
        // 5.B comes from the period that starts on that day.
        const auto receipt = TUctenka(Context()).Read(21);
        QVERIFY(receipt);
        QCOMPARE(receipt->row->Rows().size(), 1);
        QCOMPARE(receipt->row->AsString(u"TridaTxt"_s), u"5.B"_s);
        // Ucet joins the account number and the bank code with '/'.
        QCOMPARE(receipt->row->AsString(u"Ucet"_s), u"123456789/0100"_s);
        QCOMPARE(receipt->row->AsString(u"StravnikVarSymbol"_s), u"815"_s);
        const TReportDataSet schedule = receipt->dataSets.value(u"RozpisObj"_s);
        QCOMPARE(schedule.rows.size(), 1);
        // After the course abbreviation and month come 31 day counts. Days 1 to 3 are 0, day 4 is
        // 1 and day 5 is 2, from the seeded orders, and the 26 zeros cover days 6 to 31.
        QCOMPARE(schedule.rows.at(0).at(0).toString(),
                 u"OB - 3.2024 - 0|0|0|1|2|"_s + QStringList(26, u"0"_s).join(u'|'));
        QCOMPARE(receipt->dataSets.value(u"RozpisObjOd"_s).rows.at(0).at(0).toString(),
                 u"1.3.2024 - 31.3.2024"_s);
        // Without both dates the schedule band is not there.
        const auto handOver = TUctenka(Context()).Read(22);
        QVERIFY(handOver);
        QVERIFY(handOver->dataSets.value(u"RozpisObjOd"_s).rows.isEmpty());
    }

    void builtInLines()
    {
        const auto receipt = TUctenka(Context()).Read(21);
        QVERIFY(receipt);
        // The supplier block comes before a 42-dash rule. The name is the surname followed by the
        // first name, and the amount has a decimal comma, two places and the currency.
        QCOMPARE(TUctenka::BuiltInLines(*receipt->row),
                 (QStringList{u"Doklad ID : 21"_s, u"Datum : 1.3.2024"_s, u"Provozovna :"_s,
                              u"Školní jídelna Lipník"_s, u"Školní 12"_s, u"Lipník"_s, u"75131"_s,
                              u"IČO : 12345678"_s, u"DIČ : CZ12345678"_s, QString(42, u'-'),
                              u"Strávník : Nováková (roz. Malá Jana"_s,
                              u"Druh platby : Stravné; obědy"_s, QString(),
                              u"Částka : 1234,50 Kč"_s, QString(), QString(), u"."_s}));
        m_diacritics = false;
        const QStringList plain = *TUctenka(Context()).PrinterLines(*receipt->row);
        QCOMPARE(plain.at(3), u"Skolni jidelna Lipnik"_s);
        QCOMPARE(plain.at(13), u"Castka : 1234,50 Kc"_s);
    }

    // Values are literal text in the template: a bracket in a surname or ";" in a kind opens no
    // macro and splits no arguments, while macros over fields still work.
    void templateExpansion_data()
    {
        QTest::addColumn<QString>("templateText");
        QTest::addColumn<QStringList>("lines");
        // #field# inserts a field value and $E breaks the line. %SPR gives the surname alone and
        // %DPL the payment kind.
        QTest::newRow("fields and line breaks")
            << u"#PlatbaID##$E#%SPR#$E#%DPL"_s
            << QStringList{u"21"_s, u"Nováková (roz. Malá"_s, u"Stravné; obědy"_s};
        // PriJmeno holds the surname and the first name. $U upper-cases the whole value, bracket
        // included.
        QTest::newRow("macro over a field with a bracket")
            << u"$U(#PriJmeno#)"_s << QStringList{u"NOVÁKOVÁ (ROZ. MALÁ JANA"_s};
        // $C takes 9 characters from position 1, which gives "Stravné; " with its trailing space.
        // The document number keeps its semicolon after the literal '|'.
        QTest::newRow("cut a field with ;")
            << u"$C(#DruhPlatbyTxt#;1;9)|#CisloDokladu#"_s << QStringList{u"Stravné; |P;7"_s};
        // "1234,5" has 6 characters, so 6 dots on the left bring it to 12.
        QTest::newRow("padding")
            << u"$D(#Castka#;.;12;L)"_s << QStringList{u"......1234,5"_s};
        // The placeholder's expansion leaves the following $L(X) to run and give "x".
        QTest::newRow("dollar in the surname placeholder")
            << u"%SPR $L(X)"_s << QStringList{u"Nováková (roz. Malá x"_s};
    }

    void templateExpansion()
    {
        QFETCH(QString, templateText);
        QFETCH(QStringList, lines);
        const auto receipt = TUctenka(Context()).Read(21);
        QVERIFY(receipt);
        QString error;
        // On failure the error text is filled and printed by QVERIFY2.
        const auto got = TUctenka(Context()).TemplateLines(templateText, *receipt->row, &error);
        QVERIFY2(got, qPrintable(error));
        QCOMPARE(*got, lines);
    }

    void failingTemplatePrintsNothing()
    {
        m_central = true;
        // $C with one argument instead of three fails expansion.
        m_template = u"$C(abc)"_s;
        const auto receipt = TUctenka(Context()).Read(21);
        QVERIFY(receipt);
        TDialogScript script;
        script.Expect(u"Účtenku nelze vytisknout: "_s, u"Ok"_s);
        // Nothing comes back after the dialog, so no line reaches a printer.
        QVERIFY(!TUctenka(Context()).PrinterLines(*receipt->row));
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
    }

    // The receipt printer's lines on a PDF printer: fixed pitch, so the dashes and the text
    // come out as printed.
    void receiptPrinterPdf()
    {
        const auto receipt = TUctenka(Context()).Read(21);
        QVERIFY(receipt);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(u"doklad.pdf"_s);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        // The page is 80 mm wide.
        printer.setPageSize(QPageSize(QSizeF(80, 200), QPageSize::Millimeter));
        printer.setDocName(u"Doklad"_s);
        QVERIFY(PrintFixedPitchLines(printer, TUctenka::BuiltInLines(*receipt->row)));
        QProcess text;
        // -layout keeps the text in place on its line, and "-" sends it to standard output.
        text.start(u"pdftotext"_s, {u"-layout"_s, pdf, u"-"_s});
        QVERIFY(text.waitForFinished(30000));
        const QString out = QString::fromUtf8(text.readAllStandardOutput());
        QVERIFY2(out.contains(QString(42, u'-')), qPrintable(out));
        QVERIFY2(out.contains(u"Částka : 1234,50 Kč"_s), qPrintable(out));
        // The receipt id must come before the supplier block.
        QVERIFY(out.indexOf(u"Doklad ID : 21"_s) < out.indexOf(u"Provozovna :"_s));
    }

    void sortedPrinters()
    {
        const QList<QPrinterInfo> printers = SortedPrinters();
        // Names must be in non-decreasing order, ignoring case. With no printers installed, the
        // loop does not run.
        for (qsizetype i = 1; i < printers.size(); ++i)
            QVERIFY(printers.at(i - 1).printerName().compare(printers.at(i).printerName(),
                                                              Qt::CaseInsensitive)
                    <= 0);
        // Both an index below 0 and one equal to the size lie outside the list and give nothing.
        QVERIFY(!PrinterAt(-1));
        QVERIFY(!PrinterAt(int(printers.size())));
    }

    void receiptReportPinned()
    {
        const auto receipt = TUctenka(Context()).Read(21);
        QVERIFY(receipt);
        const TBuiltReport built = TReportEngine::Build(PokladniDoklad(), receipt->dataSets, FixedTexts());
        // CompareGolden returns an empty string on a match and the difference otherwise.
        const QString difference = CompareGolden(u"pokladnidoklad.txt"_s, built.ModelText());
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    void handOverReportPinned()
    {
        const qint64 row = 22;
        const QDate from(2024, 3, 1);
        const QDate to(2024, 3, 15);
        // The Odvod2 arguments give each label with the period dates and the payment id 22 it is
        // formatted with.
        const TFmtArgs lines
            = {u"Počáteční stav :"_s, from, row, u"Příjem za odbobí :"_s, from, to, row,
               u"Výdej za období :"_s, from, to, row, u"Zůstatek před odvodem :"_s, row,
               u"Odvod z pokladny :"_s, row, u"Stav pokladny po odvodu :"_s, row};
        TReportTexts texts = FixedTexts();
        texts.dateFrom = u"1.3.2024"_s;
        texts.dateTo = u"15.3.2024"_s;
        TReportBuilder builder({m_mainSet, {}, nullptr});
        const auto built = builder.Build(OdvodZPokladny(),
                                         {{u"Odvod1"_s, u"Odvod1"_s, {row}},
                                          {u"Odvod2"_s, u"Odvod2"_s, lines}},
                                         texts);
        // Nothing is built on failure.
        QVERIFY(built);
        const QString difference = CompareGolden(u"odvodzpokladny.txt"_s, built->ModelText());
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    // The receipt report opens in the preview; its screenshot is kept under the build folder.
    void receiptPreview()
    {
        TTiskDokladu documents(Context());
        bool shown = false;
        // The zero-delay shot runs inside the modal loop that PrintReceipt opens. If no preview is
        // active, shown stays false and the test fails below.
        QTimer::singleShot(0, this, [&] {
            auto *preview = qobject_cast<TPreviewForm *>(QApplication::activeModalWidget());
            if (!preview)
                return;
            shown = true;
            preview->resize(900, 1000);
            QDir().mkpath(u"screenshots"_s);
            preview->grab().save(u"screenshots/pokladni_doklad.png"_s);
            // Rejecting ends the modal loop so that PrintReceipt returns, and it returns false.
            preview->reject();
        });
        QVERIFY(!documents.PrintReceipt(21));
        QVERIFY(shown);
        // The print counts even though the preview was closed without printing.
        QCOMPARE(Text(u"SELECT PRN FROM tplatby WHERE Platba_Id = 21"_s), u"1"_s);
    }

    // With the receipt printer on and no such printer the lines open in the preview, never on
    // the default printer; the printed text goes to the log.
    void missingReceiptPrinterPreviews()
    {
        m_printer = true;
        TTiskDokladu documents(Context());
        QStringList previewed;
        QTimer::singleShot(0, this, [&] {
            auto *preview = qobject_cast<TPreviewForm *>(QApplication::activeModalWidget());
            if (!preview)
                return;
            // The text items of the first page are collected.
            for (const TPageItem &item : preview->Report().pages.value(0).items)
                previewed << item.text;
            preview->reject();
        });
        QVERIFY(!documents.PrintReceipt(21));
        QVERIFY(previewed.contains(u"Doklad ID : 21"_s));
    }

    // The hand-over document: the period dialog with its defaults, then the report in the
    // preview with the period in its header; a row deleted meanwhile prints nothing.
    void transferDocument()
    {
        TTiskDokladu documents(Context());
        QStringList previewed;
        QDate from;
        QDate to;
        // The timer polls every 20 ms because two modal dialogs come one after the other. A single
        // shot would meet only the first of them.
        auto *poll = new QTimer(this);
        poll->setInterval(20);
        connect(poll, &QTimer::timeout, this, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            // Reads the period dialog's default dates before confirming it.
            if (auto *period = qobject_cast<TFormTiskOdvodu *>(modal)) {
                from = period->FromField()->date();
                to = period->ToField()->date();
                period->Confirm();
            } else if (auto *preview = qobject_cast<TPreviewForm *>(modal)) {
                for (const TPageItem &item : preview->Report().pages.value(0).items)
                    previewed << item.text;
                preview->resize(900, 1000);
                QDir().mkpath(u"screenshots"_s);
                preview->grab().save(u"screenshots/odvod_z_pokladny.png"_s);
                preview->reject();
            }
        });
        poll->start();
        QVERIFY(!documents.PrintTransferDocument(22));
        poll->stop();
        QCOMPARE(from, QDate(2024, 3, 1));
        QCOMPARE(to, QDate(2024, 3, 15));
        // 734,50 Kč is 1234,50 from payment 21 plus -500 from payment 22.
        for (const QString &text : {u"Odvod z pokladny"_s, u"1.3.2024"_s, u"15.3.2024"_s,
                                    u"Rozpis pohybů"_s, u"Stav pokladny po odvodu :"_s,
                                    u"734,50 Kč"_s})
            QVERIFY2(previewed.contains(text), qPrintable(text));

        // Exactly one row must be deleted.
        QVERIFY(ExecSQL(u"DELETE FROM tplatby WHERE Platba_Id = 22"_s) == 1);
        TDialogScript script;
        script.Expect(u"Platba 22 již neexistuje."_s, u"Ok"_s);
        // The poll is already stopped, so the missing row has to be found before the period
        // dialog, or the call would wait on that dialog.
        QVERIFY(!documents.PrintTransferDocument(22));
        QVERIFY(script.Done());
        delete poll;
    }

private:
    // Each test case gets its own database, named "uctenka".
    TProgramDatabase m_db{u"uctenka"_s};
    QString m_mainSet;
    QTemporaryDir m_logDir;
    TLogger m_logger;
    bool m_central = false;
    bool m_diacritics = true;
    bool m_printer = false;
    QString m_template;
};

// A full QApplication is created because the tests open modal widgets.
QTEST_MAIN(TstUctenka)
#include "tst_uctenka.moc"
