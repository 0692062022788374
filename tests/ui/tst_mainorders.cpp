/*
 * Drives the main window of the meal-ordering program on a seeded test database and checks three
 * of its commands. initTestCase seeds the data, builds one TMainVars and one TfMainOld with every
 * right for March 2026, and loads the boarder list. The test slots then share that window and its
 * rights in the order they are declared. terminalCommand withdraws one right and then grants every
 * right again, so the next test starts from the same rights. Modal windows opened by a command are
 * handled by callbacks registered before the command starts, because the command only returns once
 * its window has closed.
 */
#include "TDialogScript.h"
#include "TProgramDatabase.h"
#include "WhenReady.h"
#include "app/TMainVars.h"
#include "base/RegistryStore.h"
#include "base/TProgram.h"
#include "boarders/TFormUdaje.h"
#include "controls/TStringGridX.h"
#include "data/SqlRoutines.h"
#include "data/TADOQueryX.h"
#include "data/TDbConnection.h"
#include "data/TSQLFuncions.h"
#include "orders/TOrdersPage.h"
#include "payments/TFinancePanel.h"
#include "terminals/TFormTerminal.h"
#include "ui/TfMainOld.h"
#include "users/RightsCatalogue.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The order grid and the terminal window as the main window opens them: the boarder window's
// page " Objednávky a finance " with the grid beside the finance panels, and the terminal command
// with its right.
class TstMainOrders : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The test database is opened with its tables; on failure its error text becomes the test
        // message.
        QVERIFY2(m_db.OpenWithTables(), qPrintable(m_db.ErrorText()));
        // Seed: courses 1 and 2, one category priced for both from 2026-01-01, serving place 1 (ON
        // DUPLICATE KEY UPDATE renames an existing row 1 instead of failing), boarder 1 with one
        // period, orders on 2 and 3 March, and order source 4. Only a negative result counts as
        // failure.
        QVERIFY(
            ExecMulti(QStringList{
                u"INSERT INTO tchody (Chod_Id, ChodTxt, ZkratkaChodu, PoradiChodu, TypChodu) "
                "VALUES (1, 'Oběd 1', 'O1', 1, 1), (2, 'Oběd 2', 'O2', 2, 1)"_s,
                u"INSERT INTO tkategorie (Kategorie_Id, KategorieTxt) VALUES (1, 'Žáci')"_s,
                u"INSERT INTO tcenik (Kategorie_Id, Chod_Id, PlatnostCenyOd, Cena1VcetneDPH, "
                "Cena2VcetneDPH) VALUES (1, 1, '2026-01-01', 30, 60), (1, 2, '2026-01-01', 30, "
                "60)"_s,
                u"INSERT INTO tvydejny (Vydejna_Id, VydejnaTxt) VALUES (1, 'Jídelna') ON "
                "DUPLICATE KEY UPDATE VydejnaTxt = VALUES(VydejnaTxt)"_s,
                u"INSERT INTO tstravnicistat (Stravnik_Id, StravnikPrijmeni, StravnikJmeno) "
                "VALUES (1, 'Adámek', 'Jan')"_s,
                u"INSERT INTO tstravnici (Stravnici_Id, Stravnik_Id, PlatnostOd, Kategorie_Id) "
                "VALUES (11, 1, '2026-01-01', 1)"_s,
                u"INSERT INTO tobjednavky (Stravnik_Id, Datum, Chod_Id, Vydejna_Id, Kusu) VALUES "
                "(1, '2026-03-02', 1, 1, 1), (1, '2026-03-03', 2, 1, 2)"_s,
                u"INSERT INTO tzdrojeobj (ZdrojObj_Id, ZdrojObjTxt) VALUES (4, 'Terminály')"_s})
            >= 0);
        // The registry and the program folder point at temporary directories before TMainVars is
        // built, so what the program stores lands in them.
        RegistryStore::SetFolder(m_registry.path());
        TProgram::SetFolder(m_folder.path());
        // The start files are expected in the program folder; QFile::copy fails if the target
        // already exists.
        QVERIFY(QFile::copy(m_db.MainSetFile(), m_folder.filePath(u"MainSet.dat"_s)));
        m_vars = std::make_unique<TMainVars>();
        m_vars->AttachConnection(TDbConnection::Program());
        m_vars->ApplyTerminalSettings();
        m_vars->Rights.SetUser(1, u"Správce"_s);
        // A string of RightCount '1' characters grants every right, which the enabled actions
        // below rely on.
        m_vars->Rights.SetRights(QString(TRightsManager::RightCount, u'1'));
        m_main = std::make_unique<TfMainOld>(*m_vars);
        // March 2026 is the month that holds the seeded orders.
        m_main->SetPeriod(3, 2026);
        m_main->show();
        m_main->StartProgram(u"Obrisk"_s);
        // The spy is made before LoadList so the signal cannot be missed; wait gives up after 5 s.
        QSignalSpy loaded(m_main.get(), &TfMainOld::ListLoaded);
        m_main->LoadList();
        QVERIFY(loaded.wait(5000));
        // Actions are updated only after the list has loaded and the rights are set.
        m_main->UpdateActions();
    }

    void cleanupTestCase()
    {
        // The window goes before the variables it was built from.
        m_main.reset();
        m_vars.reset();
        TProgram::SetStarted(false);
        TProgram::SetFolder({});
        TDbConnection::SetProgram(nullptr);
    }

    void ordersPageInTheBoarderWindow()
    {
        TFormUdaje *window = m_main->BoarderWindow();
        QVERIFY(window->OrdersPage());
        QVERIFY(window->OrdersPage()->isAncestorOf(window->FinancePanel()));
        bool shown = false;
        QString cell;
        // The check is registered before OpenBoarder, which blocks; reject() in the callback
        // closes the window so OpenBoarder returns and shown and cell can be checked.
        WhenReady(
            this, [window] { return window->isVisible() && window->Loaded(); },
            [&] {
                // The short wait lets the switched page lay out and paint before it is read and
                // grabbed.
                window->Pages()->setCurrentIndex(1);
                QTest::qWait(100);
                cell = window->OrdersPage()->Grid()->Cells(1, 2);
                shown = window->grab().save(QCoreApplication::applicationDirPath()
                                            + u"/boarderwindow-orders.png"_s);
                window->reject();
            });
        m_main->OpenBoarder();
        QVERIFY(shown);
        QCOMPARE(cell, u"1"_s);
    }

    void terminalCommand()
    {
        // Enabled because initTestCase granted every right.
        QVERIFY(m_main->TerminalAction()->isEnabled());
        bool shown = false;
        WhenReady(
            this,
            [] {
                // The terminal window is found as the active modal widget while trigger() runs its
                // loop.
                return qobject_cast<TFormTerminal *>(QApplication::activeModalWidget()) != nullptr;
            },
            [&] {
                auto *window = qobject_cast<TFormTerminal *>(QApplication::activeModalWidget());
                shown = window->SendButton()->isEnabled();
                // accept() ends the modal loop so trigger() returns.
                window->accept();
            });
        m_main->TerminalAction()->trigger();
        QVERIFY(shown);

        m_vars->Rights.SetRights(
            QString(TRightsManager::RightCount, u'1').replace(Right::OfflineTerminal - 1, 1, u'0'));
        m_main->UpdateActions();
        QVERIFY(!m_main->TerminalAction()->isEnabled());
        // Every right is restored so that the next test sees the state built in initTestCase.
        m_vars->Rights.SetRights(QString(TRightsManager::RightCount, u'1'));
        m_main->UpdateActions();
    }

    // "Kalendáře" › "Rozpis objednávek": "Storno" at either question does nothing; "Nové" for
    // the list writes the month's template orders for the boarders shown.
    void templatesFromTheMenu()
    {
        // A template for course 1 with owner 0; its week patterns decide which days get orders.
        QVERIFY(ExecSQL(u"INSERT INTO tsablony (SablonaTxt, TypSablony, Vlastnik_Id, Chod_Id, "
                        "LichyTyden, SudyTyden) VALUES ('Obědy', 0, 0, 1, '11111--', '')"_s) >= 0);
        QVERIFY(m_main->TemplatesAction()->isEnabled());
        // The count is read as text and compared as text after the cancelled run.
        const QString before = TSQLFuncions().FirstText(u"SELECT COUNT(*) FROM tobjednavky"_s);
        {
            TDialogScript script;
            script.Expect(u"Způsob vytvoření objednávek :"_s, u"Nové"_s);
            script.Expect(u"Vyberte druh rozpisu objednávek :"_s, u"Storno"_s);
            m_main->TemplatesAction()->trigger();
            QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        }
        // Answering "Storno" at the second question left the order table untouched.
        QCOMPARE(TSQLFuncions().FirstText(u"SELECT COUNT(*) FROM tobjednavky"_s), before);
        {
            TDialogScript script;
            script.Expect(u"Způsob vytvoření objednávek :"_s, u"Nové"_s);
            script.Expect(u"Vyberte druh rozpisu objednávek :"_s, u"Seznam"_s);
            m_main->TemplatesAction()->trigger();
            QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        }
        // March 2026 has 22 weekdays; the lunch of 2 March was there, now 1 piece.
        QCOMPARE(TSQLFuncions().FirstText(u"SELECT CONCAT(COUNT(*), '/', SUM(Kusu)) FROM tobjednavky "
                                          "WHERE Chod_Id = 1 AND Datum BETWEEN '2026-03-01' AND '2026-03-31'"_s),
                 u"22/22"_s);
        // The main window must be usable again after the dialogs close.
        QVERIFY(m_main->isEnabled());
    }

private:
    TProgramDatabase m_db{u"mainorders"_s};
    QTemporaryDir m_registry;
    QTemporaryDir m_folder;
    std::unique_ptr<TMainVars> m_vars;
    std::unique_ptr<TfMainOld> m_main;
};

QTEST_MAIN(TstMainOrders)
#include "tst_mainorders.moc"
