/*
 * Drives the window TFormSrazky from start to finish on a database seeded with one boarder, Adam
 * Jan, who has 4 lunches on each of three March 2026 days under category Zaměstnanci. Context
 * connects the window's callbacks to the test: log lines go to m_log, and showReport keeps the
 * report's model text and start date. TDialogScript answers each question, file dialog and message
 * in the order given, and the tests then read the database through Text and open the written
 * files. commands runs as one sequence, and each step builds on the import and booking left by the
 * steps before it.
 */
#include "FittingTexts.h"
#include "TDialogScript.h"
#include "TProgramDatabase.h"
#include "banking/TFormSrazky.h"
#include "base/CodePage.h"
#include "data/SqlRoutines.h"
#include "data/TDbConnection.h"
#include "data/TSQLFuncions.h"
#include "reports/TBuiltReport.h"
#include "reports/TReportTexts.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The window "Srážky" on a small canteen: its opening values, its commands with their questions
// and messages, and a look at each page.
class TstFormSrazky : public QObject
{
    Q_OBJECT

private:
    // Reads the first text value of a query, so GROUP_CONCAT results can be compared as one
    // string.
    static QString Text(const QString &sql) { return TSQLFuncions().FirstText(sql); }

    TFormSrazky::TContext Context()
    {
        TFormSrazky::TContext context;
        context.mainSetFile = m_db.MainSetFile();
        // Cash desk 2 is what the booked payment carries, the 2 in 1:420:2:4.
        context.pokladnaId = [] { return 2; };
        context.bezDotace = [] { return false; };
        context.log = [this](const QString &text) { m_log << text; };
        // Keeps only the report's model text and dateFrom. The widget argument is unused, so no
        // report window opens.
        context.showReport = [this](const TBuiltReport &report, const TReportTexts &texts, QWidget *) {
            m_report = report.ModelText();
            m_reportFrom = texts.dateFrom;
        };
        return context;
    }

    // March 2026, the boarder's category and group.
    static void March(TFormSrazky &window)
    {
        window.Od()->setDate(QDate(2026, 3, 1));
        window.Do()->setDate(QDate(2026, 3, 31));
        window.DatumPlatby()->setDate(QDate(2026, 3, 31));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY2(m_db.OpenWithTables(), qPrintable(m_db.ErrorText()));
        // Category 1 lunches cost 30 and 60 in the two price columns. The variable symbol 0815 is
        // what the import's 815 matches later. A result below zero fails setup.
        QVERIFY(ExecMulti(QStringList{
                    u"DELETE FROM tzpusobplatby"_s, u"DELETE FROM tdruhplatby"_s,
                    u"INSERT INTO tzpusobplatby (ZpusobPlatby_Id, ZpusobPlatbyTxt) VALUES "
                    "(4, 'Srážka ze mzdy'), (1, 'Hotovost')"_s,
                    u"INSERT INTO tdruhplatby (DruhPlatby_Id, DruhPlatbyTxt, DruhPlatbyKonto) VALUES "
                    "(1, 'Stravné', 1)"_s,
                    u"INSERT INTO tchody (Chod_Id, ChodTxt, ZkratkaChodu, PoradiChodu, TypChodu) "
                    "VALUES (1, 'Oběd', 'O', 1, 1)"_s,
                    u"INSERT INTO tkategorie (Kategorie_Id, KategorieTxt, PocetDot, DM) VALUES "
                    "(1, 'Zaměstnanci', 4, 0), (2, 'Důchodci', 4, 0)"_s,
                    u"INSERT INTO tskupiny (Skupina_Id, SkupinaTxt) VALUES (1, 'Dílna')"_s,
                    u"INSERT INTO tcenik (Kategorie_Id, Chod_Id, PlatnostCenyOd, DotChod, "
                    "PocetKusuDo, Cena1VcetneDPH, Cena2VcetneDPH) VALUES (1, 1, '2026-01-01', 1, "
                    "4, 30, 60)"_s,
                    u"INSERT INTO tstravnicistat (Stravnik_Id, StravnikPrijmeni, StravnikJmeno) "
                    "VALUES (1, 'Adam', 'Jan')"_s,
                    u"INSERT INTO tstravnici (Stravnik_Id, PlatnostOd, Kategorie_Id, Skupina_Id, "
                    "StravnikVarSymbol) VALUES (1, '2026-01-01', 1, 1, '0815')"_s,
                    u"INSERT INTO tobjednavky (Stravnik_Id, Datum, Chod_Id, Kusu, KusuC1, KusuC2) "
                    "VALUES (1, '2026-03-02', 1, 4, 4, 0), (1, '2026-03-03', 1, 4, 4, 0), "
                    "(1, '2026-03-04', 1, 4, 4, 0)"_s})
                >= 0);
    }

    void cleanupTestCase() { TDbConnection::SetProgram(nullptr); }

    // The opening values, and "Typ exportu :" setting "Číslo podniku :".
    void opening()
    {
        TFormSrazky window(Context());
        window.Open();
        QCOMPARE(window.windowTitle(), u"Srážky"_s);
        const QDate today = QDate::currentDate();
        QCOMPARE(window.DatumPlatby()->date(), today);
        QCOMPARE(window.Od()->date(), QDate(today.year(), today.month(), 1));
        QCOMPARE(window.Do()->date().addDays(1).day(), 1);
        QCOMPARE(window.Kategorie()->currentText(), u"Důchodci"_s);
        // No method or kind until the operator chooses one.
        QCOMPARE(window.Zpusob()->currentIndex(), -1);
        QCOMPARE(window.Druh()->currentIndex(), -1);
        QCOMPARE(window.Zdroj()->currentIndex(), -1);
        // Four sources with none chosen. commands uses index 2 for Kelto and 3 for Rast.
        QCOMPARE(window.Zdroj()->count(), 4);
        QStringList pages;
        for (int i = 0; i < window.Pages()->count(); ++i)
            pages << window.Pages()->tabText(i);
        QCOMPARE(pages, (QStringList{u"Nugget LS010P"_s, u"Vema"_s, u"Rast"_s}));
        QCOMPARE(window.Obdobi()->maxLength(), 6);
        QCOMPARE(window.CisloPodniku()->text(), QString());
        // Each export type fills in its own company number: 10 for index 1, 5631 for index 0 and
        // 70 for index 2. The field stays empty until a type is chosen.
        window.TypExportu()->setCurrentIndex(1);
        QCOMPARE(window.CisloPodniku()->text(), u"10"_s);
        window.TypExportu()->setCurrentIndex(0);
        QCOMPARE(window.CisloPodniku()->text(), u"5631"_s);
        window.TypExportu()->setCurrentIndex(2);
        QCOMPARE(window.CisloPodniku()->text(), u"70"_s);
        // Only digits are accepted, so the x is dropped.
        QTest::keyClicks(window.PocetDnu(), u"2x1"_s);
        QCOMPARE(window.PocetDnu()->text(), u"21"_s);

        // Each page is grabbed to a PNG beside the test binary and must fit 1024×768 with no
        // clipped text. qWait processes events first so that the page is laid out.
        window.show();
        for (int i = 0; i < window.Pages()->count(); ++i) {
            window.Pages()->setCurrentIndex(i);
            QTest::qWait(30);
            QVERIFY(window.width() <= 1024 && window.height() <= 768);
            QVERIFY(window.grab().save(QCoreApplication::applicationDirPath()
                                       + u"/tst_formsrazky_%1.png"_s.arg(i + 1)));
            QVERIFY2(ClippedTexts(&window).isEmpty(), qPrintable(ClippedTexts(&window).join(u"; "_s)));
        }
    }

    // Import, then the overview, the file and the booking, each with its questions.
    void commands()
    {
        TFormSrazky window(Context());
        window.Open();
        March(window);
        window.Kategorie()->setCurrentIndex(window.Kategorie()->findText(u"Zaměstnanci"_s));
        // 815 matches the variable symbol 0815 despite the leading zero, and 77 matches nobody and
        // is logged. The header line is not counted as an entitlement.
        const QString csv = m_dir.filePath(u"naroky.csv"_s);
        {
            QFile file(csv);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(ToProgramCodePage(u"Číslo,Nárok\r\n815,10\r\n77,1\r\n"_s));
        }
        {
            TDialogScript script;
            script.ExpectFile(u"Import nároků"_s, csv);
            script.Expect(u"Import nároků je dokončen. Nároků: 2, bez strávníka: 1."_s, u"Ok"_s);
            window.Import();
            QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        }
        QCOMPARE(m_log, QStringList{u"Import nároků: variabilní symbol 77 nepatří žádnému strávníkovi."_s});
        // An entitlement of 10 against 12 ordered lunches: the first two days keep 4 in the first
        // column, and the third day splits into 2 inside the entitlement and 2 in the second
        // column.
        QCOMPARE(Text(u"SELECT GROUP_CONCAT(CONCAT(KusuC1, '/', KusuC2) ORDER BY Datum) FROM tobjednavky"_s),
                 u"4/0,4/0,2/2"_s);
        {
            TDialogScript script;
            // Answering Ne keeps the earlier import, whose two rows remain in timport.
            script.Expect(u"Import byl již proveden. Má se stávající import nahradit ?"_s, u"Ne"_s);
            window.Import(csv);
            QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
            // Enter never repeats it: "Ne" is the default answer.
            QCOMPARE(script.LastRequest().buttonCaptions.value(script.LastRequest().defaultButton),
                     u"Ne"_s);
        }
        QCOMPARE(Text(u"SELECT COUNT(*) FROM timport"_s), u"2"_s);

        {
            TDialogScript script;
            script.Expect(u"Tisknout doklad ?"_s, u"Ano"_s);
            window.Pages()->setCurrentIndex(1);
            // With page index 1 current, PrintDoklad asks first and then passes the built report
            // to showReport.
            window.PrintDoklad();
            QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        }
        QVERIFY2(m_report.contains(u"Adam Jan"_s) && m_report.contains(u"Přehled nároků"_s),
                 qPrintable(m_report));
        QVERIFY(!m_reportFrom.isEmpty());

        // No source: refused before the question.
        {
            // With Zdroj still at -1, Export stops at this message before any confirmation.
            TDialogScript script;
            script.Expect(u"Export pro zvolený zdroj srážky neexistuje. Zvolte Tarmo, Kelto nebo Rast."_s,
                          u"Ok"_s);
            window.Export();
            QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        }
        // No method and kind chosen: refused before the question.
        window.Zdroj()->setCurrentIndex(2);
        {
            TDialogScript script;
            script.Expect(u"Zvolte způsob platby a druh platby."_s, u"Ok"_s);
            window.Book();
            QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        }
        // Kelto on the page Vema: booked and written in one run, the save dialog's name
        // completed with ".txt"; the payments are what the file deducts.
        window.Zpusob()->setCurrentIndex(window.Zpusob()->findText(u"Srážka ze mzdy"_s));
        // Index 0 is the only kind, Stravné.
        window.Druh()->setCurrentIndex(0);
        const QString target = m_dir.filePath(u"srazky"_s);
        {
            TDialogScript script;
            script.Expect(u"Skutečně provést zápis plateb ?"_s, u"Ano"_s);
            // The name is given without an extension, and the window writes target plus .txt.
            script.ExpectFile(u"Uložit soubor exportu"_s, target);
            script.Expect(u"Zápis plateb ukončen."_s, u"Ok"_s);
            window.Book();
            QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        }
        // The data row starts with the imported number 815 and ends with 420, the amount booked.
        const QByteArray expected("*f80y;oscis,srjd,srzvar=8,srj8pr,srj8ca,srj8ba;\r\n"
                                  "815,40,8,100,420,;\r\n");
        QFile written(target + u".txt"_s);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), expected);
        // 420 = 10 × 30 + 2 × 60 from the price list, stored for cash desk 2 and payment method 4.
        QCOMPARE(Text(u"SELECT GROUP_CONCAT(CONCAT(Stravnik_Id, ':', Castka, ':', Pokladna_id, ':', "
                      "ZpusobPlatby_Id)) FROM tplatby"_s),
                 u"1:420:2:4"_s);
        // The file of the stored booking again.
        const QString again = m_dir.filePath(u"znovu.txt"_s);
        {
            TDialogScript script;
            script.Expect(u"Skutečně vytvořit soubor exportu ?"_s, u"Ano"_s);
            script.ExpectFile(u"Uložit soubor exportu"_s, again);
            script.Expect(u"Soubor exportu vytvořen."_s, u"Ok"_s);
            // Export builds the same bytes again from the payments already booked.
            window.Export();
            QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        }
        QFile rewritten(again);
        QVERIFY(rewritten.open(QIODevice::ReadOnly));
        QCOMPARE(rewritten.readAll(), expected);
        // Rast without a group's days: refused before the question.
        window.Zdroj()->setCurrentIndex(3);
        {
            TDialogScript script;
            script.Expect(u"Pro zvolený zdroj srážky chybí kategorie, skupina nebo počet dnů."_s,
                          u"Ok"_s);
            window.Export();
            QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        }
        // The month with this method and kind is booked: refused, naming the period.
        window.Zdroj()->setCurrentIndex(0);
        {
            TDialogScript script;
            script.Expect(u"Skutečně provést zápis plateb ?"_s, u"Ano"_s);
            script.Expect(u"Srážky za období 3/2026 s tímto způsobem a druhem platby jsou již zapsány"_s,
                          u"Ok"_s);
            window.Book();
            QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        }
        // Still one payment, because the refused booking wrote nothing.
        QCOMPARE(Text(u"SELECT COUNT(*) FROM tplatby"_s), u"1"_s);
    }

private:
    // QTemporaryDir removes the directory and its files when the test object is destroyed.
    QTemporaryDir m_dir;
    // Context passes this database's main set file to the window.
    TProgramDatabase m_db{u"formsrazky"_s};
    QStringList m_log;
    QString m_report;
    QString m_reportFrom;
};

QTEST_MAIN(TstFormSrazky)
#include "tst_formsrazky.moc"
