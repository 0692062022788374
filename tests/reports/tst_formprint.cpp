/*
 * Drives the report print dialog TFormPrint on a fixture database: the opening state and every
 * group page, the status panel, filter display and remembered filters, and answers refused by a
 * report that asks for a count. It also covers a missing buffet table and the preview of built and
 * user-defined reports. One TProgramDatabase is opened in initTestCase and filled with fixture
 * rows, and every test creates its own dialog from Context() on it. TDialogScript lists the
 * message boxes and prompts a step must raise together with the answers to give, and its Done and
 * Failures report any mismatch. ClosePreviews answers the preview in the operator's place, so
 * BuildReport returns and the test can check what was shown.
 */
#include "base/TGlobalStatus.h"
#include "base/DataFileRoutines.h"
#include "base/RegistryStore.h"
#include "data/SqlRoutines.h"
#include "data/TDbConnection.h"
#include "reports/TFormPrint.h"
#include "reports/TPreviewForm.h"

#include "FittingTexts.h"
#include "FixtureCanteen.h"
#include "TDialogScript.h"
#include "TProgramDatabase.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QGroupBox>
#include <QCheckBox>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

// The print dialog on the fixture canteen, as the operator sees it.
class TstFormPrint : public QObject
{
    Q_OBJECT

private:
    TFormPrintContext Context() const
    {
        // Only the main settings file is set; the other context fields keep their defaults unless
        // a test fills them, as statusPanel and the remembered-filter test do.
        TFormPrintContext context;
        context.mainSetFile = m_db.MainSetFile();
        return context;
    }

    // Closes the preview as soon as it shows, and says what it showed.
    static void ClosePreviews(TFormPrint &form, QString *title, bool *landscape = nullptr)
    {
        QObject::connect(&form, &TFormPrint::PreviewShown, &form, [title, landscape] {
            // Deferred by a zero-delay timer so it runs once events are processed after the
            // signal, when the modal preview can be found as the active modal widget. If none is
            // found nothing is written, so a title left empty means no preview was shown.
            QTimer::singleShot(0, [title, landscape] {
                if (auto *preview = qobject_cast<TPreviewForm *>(QApplication::activeModalWidget())) {
                    *title = preview->windowTitle();
                    if (landscape)
                        *landscape = preview->Report().landscape;
                    preview->grab().save(QDir::currentPath() + u"/formprint_preview.png"_s);
                    // Rejecting the preview ends its modal run, so the build that opened it can
                    // return to the test.
                    preview->reject();
                }
            });
        });
    }

private slots:
    void initTestCase()
    {
        // Later tests need the tables from OpenWithTables, then the buffet tables and the canteen
        // rows; the check expects a non-negative result.
        QVERIFY2(m_db.OpenWithTables(), qPrintable(m_db.ErrorText()));
        QVERIFY(ExecMulti(FixtureCanteen::BuffetTables() + FixtureCanteen::Rows()) >= 0);
    }

    void cleanupTestCase() { TDbConnection::SetProgram(nullptr); }

    void everyGroupsPage()
    {
        TFormPrint form(Context());
        form.FillLists();
        form.resize(1024, 768);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Opening: the current month and the meal counts.
        QCOMPARE(form.Selection().Group(), TReportGroupKind::PoctyJidel);
        QCOMPARE(form.Selection().From().day(), 1);
        QCOMPARE(form.Selection().Items(TFilterList::Kategorie).size(), 2);
        QCOMPARE(form.Selection().Items(TFilterList::Strediska).size(), 0);
        // Groups 1 to 8 are reached through their numeric TReportGroupKind values; each page is
        // screenshotted and checked for misspelled text.
        for (int group = 1; group <= 8; ++group) {
            form.ChooseGroup(TReportGroupKind(group));
            QVERIFY(form.windowTitle().startsWith(u"Tiskové sestavy - "_s));
            QVERIFY(form.grab().save(QDir::currentPath() + u"/formprint_group%1.png"_s.arg(group)));
            // The dates as Czech writes them: "14. prosince 2026".
            QVERIFY2(MisspelledTexts(&form).isEmpty(),
                     qPrintable(MisspelledTexts(&form).join(u"; "_s)));
        }
        // After all eight pages the dialog has not grown beyond the 1024x768 it was given.
        QVERIFY(form.width() <= 1024 && form.height() <= 768);
    }

    // Panel 1 repeats the program's status while the dialog is shown.
    void statusPanel()
    {
        TGlobalStatus status;
        TFormPrintContext context = Context();
        context.status = &status;
        TFormPrint form(context);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // The panel follows SetStatus and ClearStatus at once, with no wait between the call and
        // the check.
        status.SetStatus(u"Probíhá příprava sestavy"_s);
        QCOMPARE(form.StatusPanelText(), u"Probíhá příprava sestavy"_s);
        status.ClearStatus();
        QCOMPARE(form.StatusPanelText(), QString());
    }

    void showFilter()
    {
        TFormPrint form(Context());
        form.FillLists();
        form.ChooseEntry(u"pocty-kategorie"_s);
        // Ticks the entry at index 1 of the Kategorie list. The filter message must show its
        // description and is closed with Ok, and the window title then names the filtered list.
        form.Tick(TFilterList::Kategorie, 1);
        TDialogScript script;
        script.Expect(u"Kategorie : Zaměstnanci\n("_s, u"Ok"_s);
        form.ShowFilter();
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        QVERIFY(form.windowTitle().endsWith(u", Kategorie)"_s));
    }

    // The filters a report was built with come back when the same operator chooses it again;
    // another operator, or another report, starts without them.
    void filtersRememberedPerReportAndOperator()
    {
        // A temporary folder keeps the stored filters apart from any other settings; it is reset
        // at the end.
        QTemporaryDir registry;
        RegistryStore::SetFolder(registry.path());
        auto open = [this](const QString &operatorName, const QString &report) {
            TFormPrintContext context = Context();
            context.operatorName = operatorName;
            auto form = std::make_unique<TFormPrint>(context);
            form->FillLists();
            form->ChooseEntry(report);
            return form;
        };
        {
            std::unique_ptr<TFormPrint> form = open(u"Eva"_s, u"platby"_s);
            form->Tick(TFilterList::Kategorie, 1);
            QString title;
            ClosePreviews(*form, &title);
            // The filters are checked as remembered only after this build, with its preview closed
            // at once.
            form->BuildReport();
        }
        const QString ticked = u"Kategorie : Zaměstnanci"_s;
        auto description = [](const TFormPrint &form, const QString &report) {
            return form.Selection().FilterDescription(TReportCatalogue::Find(report)->clause);
        };
        // The same operator and report get the tick back; another operator, or another report for
        // the same operator, does not.
        QVERIFY(description(*open(u"Eva"_s, u"platby"_s), u"platby"_s).contains(ticked));
        QVERIFY(!description(*open(u"Jan"_s, u"platby"_s), u"platby"_s).contains(ticked));
        QVERIFY(!description(*open(u"Eva"_s, u"uzaverka"_s), u"uzaverka"_s).contains(ticked));
        RegistryStore::SetFolder(QString());
    }

    void workingDays_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("cancel");
        // Each answer is refused. A non-number and zero both get the range message, cancelling
        // gets no message, and in no case does a preview open.
        QTest::newRow("not a number") << u"abc"_s << false;
        QTest::newRow("zero") << u"0"_s << false;
        QTest::newRow("cancel") << QString() << true;
    }
    void workingDays()
    {
        QFETCH(QString, answer);
        QFETCH(bool, cancel);
        TFormPrint form(Context());
        form.FillLists();
        form.ChooseEntry(u"rast"_s);
        QString title;
        ClosePreviews(form, &title);
        TDialogScript script;
        // A null answer cancels the prompt instead of typing text.
        script.ExpectInput(u"Zadejte počet"_s, cancel ? std::nullopt : std::optional<QString>(answer));
        if (!cancel)
            script.Expect(u"Počet pracovních dnů musí být celé číslo od 1 do 31."_s, u"Ok"_s);
        form.BuildReport();
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        QCOMPARE(title, QString());
    }

    // A buffet report on a database without the buffet program's tables says so in front,
    // before any wait, and shows no preview.
    void buffetReportWithoutTables()
    {
        // The table is hidden by renaming and restored before the checks, so a failing check does
        // not leave it renamed for the tests that follow.
        QVERIFY(ExecSQL(u"RENAME TABLE bufobj TO bufobj_stranou"_s) >= 0);
        TFormPrint form(Context());
        form.FillLists();
        form.ChooseEntry(u"bufet-trzby"_s);
        QString title;
        ClosePreviews(form, &title);
        TDialogScript script;
        script.Expect(u"V databázi nejsou tabulky bufetu; sestavu nelze vytvořit."_s, u"Ok"_s);
        form.BuildReport();
        QVERIFY(ExecSQL(u"RENAME TABLE bufobj_stranou TO bufobj"_s) >= 0);
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        QCOMPARE(title, QString());
    }

    void buildReachesThePreview()
    {
        TFormPrint form(Context());
        form.FillLists();
        form.ChooseEntry(u"platby"_s);
        // The payments are upright unless the operator turns them.
        QVERIFY(!form.LandscapeBox()->isChecked());
        form.LandscapeBox()->setChecked(true);
        QString title;
        bool landscape = false;
        ClosePreviews(form, &title, &landscape);
        // An empty script: the build must raise no message box on its way to the preview.
        TDialogScript script;
        form.BuildReport();
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        QCOMPARE(title, u"Přehled plateb"_s);
        // The landscape choice made in the box reaches the report shown in the preview.
        QVERIFY(landscape);
    }

    void generalPath()
    {
        TFormPrint form(Context());
        form.FillLists();
        // User-defined reports take their statements from the main settings file. The steps add
        // them one at a time, and each one stays for the later builds.
        form.ChooseGroup(TReportGroupKind::Uzivatelske);
        form.SetPeriod(QDate(2026, 3, 1), QDate(2026, 3, 31));
        QString title;
        ClosePreviews(form, &title);
        {
            // No statements: an empty report.
            TDialogScript script;
            form.BuildReport();
            QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
            QCOMPARE(title, u"Uživatelské"_s);
        }
        // The statement uses the '%0:s' and '%1:s' placeholders for the period's bounds; a
        // positive result means it was written.
        QVERIFY(WriteDataFileString(m_db.MainSetFile(), u"SQLPrint"_s, u"Uzivatelska1"_s,
                                    u"SELECT Datum, Kusu FROM tobjednavky WHERE Datum BETWEEN "
                                    "'%0:s' AND '%1:s' ORDER BY Datum"_s) > 0);
        {
            title.clear();
            TDialogScript script;
            form.BuildReport();
            QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
            QCOMPARE(title, u"Uživatelské"_s);
        }
        // A statement on a missing table: first the database error naming the table, then the
        // report's own error, and no preview opens.
        QVERIFY(WriteDataFileString(m_db.MainSetFile(), u"SQLPrint"_s, u"Uzivatelska2"_s,
                                    u"SELECT nic FROM nikde"_s) > 0);
        {
            title.clear();
            TDialogScript script;
            script.Expect(u"nikde"_s, u"Ok"_s);
            script.Expect(u"Chyba při výpočtu sestavy."_s, u"Ok"_s);
            form.BuildReport();
            QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
            QCOMPARE(title, QString());
        }
    }

private:
    // One database serves all tests; Context() takes its main settings file.
    TProgramDatabase m_db{u"formprint"_s};
};

QTEST_MAIN(TstFormPrint)
#include "tst_formprint.moc"
