#include "../reports/GoldenText.h"
#include "InvoiceFixture.h"
#include "TProgramDatabase.h"
#include "base/TProgram.h"
#include "data/SqlRoutines.h"
#include "data/TDbConnection.h"
#include "data/TSQLFuncions.h"
#include "invoices/InvoiceAmountInWords.h"
#include "invoices/TFakturace.h"
#include "invoices/TTiskFaktury.h"
#include "reports/TPagePainter.h"
#include "reports/TReportBuilder.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace InvoiceFixture;

// The invoice print: what its statements bill, the amount in words and the whole print.
class TstTiskFaktury : public QObject
{
    Q_OBJECT

private:
    static TReportTexts FixedTexts()
    {
        TReportTexts texts;
        texts.printed = QDateTime(QDate(2026, 4, 1), QTime(9, 15));
        texts.version = u"Obrisk"_s;
        return texts;
    }

    int SaveNew(int issuer, int payer, int category)
    {
        TFakturace::TFaktura f;
        f.cislo = u"2026/%1"_s.arg(++m_invoices, 3, 10, QChar(u'0'));
        f.vSymbol = u"2026%1"_s.arg(m_invoices, 3, 10, QChar(u'0'));
        f.cSymbol = u"0308"_s;
        f.vystavitelId = issuer;
        f.platceId = payer;
        f.kategorieId = category;
        f.vystaveni = f.plneni = QDate(2026, 4, 1);
        f.splatnost = QDate(2026, 4, 15);
        f.od = QDate(2026, 3, 1);
        f.do_ = QDate(2026, 3, 31);
        f.zpusobPlatby = u"převodem"_s;
        f.zahlavi = u"Fakturujeme Vám stravné za březen 2026."_s;
        f.zapati = u"Děkujeme za včasnou úhradu."_s;
        const auto result
            = TFakturace(m_db.MainSetFile(), m_dir.filePath(u"LocalSet.dat"_s)).Save(f);
        return result.ok ? result.id : 0;
    }

    // The rows of a print statement, a line each, the named fields joined by "|".
    QString Rows(const QString &key, const TFmtArgs &args, const QStringList &fields)
    {
        TReportBuilder builder({m_db.MainSetFile(), {}, nullptr});
        const auto set = builder.Open({key, key, args});
        if (!set)
            return u"failed"_s;
        QStringList lines;
        for (int row = 0; row < set->rows.size(); ++row) {
            QStringList values;
            for (const QString &field : fields) {
                const QVariant value = set->Value(row, set->FieldIndex(field));
                if (value.isNull())
                    values << u"-"_s;
                else if (value.typeId() == QMetaType::Double)
                    values << QString::number(value.toDouble(), 'f', 2);
                else
                    values << value.toString();
            }
            lines << values.join(u'|');
        }
        return lines.join(u'\n');
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY2(m_db.OpenWithTables(), qPrintable(m_db.ErrorText()));
        QVERIFY(Load());
        // The print brings the split up to date itself; the statements read it as it stands.
        QVERIFY(
            ExecSQL(
                u"UPDATE tobjednavky SET KusuC1 = LEAST(Kusu, 1), KusuC2 = Kusu - LEAST(Kusu, 1) "
                "WHERE Chod_Id = 1"_s)
            > 0);
        QVERIFY(ExecSQL(u"UPDATE tobjednavky SET KusuC2 = Kusu WHERE Chod_Id = 2"_s) > 0);
    }
    void cleanupTestCase() { TDbConnection::SetProgram(nullptr); }

    // The words apart, each numeral agreeing with what it counts, as documents write amounts.
    void words_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("words");
        QTest::newRow("thousands and hundreds")
            << 4800.0 << u"čtyři tisíce osm set korun českých"_s;
        QTest::newRow("one crown") << 1.0 << u"jedna koruna česká"_s;
        QTest::newRow("two crowns") << 2.0 << u"dvě koruny české"_s;
        QTest::newRow("twelve") << 12.0 << u"dvanáct korun českých"_s;
        QTest::newRow("ending in one") << 21.0 << u"dvacet jedna korun českých"_s;
        QTest::newRow("ending in two") << 22.0 << u"dvacet dvě koruny české"_s;
        QTest::newRow("one heller") << 0.01 << u"nula korun českých a jeden haléř"_s;
        QTest::newRow("hellers") << 1.5 << u"jedna koruna česká a padesát haléřů"_s;
        QTest::newRow("two hellers") << 7.02 << u"sedm korun českých a dva haléře"_s;
        QTest::newRow("a thousand") << 1000.0 << u"tisíc korun českých"_s;
        QTest::newRow("thousands agree with their last numeral")
            << 123456.0 << u"sto dvacet tři tisíce čtyři sta padesát šest korun českých"_s;
        QTest::newRow("hundreds of thousands") << 200000.0 << u"dvě stě tisíc korun českých"_s;
        QTest::newRow("thousands ending in one")
            << 321000.5 << u"tři sta dvacet jedna tisíc korun českých a padesát haléřů"_s;
        QTest::newRow("one million") << 1000000.0 << u"jeden milion korun českých"_s;
        QTest::newRow("two millions") << 2000000.0 << u"dva miliony korun českých"_s;
        QTest::newRow("millions and some")
            << 5000102.25 << u"pět milionů sto dvě koruny české a dvacet pět haléřů"_s;
        QTest::newRow("credit note") << -200.0 << u"minus dvě stě korun českých"_s;
        QTest::newRow("hellers round up to a crown") << 9.999 << u"deset korun českých"_s;
    }
    void words()
    {
        QFETCH(double, amount);
        QFETCH(QString, words);
        QCOMPARE(InvoiceAmountInWords(amount), words);
    }

    void statements_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<TFmtArgs>("args");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QString>("rows");
        const QDate from(2026, 3, 1);
        const QDate to(2026, 3, 31);
        const QString kind = TFakturace::ChipDepositKind();
        const QStringList lineFields = {u"chodtxt"_s, u"kategorietxt"_s, u"slozka"_s, u"kusu"_s,
                                        u"cena"_s,    u"sazba"_s,        u"castka"_s};
        const QStringList vatFields = {u"sazba"_s, u"zaklad"_s, u"dph"_s, u"celkem"_s};
        const QStringList attachmentFields
            = {u"stravjm"_s, u"chodtxt"_s, u"kusu"_s, u"platbacelkem"_s, u"fakturacislo"_s};
        QTest::newRow("school lines")
            << u"FakturaUdaje"_s << TFmtArgs{from, to, kSchool, kind} << lineFields
            << u"Oběd|Žáci|2|3|12.35|12|37.05\n"
               "Oběd|Žáci|2|2|14.00|12|28.00\n"
               "Záloha za čip||0|1|-|-|80.00"_s;
        QTest::newRow("school VAT") << u"FakturaDPH"_s << TFmtArgs{from, to, kSchool} << vatFields
                                    << u"12|58.08|6.97|65.05\n-|80.00|0.00|80.00"_s;
        QTest::newRow("employer lines")
            << u"FakturaUdaje"_s << TFmtArgs{from, to, kEmployer, kind} << lineFields
            << u"Oběd|Zaměstnanci|2|3|10.00|12|30.00\n"
               "Oběd|Zaměstnanci|5|4|20.00|12|80.00\n"
               "Oběd|Zaměstnanci|6|4|5.50|-|22.00\n"
               "Oběd|Žáci|6|6|1.00|-|6.00\n"
               "Svačina|Zaměstnanci|4|1|3.00|21|3.00\n"
               "Svačina|Zaměstnanci|5|1|8.00|21|8.00\n"
               "Záloha za čip||0|1|-|-|100.00"_s;
        QTest::newRow("employer VAT")
            << u"FakturaDPH"_s << TFmtArgs{from, to, kEmployer} << vatFields
            << u"12|98.21|11.79|110.00\n21|9.09|1.91|11.00\n"
               "-|128.00|0.00|128.00"_s;
        QTest::newRow("employer, staff only VAT")
            << u"FakturaDPHK"_s << TFmtArgs{from, to, kEmployer, kStaff} << vatFields
            << u"12|98.21|11.79|110.00\n21|9.09|1.91|11.00\n-|122.00|0.00|122.00"_s;
        QTest::newRow("employer, pupils only lines")
            << u"FakturaUdajeK"_s << TFmtArgs{from, to, kEmployer, kind, kPupils} << lineFields
            << u"Oběd|Žáci|6|6|1.00|-|6.00"_s;
        QTest::newRow("school attachment")
            << u"FakturaPriloha"_s << TFmtArgs{from, to, kSchool, u"Z'1"_s, kind}
            << attachmentFields
            << u"Adámek Jan|Oběd|5|52.70|Z'1\nBílá Eva|Oběd|1|12.35|Z'1\n"
               "Bílá Eva|Záloha za čip|-|80.00|Z'1"_s;
        QTest::newRow("employer, staff only attachment")
            << u"FakturaPrilohaK"_s << TFmtArgs{from, to, kEmployer, u"7"_s, kind, kStaff}
            << attachmentFields
            << u"Černý Petr|Oběd|3|96.50|7\nČerný Petr|Svačina|1|11.00|7\n"
               "Dvořák Karel|Oběd|1|35.50|7\nČerný Petr|Záloha za čip|-|100.00|7"_s;
    }
    void statements()
    {
        QFETCH(QString, key);
        QFETCH(TFmtArgs, args);
        QFETCH(QStringList, fields);
        QFETCH(QString, rows);
        QCOMPARE(Rows(key, args, fields), rows);
    }

    // The whole print pinned: an issuer paying VAT invoicing every category, and one who pays
    // none invoicing one category.
    void print_data()
    {
        QTest::addColumn<int>("issuer");
        QTest::addColumn<int>("payer");
        QTest::addColumn<int>("category");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("title");
        QTest::newRow("VAT payer") << kIssuer << kEmployer << 0 << u"faktura_dph.txt"_s
                                   << u"Faktura - daňový doklad 2026/001"_s;
        QTest::newRow("no VAT payer") << kIssuerWithoutVat << kSchool << kPupils
                                      << u"faktura_bez_dph.txt"_s << u"Faktura 2026/002"_s;
    }
    void print()
    {
        QFETCH(int, issuer);
        QFETCH(int, payer);
        QFETCH(int, category);
        QFETCH(QString, expected);
        QFETCH(QString, title);
        const int id = SaveNew(issuer, payer, category);
        QVERIFY(id > 0);
        TTiskFaktury print({m_db.MainSetFile(), u"Správce"_s, nullptr});
        QString error;
        const auto built = print.Build(id, FixedTexts(), &error);
        QVERIFY2(built, qPrintable(error));
        QCOMPARE(print.Title(), title);
        const QString difference = CompareGolden(expected, built->ModelText());
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
        // The saved copy is offered under the invoice's number.
        QCOMPARE(built->SuggestedFileName(u".pdf"_s),
                 u"Faktura_2026-%1.pdf"_s.arg(m_invoices, 3, 10, QChar(u'0')));
    }

    // What belongs to the invoice only: no line "Způsob platby" without a method, and never the
    // mark of a technician's session in the program's name under the page.
    void customersDocument()
    {
        QVERIFY(ExecMulti(QStringList{u"DELETE FROM tfaktury"_s, u"DELETE FROM tfakturyradky"_s})
                >= 0);
        const int id = SaveNew(kIssuer, kEmployer, 0);
        QVERIFY(id > 0);
        QVERIFY(ExecSQL(FormatSql(
                    u"UPDATE tfaktury SET ZpusobPlatby = '' WHERE Faktury_Id = %0:d"_s, {id}))
                == 1);
        TReportTexts texts = FixedTexts();
        texts.version.clear();
        TProgram::SetServiceMode(true);
        const auto built = TTiskFaktury({m_db.MainSetFile(), {}, nullptr}).Build(id, texts);
        TProgram::SetServiceMode(false);
        QVERIFY(built);
        const QString model = built->ModelText();
        QVERIFY2(!model.contains(u"Způsob platby"_s), qPrintable(model));
        QVERIFY2(model.contains(u"|Velimo - stravné ("_s), qPrintable(model));
        QVERIFY2(!model.contains(u"DBG"_s), qPrintable(model));
    }

    // The window-free PDF output: two pages, the amount due and the attachment readable.
    void pdf()
    {
        // The invoices of the prints above hold the period.
        QVERIFY(ExecMulti(QStringList{u"DELETE FROM tfaktury"_s, u"DELETE FROM tfakturyradky"_s})
                >= 0);
        const int id = SaveNew(kIssuer, kSchool, 0);
        QVERIFY(id > 0);
        const auto built = TTiskFaktury({m_db.MainSetFile(), {}, nullptr}).Build(id, FixedTexts());
        QVERIFY(built);
        // Kept in the build folder to be looked at.
        const QString file = QCoreApplication::applicationDirPath() + u"/tst_tiskfaktury.pdf"_s;
        QCOMPARE(TPagePainter::WritePdf(*built, file), QString());
        QProcess text;
        text.start(u"pdftotext"_s, {u"-layout"_s, file, u"-"_s});
        QVERIFY(text.waitForFinished(30000));
        const QString out = QString::fromUtf8(text.readAllStandardOutput());
        QVERIFY2(out.contains(u"145,05 Kč"_s), qPrintable(out));
        QVERIFY2(out.contains(u"sto čtyřicet pět korun českých a pět haléřů"_s), qPrintable(out));
        QVERIFY2(out.contains(u"Příloha k faktuře číslo"_s), qPrintable(out));
        QCOMPARE(out.count(u'\f'), 2);
    }

    // The print is the invoice as it was issued: the same after orders, prices and course names
    // changed, and printing writes nothing (an order left unsplit stays so). An invoice from
    // before its lines were stored is recomputed and says so; a credit note is titled as one.
    void printIsFrozen()
    {
        QVERIFY(ExecMulti(QStringList{u"DELETE FROM tfaktury"_s, u"DELETE FROM tfakturyradky"_s})
                >= 0);
        const int id = SaveNew(kIssuer, kEmployer, 0);
        QVERIFY(id > 0);
        TTiskFaktury print({m_db.MainSetFile(), {}, nullptr});
        const auto issued = print.Build(id, FixedTexts());
        QVERIFY(issued);
        QVERIFY(ExecMulti(QStringList{
                    u"INSERT INTO tobjednavky (Stravnik_Id, Datum, Chod_Id, Kusu, KusuC1, KusuC2) "
                    "VALUES (3, '2026-03-30', 1, 1, 0, 0)"_s,
                    u"UPDATE tcenik SET FNVcetneDPH = 99 WHERE Kategorie_Id = 2"_s,
                    u"UPDATE tchody SET ChodTxt = 'Oběd nový' WHERE Chod_Id = 1"_s})
                >= 0);
        const auto again = print.Build(id, FixedTexts());
        QVERIFY(again);
        QCOMPARE(again->ModelText(), issued->ModelText());
        const QString unsplit = u"SELECT CONCAT(KusuC1, '/', KusuC2) FROM tobjednavky WHERE "
                                "Stravnik_Id = 3 AND Datum = '2026-03-30' AND Chod_Id = 1"_s;
        QCOMPARE(TSQLFuncions().FirstText(unsplit), u"0/0"_s);

        TFakturace store(m_db.MainSetFile(), m_dir.filePath(u"LocalSet.dat"_s));
        QVERIFY(store.Post(id, QDate(2026, 4, 2), 1).ok);
        const auto credit = store.Credit(id, QDate(2026, 4, 5), 1);
        QVERIFY2(credit.ok, qPrintable(credit.message + credit.detail));
        QVERIFY(print.Build(credit.id, FixedTexts()));
        QCOMPARE(print.Title(), u"Opravný daňový doklad "_s + credit.cislo);

        QVERIFY(ExecSQL(FormatSql(u"DELETE FROM tfakturyradky WHERE Faktura_Id = %0:d"_s, {id}))
                > 0);
        const auto recomputed = print.Build(id, FixedTexts());
        QVERIFY(recomputed);
        QVERIFY(recomputed->ModelText().contains(
            u"Faktura vystavená před uložením řádků, částky přepočteny z objednávek."_s));
        QVERIFY(recomputed->ModelText().contains(u"Oběd nový"_s));
        QCOMPARE(TSQLFuncions().FirstText(unsplit), u"1/0"_s);
        QVERIFY(ExecSQL(u"UPDATE tchody SET ChodTxt = 'Oběd' WHERE Chod_Id = 1"_s) >= 0);
    }

    void missingInvoice()
    {
        QString error;
        QVERIFY(!TTiskFaktury({m_db.MainSetFile(), {}, nullptr}).Build(999, FixedTexts(), &error));
        QCOMPARE(error, u"Faktura nebyla nalezena."_s);
    }

private:
    QTemporaryDir m_dir;
    TProgramDatabase m_db{u"tiskfaktury"_s};
    int m_invoices = 0;
};

QTEST_MAIN(TstTiskFaktury)
#include "tst_tiskfaktury.moc"
