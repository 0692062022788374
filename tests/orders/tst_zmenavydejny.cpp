/*
 * Drives the TfZmenaVydejny window as an operator would, with its database and terminal hooks
 * supplied through TContext. pagesAndMove checks the first state and layout of both pages, walks
 * the refusal and confirmation dialogs with TDialogScript, and checks that the moved boarders
 * reach writeBoarders. overviewAndRights prints the overview into a golden text and checks that a
 * context without the save rights refuses the change. The second slot sees the orders the first
 * one moved.
 */
#include "FittingTexts.h"
#include "../reports/GoldenText.h"
#include "TDialogScript.h"
#include "TProgramDatabase.h"
#include "controls/TFiltraceSestavy.h"
#include "data/SqlRoutines.h"
#include "data/TDbConnection.h"
#include "data/TSQLFuncions.h"
#include "orders/TfZmenaVydejny.h"
#include "reports/TPreviewForm.h"
#include "users/RightsCatalogue.h"

#include <QApplication>
#include <QDateEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

// The window "Hromadné změny objednávek" as the operator uses it.
class TstZmenaVydejny : public QObject
{
    Q_OBJECT

private:
    static QString Text(const QString &sql) { return TSQLFuncions().FirstText(sql); }

    // When mayChange is false, hasRight refuses only OrdersSave and OrdersBackwards; every other
    // right is granted either way.
    TfZmenaVydejny::TContext Context(bool mayChange = true)
    {
        TfZmenaVydejny::TContext context;
        context.mainSetFile = m_db.MainSetFile();
        context.hasRight = [mayChange](int right) {
            return mayChange || (right != Right::OrdersSave && right != Right::OrdersBackwards);
        };
        return context;
    }

    // Selects the one item with exactly this text; the check requires a single match.
    static void Select(QListWidget *list, const QString &text)
    {
        const QList<QListWidgetItem *> found = list->findItems(text, Qt::MatchExactly);
        QVERIFY(found.size() == 1);
        found.first()->setSelected(true);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_db.OpenWithTables(), qPrintable(m_db.ErrorText()));
        // tvydejny is emptied first, so Sever and Jih are the only points; all three orders lie in
        // March 2030.
        QVERIFY(ExecMulti(QStringList{
            u"INSERT INTO tchody (Chod_Id, ChodTxt, ZkratkaChodu, PoradiChodu) VALUES (1, 'Oběd', 'O', 1)"_s,
            u"INSERT INTO tkategorie (Kategorie_Id, KategorieTxt) VALUES (1, 'Žáci'), (2, 'Učitelé')"_s,
            u"DELETE FROM tvydejny"_s,
            u"INSERT INTO tvydejny (Vydejna_Id, VydejnaTxt) VALUES (1, 'Sever'), (2, 'Jih')"_s,
            u"INSERT INTO tstravnicistat (Stravnik_Id, StravnikPrijmeni, StravnikJmeno) VALUES "
            "(1, 'Adámek', 'Jan'), (2, 'Bílá', 'Eva')"_s,
            u"INSERT INTO tstravnici (Stravnik_Id, PlatnostOd, Kategorie_Id) VALUES "
            "(1, '2026-01-01', 1), (2, '2026-01-01', 2)"_s,
            u"INSERT INTO tobjednavky (Objednavka_Id, Stravnik_Id, Datum, Chod_Id, Vydejna_Id, Kusu) VALUES "
            "(1, 1, '2030-03-04', 1, 1, 1), (2, 2, '2030-03-04', 1, 1, 2), (3, 1, '2030-03-05', 1, 1, 1)"_s})
                >= 0);
    }

    void cleanupTestCase() { TDbConnection::SetProgram(nullptr); }

    void pagesAndMove()
    {
        // The terminals hold the weeks of 2 and 9 March 2030; the changed boarders go to them.
        TfZmenaVydejny::TContext context = Context();
        QList<int> written;
        // The hooks answer fixed values, and writeBoarders records each list of boarders the
        // window passes on.
        context.dataInTerminal = [] { return true; };
        context.heldWeeks = [](QDate &week1, QDate &week2) {
            week1 = QDate(2030, 3, 4);
            week2 = QDate(2030, 3, 11);
            return true;
        };
        context.writeBoarders = [&written](const QList<int> &boarders) { written << boarders; };
        TfZmenaVydejny window(context);
        window.LoadLists();
        QCOMPARE(window.windowTitle(), u"Hromadné změny objednávek"_s);
        QCOMPARE(window.Pages()->tabText(0), u"Změna výdejny"_s);
        QCOMPARE(window.Pages()->tabText(1), u"Zrušení"_s);
        QCOMPARE(window.FromPoints()->count(), 2);
        // Jih comes first although its id is 2, so the list follows the names.
        QCOMPARE(window.FromPoints()->item(0)->text(), u"Jih"_s);
        QVERIFY(window.FromPoints()->selectedItems().isEmpty());
        QVERIFY(window.UndispensedChoice()->isChecked());
        // The filter starts at today's date.
        QCOMPARE(window.Filter()->From(), QDate::currentDate());
        QCOMPARE(window.Filter()->ListOf(TFiltraceSestavy::Categories)->count(), 2);

        window.show();
        // The window must fit a 1024×768 screen.
        QVERIFY(window.width() <= 1024 && window.height() <= 768);
        for (const int page : {0, 1}) {
            window.Pages()->setCurrentIndex(page);
            QTest::qWait(30);
            // A picture of each page is saved next to the test binary, and no text on it may be
            // clipped.
            QVERIFY(window.grab().save(QCoreApplication::applicationDirPath()
                                       + (page == 0 ? u"/tst_zmenavydejny_zmena.png"_s
                                                    : u"/tst_zmenavydejny_zruseni.png"_s)));
            QVERIFY2(ClippedTexts(&window).isEmpty(), qPrintable(ClippedTexts(&window).join(u"; "_s)));
        }
        window.Pages()->setCurrentIndex(0);
        // The range holds all three orders.
        window.Filter()->SetRange(QDate(2030, 3, 1), QDate(2030, 3, 31));
        {
            TDialogScript script;
            script.Expect(u"Vyberte výdejnu, ze které a do které se objednávky převádějí."_s, u"Ok"_s);
            // No point is selected yet, which gives the first refusal.
            window.ExecuteButton()->click();
            Select(window.FromPoints(), u"Sever"_s);
            Select(window.ToPoints(), u"Sever"_s);
            script.Expect(u"Výdejna, ze které a do které se převádí, musí být různá."_s, u"Ok"_s);
            window.ExecuteButton()->click();
            QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        }
        Select(window.ToPoints(), u"Jih"_s);
        // Only category 1, which is boarder 1's; boarder 2 is in category 2 and stays.
        window.Filter()->SetChecked(TFiltraceSestavy::Categories, {1});
        {
            TDialogScript script;
            // The first confirmation is declined, so only the second click moves anything.
            script.Expect(u"Skutečně převést objednávky ?"_s, u"Ne"_s);
            window.ExecuteButton()->click();
            script.Expect(u"Skutečně převést objednávky ?"_s, u"Ano"_s);
            script.Expect(u"Objednávky změněny."_s, u"Ok"_s);
            window.ExecuteButton()->click();
            QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        }
        // Orders 1 and 3 (boarder 1) are now at point 2; order 2 is still at point 1.
        QCOMPARE(Text(u"SELECT GROUP_CONCAT(Vydejna_Id ORDER BY Objednavka_Id) FROM tobjednavky"_s),
                 u"2,1,2"_s);
        // Only boarder 1 changed, and he is passed once.
        QCOMPARE(written, QList<int>{1});
    }

    void overviewAndRights()
    {
        // Without the save rights, on the orders pagesAndMove left.
        TfZmenaVydejny window(Context(false));
        window.LoadLists();
        window.Pages()->setCurrentIndex(1);
        window.Filter()->SetRange(QDate(2030, 3, 1), QDate(2030, 3, 31));
        // The all-orders choice instead of the default undispensed one.
        window.AllChoice()->setChecked(true);
        QString model;
        // The report is built on a worker first; the preview shows when it is done.
        QTimer watch;
        // The preview is modal, so the timer fires from within its event loop every 20 ms until
        // the preview appears, then reads its model and rejects it.
        watch.setInterval(20);
        connect(&watch, &QTimer::timeout, this, [&model, &watch] {
            auto *preview = qobject_cast<TPreviewForm *>(QApplication::activeModalWidget());
            if (!preview)
                return;
            watch.stop();
            model = preview->Report().ModelText();
            preview->reject();
        });
        watch.start();
        window.PrintOverview();
        watch.stop();
        // The printing time differs per run; the rest is pinned.
        model.replace(QRegularExpression(u"Vytištěno : [^|]*"_s), u"Vytištěno : …"_s);
        // Compared with prehledobj_zmeny.txt; a non-empty result is the difference.
        const QString differs = CompareGolden(u"prehledobj_zmeny.txt"_s, model);
        QVERIFY2(differs.isEmpty(), qPrintable(differs));

        // Without the right to save orders nothing changes.
        TDialogScript script;
        script.Expect(u"Nemáte oprávnění ke změně těchto objednávek."_s, u"Ok"_s);
        // The click only shows the refusal; all three rows remain.
        window.ExecuteButton()->click();
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        QCOMPARE(Text(u"SELECT COUNT(*) FROM tobjednavky"_s), u"3"_s);
    }

private:
    TProgramDatabase m_db{u"zmenavydejny"_s};
};

QTEST_MAIN(TstZmenaVydejny)
#include "tst_zmenavydejny.moc"
