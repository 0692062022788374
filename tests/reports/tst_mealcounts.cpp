/*
 * Exercises the meal-count export in two ways: through the TfExportPoctu window and by calling
 * TMealCountExport::Export directly. Both run against a database that TProgramDatabase opens and
 * FixtureCanteen fills. Each test first empties pocty_jidel, and Figures reads back the table's
 * row count and the sums of Kusu and VydanoKusu. TDialogScript answers every message box the
 * export raises, and Done and Failures report whether each expected message came. All tests share
 * the one database and run in declaration order, which is why each one resets the table itself.
 */
#include "FittingTexts.h"
#include "data/SqlRoutines.h"
#include "data/TADOQueryTorvik.h"
#include "data/TDbConnection.h"
#include "reports/TMealCountExport.h"
#include "reports/TfExportPoctu.h"

#include "FixtureCanteen.h"
#include "TDialogScript.h"
#include "TProgramDatabase.h"

#include <QDir>
#include <QTest>
#include <QThread>
#include <QTimer>

using namespace Qt::StringLiterals;

// The meal-count export window and its logic on the fixture canteen.
class TstMealCounts : public QObject
{
    Q_OBJECT

private:
    // Rows, pieces and pieces dispensed in pocty_jidel.
    static QList<int> Figures()
    {
        TADOQueryTorvik query(nullptr, u"Pocty"_s);
        // IFNULL turns the sums of an empty table into 0, so an emptied table reads as {0, 0, 0};
        // a failed query returns an empty list, which no three-figure comparison accepts.
        if (!query.OpenText(u"SELECT COUNT(*) AS n, IFNULL(SUM(Kusu), 0) AS k, "
                            "IFNULL(SUM(VydanoKusu), 0) AS v FROM pocty_jidel"_s))
            return {};
        return {query.Value(u"n"_s).toInt(), query.Value(u"k"_s).toInt(),
                query.Value(u"v"_s).toInt()};
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_db.OpenWithTables(), qPrintable(m_db.ErrorText()));
        QVERIFY(ExecMulti(FixtureCanteen::BuffetTables() + FixtureCanteen::Rows()) >= 0);
    }

    void cleanupTestCase() { TDbConnection::SetProgram(nullptr); }

    void windowAsksOnceAndReplaces()
    {
        QVERIFY(ExecSQL(u"DELETE FROM pocty_jidel"_s) >= 0);
        TfExportPoctu window(m_db.MainSetFile(), nullptr);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // A new window starts on today's date, so the range is set by hand to cover the fixture's
        // March rows.
        QCOMPARE(window.First(), QDate::currentDate());
        window.SetRange(QDate(2026, 3, 10), QDate(2026, 3, 20));
        QVERIFY(window.grab().save(QDir::currentPath() + u"/exportpoctu.png"_s));
        // Fails with the clipped captions listed when any label or button is too narrow for its
        // text.
        QVERIFY2(ClippedTexts(&window).isEmpty(), qPrintable(ClippedTexts(&window).join(u"; "_s)));
        {
            TDialogScript script;
            script.Expect(u"Počty objednávek na období od 10.3.2026 do 20.3.2026 byly exportovány do skladu."_s, u"Ok"_s);
            // The window's events keep turning while the export runs on its worker, and the
            // window takes no input meanwhile.
            bool turnedWhileDisabled = false;
            // A zero-delay timer fires only when the event loop turns. During Run that happens
            // while the export waits on its worker, so the lambda sees the window as it is
            // mid-export.
            QTimer::singleShot(0, &window, [&] { turnedWhileDisabled = !window.isEnabled(); });
            window.Run();
            QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
            QVERIFY(turnedWhileDisabled);
            QVERIFY(window.isEnabled());
        }
        // The period yields five rows holding seven pieces, of which four were dispensed.
        QCOMPARE(Figures(), (QList<int>{5, 7, 4}));
        // The whole month overlaps: one question; "Ne" keeps what is there.
        window.SetRange(QDate(2026, 3, 1), QDate(2026, 3, 31));
        // This marks the table so that a kept set can be told apart from a rebuilt one. The sum
        // moves from 7 to 105 only if the rows of 10 March held 2 pieces before.
        QVERIFY(ExecSQL(u"UPDATE pocty_jidel SET Kusu = 100 WHERE Datum = '2026-03-10'"_s) > 0);
        {
            TDialogScript script;
            script.Expect(u"Počty v tomto období byly již vytvořeny. Vytvořit znovu ?"_s, u"Ne"_s);
            window.Run();
            QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
            // The button the question offers by default must be the one that keeps the existing
            // counts.
            QCOMPARE(script.LastRequest().buttonCaptions.value(script.LastRequest().defaultButton),
                     u"Ne"_s);
        }
        QCOMPARE(Figures(), (QList<int>{5, 105, 4}));
        {
            TDialogScript script;
            // Shorter texts than the full messages above: Expect is matched against part of the
            // message.
            script.Expect(u"Vytvořit znovu ?"_s, u"Ano"_s);
            script.Expect(u"byly exportovány do skladu."_s, u"Ok"_s);
            window.Run();
            QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        }
        // Answering "Ano" rebuilds the period, so the 100 is gone and the sums return to 5, 7 and
        // 4.
        QCOMPARE(Figures(), (QList<int>{5, 7, 4}));
    }

    void aFailingStatementKeepsTheOldCounts()
    {
        QVERIFY(ExecSQL(u"DELETE FROM pocty_jidel"_s) >= 0);
        // A first, successful export fills the table, so the failing run has old counts it must
        // keep.
        QVERIFY(TMealCountExport::Export(m_db.MainSetFile(), QDate(2026, 3, 1), QDate(2026, 3, 31)).isEmpty());
        // A column the statement writes is gone: the insert fails after the delete.
        QVERIFY(ExecSQL(u"ALTER TABLE pocty_jidel DROP COLUMN VydanoKusu"_s) >= 0);
        TDialogScript script;
        script.Expect(u"Unknown column 'vydanokusu'"_s, u"Ok"_s);
        const QString error =
            TMealCountExport::Export(m_db.MainSetFile(), QDate(2026, 3, 1), QDate(2026, 3, 31));
        // The column is restored before any check, so a failing comparison does not leave the
        // table broken for the next test.
        QVERIFY(ExecSQL(u"ALTER TABLE pocty_jidel ADD COLUMN VydanoKusu INT NOT NULL DEFAULT 0"_s) >= 0);
        QCOMPARE(error, u"Export počtů do skladu se nezdařil, počty období zůstaly beze změny."_s);
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        // The five rows from the first export are still there after the failed run.
        QCOMPARE(Figures().value(0), 5);
    }

    void twoSeatsAtOnceLeaveOneSet()
    {
        QVERIFY(ExecSQL(u"DELETE FROM pocty_jidel"_s) >= 0);
        const QString mainSet = m_db.MainSetFile();
        QString errors[2];
        std::unique_ptr<QThread> seats[2];
        for (int i = 0; i < 2; ++i) {
            // Each thread writes only its own slot of errors. The lambda takes a copy of the main
            // set's path rather than reaching into m_db.
            seats[i].reset(QThread::create([&errors, i, mainSet] {
                errors[i] = TMealCountExport::Export(mainSet, QDate(2026, 3, 1), QDate(2026, 3, 31));
            }));
            seats[i]->start();
        }
        for (auto &seat : seats)
            QVERIFY(seat->wait(60000));
        QCOMPARE(errors[0], QString());
        QCOMPARE(errors[1], QString());
        // Both exports succeeded, yet the table holds one set: five rows and seven pieces, not
        // doubled.
        QCOMPARE(Figures(), (QList<int>{5, 7, 4}));
    }

private:
    // Shared by all tests; opened with its tables in initTestCase.
    TProgramDatabase m_db{u"mealcounts"_s};
};

QTEST_MAIN(TstMealCounts)
#include "tst_mealcounts.moc"
