#include "TDialogScript.h"
#include "TProgramDatabase.h"
#include "TSimulatedRouter.h"
#include "data/SqlRoutines.h"
#include "data/TDbConnection.h"
#include "terminals/TAktualizaceStrav.h"
#include "terminals/TFormTerminal.h"
#include "terminals/TTerminalKD.h"

#include <QApplication>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The terminal window on line and through the simulated router: the pickers snap to Mondays,
// the actions follow where the data are, a send asks first and refuses weeks out of order.
class TstFormTerminal : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(m_db.OpenWithTables(), qPrintable(m_db.ErrorText()));
        QVERIFY(ExecMulti(QStringList{
                    u"INSERT INTO tzdrojeobj (ZdrojObj_Id, ZdrojObjTxt, DataVT, TOData, TOCom) "
                    "VALUES (4, 'Terminály', 0, 2, 1)"_s,
                    u"INSERT INTO tcipy (Cip_Id, CipKod, CipStav) VALUES (1, '00A1B2C3', 0)"_s,
                    u"INSERT INTO tstravnicistat (Stravnik_Id, StravnikPrijmeni, StravnikJmeno) "
                    "VALUES (7, 'Novák', 'Jan')"_s,
                    u"INSERT INTO tstravnici (Stravnik_Id, PlatnostOd, Kategorie_Id, Cip_Id) "
                    "VALUES (7, '2026-01-01', 1, 1)"_s})
                >= 0);
    }

    void cleanupTestCase() { TDbConnection::SetProgram(nullptr); }

    void onLine()
    {
        TAktualizaceStrav layer;
        TFormTerminal window(layer);
        window.Refresh();
        const QDate monday = TAktualizaceStrav::Monday(QDate::currentDate());
        QCOMPARE(window.FirstWeek()->date(), monday);
        QCOMPARE(window.SecondWeek()->date(), monday.addDays(7));
        QVERIFY(window.SendButton()->isEnabled());
        QVERIFY(!window.DownloadButton()->isEnabled());

        window.FirstWeek()->setDate(QDate(2026, 3, 4));
        QCOMPARE(window.FirstWeek()->date(), QDate(2026, 3, 2));
        QCOMPARE(window.SecondWeek()->date(), QDate(2026, 3, 9));
        window.SecondWeek()->setDate(QDate(2026, 3, 19));
        QCOMPARE(window.SecondWeek()->date(), QDate(2026, 3, 16));

        QVERIFY(!window.BlockButton()->isEnabled());
        window.ServiceBox()->setChecked(true);
        QVERIFY(window.BlockButton()->isEnabled() && window.UnblockButton()->isEnabled());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(
            window.grab().save(QCoreApplication::applicationDirPath() + u"/formterminal.png"_s));
    }

    void sendThroughTheRouter()
    {
        QTemporaryDir folder;
        TSimulatedRouter router(folder.path());
        TTerminalKD driver(2, 1, folder.path(), 4);
        driver.SetMainSetFile(m_db.MainSetFile());
        TAktualizaceStrav layer;
        layer.SetMode(TAktualizaceStrav::Router);
        layer.SetRouterDriver(&driver);
        TFormTerminal window(layer);
        window.Refresh();

        {
            window.FirstWeek()->setDate(QDate(2026, 3, 9));
            window.SecondWeek()->setDate(QDate(2026, 3, 2));
            TDialogScript script;
            script.Expect(u"musí být až po"_s, u"Ok"_s);
            window.SendToTerminal();
            QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
            QVERIFY(router.Requests().isEmpty());
        }
        {
            window.FirstWeek()->setDate(QDate(2026, 3, 2));
            TDialogScript script;
            script.Expect(u"1. týden : 02.03.2026\r\n2. týden : 09.03.2026"_s, u"Ne"_s);
            window.SendToTerminal();
            QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
            QVERIFY(router.Requests().isEmpty());
        }
        for (const auto &reply : {TSimulatedRouter::Counts(1, 0), TSimulatedRouter::Counts(1, 0),
                                  TSimulatedRouter::Counts(1, 0), TSimulatedRouter::Counts(1, 0),
                                  TSimulatedRouter::Counts(1, 1), TSimulatedRouter::Counts(1, 0)})
            router.Script(reply);
        TDialogScript script;
        script.Expect(u"Skutečně poslat data do terminálu ?"_s, u"Ano"_s);
        window.SendToTerminal();
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        QCOMPARE(router.Requests().size(), 6);
        QVERIFY(!window.SendButton()->isEnabled());
        QVERIFY(window.DownloadButton()->isEnabled());
        QVERIFY(!window.FirstWeek()->isEnabled());
        QCOMPARE(window.FirstWeek()->date(), QDate(2026, 3, 2));
        QCOMPARE(window.SecondWeek()->date(), QDate(2026, 3, 9));

        router.Script(TSimulatedRouter::Counts(1, 1, {u"S260305001407091"_s}));
        window.ReadTerminalTime();
        QCOMPARE(window.TimeLabel()->text(), u"čtvrtek  05.03.2026 14:07:09"_s);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.grab().save(QCoreApplication::applicationDirPath()
                                   + u"/formterminal-sent.png"_s));
    }

private:
    TProgramDatabase m_db{u"formterminal"_s};
};

QTEST_MAIN(TstFormTerminal)
#include "tst_formterminal.moc"
