/*
 * Runs a real multi-statement SQL batch through ExecMulti and feeds each progress text to the
 * progress window through the status sink. After every text the test records what the window
 * shows: its text, whether it is visible and its percentage. The records must show the window open
 * and counting through the parts, then hidden once the empty closing text arrives.
 */
#include "base/TGlobalStatus.h"
#include "ui/TfSQLProgress.h"
#include "data/SqlRoutines.h"
#include "data/TDbConnection.h"

#include "TDialogScript.h"
#include "TTestDatabase.h"

#include <QTest>

using namespace Qt::StringLiterals;

// The SQL progress window fed by a real multi-statement run.
class TstSqlProgress : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(m_db.OpenAsProgram(), qPrintable(m_db.ErrorText()));
        // The table that the batch inserts into; CREATE TABLE reports 0 rows.
        QCOMPARE(ExecSQL(u"CREATE TABLE tkroky (Krok int)"_s), 0);
    }

    void cleanupTestCase()
    {
        TDbConnection::SetProgram(nullptr);
    }

    void windowFollowsTheRunAndClosesAtItsEnd()
    {
        TDialogScript script;
        TGlobalStatus status;
        TfSQLProgress window(&status);
        struct TSeen
        {
            QString text;
            bool visible;
            int percent;
        };
        QList<TSeen> seen;
        // Each text is passed to the sink first, and the window is read right after, so each
        // record shows the effect of that text.
        const TGlobalStatus::TTextSink sink = status.SqlProgress();
        // Splitting on ';' gives five parts: three inserts, the empty part between ";;" and the
        // empty part after the last ';'.
        const int rows = ExecMulti(u"INSERT INTO tkroky VALUES (1);INSERT INTO tkroky VALUES (2);;"
                                   "INSERT INTO tkroky VALUES (3);"_s,
                                   u';', [&](const QString &text) {
                                       sink(text);
                                       seen.append({window.Text(), window.isVisible(), window.Percent()});
                                   });
        // Only the three inserts add rows; the blank parts add none.
        QCOMPARE(rows, 3);
        // Five parts (two blank), announced in order, then the closing empty text.
        QCOMPARE(seen.size(), 6);
        // Part i of five shows i * 100 / 5 percent: 0, 20, 40, 60 and 80 for parts 0 to 4.
        const QList<int> percents{0, 20, 40, 60, 80};
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(seen.at(i).text, u"MultiComm %1 / 4"_s.arg(i));
            QVERIFY(seen.at(i).visible);
            QCOMPARE(seen.at(i).percent, percents.at(i));
        }
        QVERIFY(!seen.last().visible);
        QVERIFY(!window.isVisible());
        // No message box was expected, and the script must still end satisfied.
        QVERIFY(script.Done());
    }

private:
    TTestDatabase m_db{u"sqlprogress"_s};
};

QTEST_MAIN(TstSqlProgress)
#include "tst_sqlprogress.moc"
