/*
 * Opens the test database as the program would. It then checks that TLiveQueries collects
 * TADOQueryX objects from given parent objects and formats one line per query. It also checks that
 * a burst of opens and closes raises Changed only once.
 */
#include "TTestDatabase.h"
#include "data/TADOQueryX.h"
#include "data/TLiveQueries.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

// The inspector's list of live queries on the real server.
class TstLiveQueries : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY2(m_db.OpenAsProgram(), qPrintable(m_db.ErrorText())); }

    void listsOpenAndClosedQueries()
    {
        QObject window;
        QObject panel(&window);
        auto *open = new TADOQueryX(&panel, u"qSeznam"_s);
        auto *closed = new TADOQueryX(&window, u"qEditor"_s);
        QVERIFY(open->OpenText(u"SELECT 1 UNION SELECT 2 UNION SELECT 3"_s));
        const QList<TLiveQueries::TEntry> entries = TLiveQueries::Collect({&window, &panel});
        QCOMPARE(entries.size(), 2);
        QStringList lines;
        for (const TLiveQueries::TEntry &entry : entries)
            lines.append(TLiveQueries::LineText(entry));
        // The lines are sorted so the checks do not depend on Collect's order.
        lines.sort();
        // A closed query shows only its name and padding. An open one adds its row count, here 3,
        // and its time in ms.
        QCOMPARE(lines.at(0), u"qEditor  "_s);
        QVERIFY2(QRegularExpression(u"^qSeznam  3 - \\d+ ms$"_s).match(lines.at(1)).hasMatch(),
                 qPrintable(lines.at(1)));
        // Deleting the open query removes it from the list, leaving qEditor, which window owns.
        delete open;
        QCOMPARE(TLiveQueries::Collect({&window}).size(), 1);
        Q_UNUSED(closed);
    }

    // A burst of opens and closes is told once.
    void changesAreCoalesced()
    {
        TLiveQueries live;
        QSignalSpy changed(&live, &TLiveQueries::Changed);
        TADOQueryX query(nullptr, u"q"_s);
        for (int i = 0; i < 5; ++i) {
            QVERIFY(query.OpenText(u"SELECT 1"_s));
            query.Close();
        }
        // After the first Changed, another 200 ms catches any late second signal.
        QVERIFY(changed.wait(2000));
        QTest::qWait(200);
        QCOMPARE(changed.size(), 1);
    }

private:
    // The database is opened in initTestCase before any test runs.
    TTestDatabase m_db{u"livequeries"_s};
};

QTEST_GUILESS_MAIN(TstLiveQueries)
#include "tst_livequeries.moc"
