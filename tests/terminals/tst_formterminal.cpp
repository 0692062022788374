#include "FittingTexts.h"
#include "TDialogScript.h"
#include "TProgramDatabase.h"
#include "TSimulatedExecutor.h"
#include "TSimulatedRouter.h"
#include "data/SqlRoutines.h"
#include "data/TDbConnection.h"
#include "terminals/TAktualizaceStrav.h"
#include "terminals/TFormTerminal.h"
#include "terminals/TIOTerminal.h"
#include "terminals/TTerminalKD.h"

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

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
        script.Expect(u"Data úspěšně přenesena"_s, u"Ok"_s);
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
        QVERIFY2(ClippedTexts(&window).isEmpty(), qPrintable(ClippedTexts(&window).join(u"; "_s)));
    }

    // While a download waits for the router the window keeps painting and counting seconds,
    // but nothing in it can start another exchange and it cannot be closed; the outcome is told.
    void exchangeHoldsTheWindow()
    {
        QVERIFY(ExecSQL(u"UPDATE tzdrojeobj SET DataVT = 1, Datum1 = '2026-03-02', Datum2 = "
                        "'2026-03-09', TOData = 20 WHERE ZdrojObj_Id = 4"_s)
                >= 0);
        QTemporaryDir folder;
        TSimulatedRouter router(folder.path());
        TTerminalKD driver(20, 5, folder.path(), 4);
        driver.SetMainSetFile(m_db.MainSetFile());
        TAktualizaceStrav layer;
        layer.SetMode(TAktualizaceStrav::Router);
        layer.SetRouterDriver(&driver);
        TFormTerminal window(layer);
        window.Refresh();
        window.ServiceBox()->setChecked(true);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.DownloadButton()->isEnabled());

        router.Script(TSimulatedRouter::Counts(1, 0));
        router.Script(TSimulatedRouter::Counts(1, 0, {}, 3500));
        QStringList seen;
        QTimer::singleShot(2200, this, [&] {
            const bool anyEnabled
                = window.DownloadButton()->isEnabled() || window.SendButton()->isEnabled()
                  || window.CloseButton()->isEnabled() || window.ServiceBox()->isEnabled()
                  || window.BlockButton()->isEnabled();
            seen << (anyEnabled ? u"enabled"_s : u"disabled"_s);
            window.reject();
            seen << (window.isVisible() ? u"open"_s : u"closed"_s);
            seen << window.RunningLabel()->text();
            window.grab().save(QCoreApplication::applicationDirPath()
                               + u"/formterminal-running.png"_s);
        });
        TDialogScript script;
        script.Expect(u"Skutečně stáhnout data z terminálu ?"_s, u"Ano"_s);
        script.Expect(u"Data úspěšně převedena"_s, u"Ok"_s);
        window.DownloadToPc();
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        QCOMPARE(seen.value(0), u"disabled"_s);
        QCOMPARE(seen.value(1), u"open"_s);
        QVERIFY2(seen.value(2).startsWith(u"Probíhá výměna dat: "_s)
                     && seen.value(2) != u"Probíhá výměna dat: 0 s"_s,
                 qPrintable(seen.join(u'|')));
        QVERIFY(window.CloseButton()->isEnabled() && window.SendButton()->isEnabled());
        QVERIFY(window.RunningLabel()->text().isEmpty());

        // Blocking the whole canteen asks first; "Ne" sends nothing.
        {
            TDialogScript ask;
            ask.Expect(u"Opravdu zablokovat všechny terminály ?"_s, u"Ne"_s);
            window.Block(true);
            ask.Expect(u"Opravdu odblokovat všechny terminály ?"_s, u"Ne"_s);
            window.Block(false);
            QVERIFY2(ask.Done(), qPrintable(ask.Failures().join(u'\n')));
        }
        QCOMPARE(router.Requests(), (QStringList{u"O00"_s, u"Y"_s}));
        window.reject();
        QVERIFY(!window.isVisible());
    }

    // On the command queue, giving up on a time-out leaves no older reading shown as the
    // terminals' clock.
    void unansweredTimeIsUnknown()
    {
        QVERIFY(ExecSQL(u"UPDATE tzdrojeobj SET TOComC = 1 WHERE ZdrojObj_Id = 4"_s) >= 0);
        std::unique_ptr<TDbConnection> own = m_db.Connect();
        QVERIFY(own && own->IsOpen());
        TSimulatedExecutor executor(own.get());
        TIOTerminal queue(4);
        TAktualizaceStrav layer;
        layer.SetMode(TAktualizaceStrav::Queue);
        layer.SetQueueDriver(&queue);
        TFormTerminal window(layer);
        TSimulatedExecutor::TAnswer time = TSimulatedExecutor::Result(1);
        time.terminalTime = QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9));
        executor.Script(time);
        window.ReadTerminalTime();
        QCOMPARE(window.TimeLabel()->text(), u"čtvrtek  05.03.2026 14:07:09"_s);

        TSimulatedExecutor::TAnswer never;
        never.silent = true;
        executor.Script(never);
        TDialogScript script;
        script.Expect(u"Opakovat příkaz ?"_s, u"Ne"_s);
        window.ReadTerminalTime();
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        QCOMPARE(window.TimeLabel()->text(), u"Čas v terminálu není známý"_s);
    }

    // The router chosen without its folder: refused as the command refuses it, and no request
    // file lands in the folder the program runs in.
    void routerWithoutFolderIsRefused()
    {
        QVERIFY(ExecSQL(u"UPDATE tzdrojeobj SET DataVT = 0 WHERE ZdrojObj_Id = 4"_s) >= 0);
        TTerminalKD driver(2, 1, QString(), 4);
        driver.SetMainSetFile(m_db.MainSetFile());
        TAktualizaceStrav layer;
        layer.SetMode(TAktualizaceStrav::Router);
        layer.SetRouterDriver(&driver);
        TFormTerminal window(layer);
        window.Refresh();
        window.FirstWeek()->setDate(QDate(2026, 3, 2));
        TDialogScript script;
        script.Expect(u"Skutečně poslat data do terminálu ?"_s, u"Ano"_s);
        script.Expect(u"Není zadána cesta k programu GRouter"_s, u"Ok"_s);
        window.SendToTerminal();
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        QVERIFY(!QFile::exists(QDir::current().filePath(u"Request.cfg"_s)));
        QVERIFY(window.SendButton()->isEnabled());
    }

private:
    TProgramDatabase m_db{u"formterminal"_s};
};

QTEST_MAIN(TstFormTerminal)
#include "tst_formterminal.moc"
