#include "TDialogScript.h"
#include "TProgramDatabase.h"
#include "WhenReady.h"
#include "app/TMainVars.h"
#include "base/CodePage.h"
#include "base/RegistryStore.h"
#include "base/TProgram.h"
#include "chips/TFormCipy.h"
#include "controls/TDBGridX.h"
#include "data/SqlRoutines.h"
#include "data/TADOQueryX.h"
#include "data/TDbConnection.h"
#include "data/TLogger.h"
#include "data/TSQLFuncions.h"
#include "payments/TFormZapisPlatby.h"
#include "ui/TfMainOld.h"
#include "users/RightsCatalogue.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

// The chips in the main window: the desk reader typing into the window (its keys sent where a
// real keyboard sends them, to the control with the focus), the two offers of a chip read, and
// the four chip commands with their rights, shortcuts and the list read again on the same row.
class TstMainChips : public QObject
{
    Q_OBJECT

private:
    static QString Text(const QString &sql) { return TSQLFuncions().FirstText(sql); }

    // The reader's keys: "[", the characters, Enter, each a key press and release.
    void Read(const QString &keys)
    {
        QWidget *target = m_main->focusWidget() ? m_main->focusWidget() : m_main.get();
        for (QChar c : keys) {
            if (c == u'\r') {
                QTest::keyClick(target, Qt::Key_Return);
            } else if (c == u'[') {
                QTest::keyClick(target, Qt::Key_BracketLeft);
            } else if (c.isDigit()) {
                QTest::keyClick(target, Qt::Key(Qt::Key_0 + c.digitValue()));
            } else {
                QTest::keyClick(target, Qt::Key(Qt::Key_A + (c.unicode() - u'A')));
            }
            target = m_main->focusWidget() ? m_main->focusWidget() : m_main.get();
        }
    }

    bool Reload()
    {
        QSignalSpy loaded(m_main.get(), &TfMainOld::ListLoaded);
        m_main->LoadList();
        return loaded.wait(5000);
    }

    // The list reads itself again after a chip command.
    bool Reloaded(QSignalSpy &loaded) { return !loaded.isEmpty() || loaded.wait(5000); }

    // Runs a chip command, answers its question "Ano" and its closing message, and waits for
    // the list it reads again.
    void AnsweredAndReloaded(const std::function<void()> &command, const QString &question,
                             const QString &done)
    {
        QSignalSpy loaded(m_main.get(), &TfMainOld::ListLoaded);
        TDialogScript script;
        script.Expect(question, u"Ano"_s);
        script.Expect(done, u"Ok"_s);
        command();
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        QVERIFY(Reloaded(loaded));
    }

    int CurrentBoarder() const { return m_main->List()->AsInteger(u"Stravnik_Id"_s); }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_db.OpenWithTables(), qPrintable(m_db.ErrorText()));
        RegistryStore::SetFolder(m_registry.path());
        TProgram::SetFolder(m_folder.path());
        QVERIFY(QFile::copy(m_db.MainSetFile(), m_folder.filePath(u"MainSet.dat"_s)));
        m_vars = std::make_unique<TMainVars>();
        m_vars->AttachConnection(TDbConnection::Program());
        m_vars->Rights.SetUser(1, u"Správce"_s);
        m_main = std::make_unique<TfMainOld>(*m_vars);
        m_main->SetPeriod(3, 2026);
        // Shortcuts work in the active window only.
        m_main->show();
    }

    void cleanupTestCase()
    {
        m_main.reset();
        m_vars.reset();
        TProgram::SetStarted(false);
        TProgram::SetFolder({});
        TDbConnection::SetProgram(nullptr);
    }

    // Three boarders in March 2026, each with a chip; Dvořák's period ended before. Chip 104 is
    // in stock.
    void init()
    {
        m_vars->Rights.SetRights(QString(TRightsManager::RightCount, u'1'));
        QVERIFY(
            ExecMulti(QStringList{
                u"DELETE FROM tcipy"_s, u"DELETE FROM tstravnici"_s,
                u"DELETE FROM tstravnicistat"_s,
                u"INSERT INTO tstravnicistat (Stravnik_Id, StravnikPrijmeni, StravnikJmeno) VALUES "
                "(1, 'Adámek', 'Jan'), (2, 'Malá', 'Eva'), (3, 'Dvořák', 'Petr'), (4, 'Zíka', 'Ota')"_s,
                u"INSERT INTO tstravnici (Stravnici_Id, Stravnik_Id, PlatnostOd, PlatnostDo, "
                u"Cip_Id) VALUES "
                "(11, 1, '2026-01-01', NULL, 101), (21, 2, '2026-01-01', NULL, 102), "
                "(31, 3, '2020-01-01', '2020-12-31', 103), (41, 4, '2026-01-01', NULL, 0)"_s,
                u"INSERT INTO tcipy (Cip_Id, CipKod, CipPoradCislo, CipStav) VALUES "
                "(101, 'A0000001', '0001', 0), (102, 'A0000002', '0002', 0), "
                "(103, 'A0000003', '0003', 0), (104, 'A0000004', '0004', 1)"_s})
            >= 0);
        QFile::remove(m_folder.filePath(u"Set.ini"_s));
        // A modal window of an earlier test may have taken the activation with it.
        m_main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
        m_main->StartProgram(u"Obrisk"_s);
        QVERIFY(Reload());
        m_main->List()->First();
        m_main->Grid()->setFocus();
    }

    // A chip of a boarder in the list finds his row; the search is written to the program log.
    void readerFindsTheBoarder()
    {
        QCOMPARE(CurrentBoarder(), 1);
        TDialogScript script;
        Read(u"[00A0000002\r"_s);
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        QCOMPARE(CurrentBoarder(), 2);
        QFile log(TLogger::Folder() + TLogger::ProgramFileName(QDate::currentDate()));
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(DecodeTextFile(log.readAll())
                    .contains(u"Hledani stravnika cteckou Nalezen - (Str : Malá Eva, ID : 2, Kod : "
                              "A0000002, ID : 102) Hledan - (IDStr : 2, Kod : A0000002)"_s));
        QVERIFY(!m_main->SearchField()->isVisible());
    }

    // Readers of the "Mifare" kind send the bytes the other way round.
    void readerWithReversedBytes()
    {
        QFile ini(m_folder.filePath(u"Set.ini"_s));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[System]\r\nKlavCtecka=1\r\n");
        ini.close();
        m_main->StartProgram(u"Obrisk"_s);
        QVERIFY(m_main->ChipReader().ReversedBytes());
        TDialogScript script;
        Read(u"[00020000A0\r"_s);
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        QCOMPARE(CurrentBoarder(), 2);
    }

    // A boarder without a period in the month leaves the list where it was and warns.
    void readerBoarderNotListed()
    {
        m_main->List()->Locate(u"Stravnik_Id"_s, 4);
        TDialogScript script;
        script.Expect(u"Hledaný strávník nebyl nalezen !!!\nZkuste přiložit čip znovu."_s, u"Ok"_s);
        Read(u"[00A0000003\r"_s);
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        QCOMPARE(CurrentBoarder(), 4);
    }

    // A chip in stock is offered to the selected row's period, which is then shown with it.
    void readerOffersAFreeChip()
    {
        m_main->List()->Locate(u"Stravnik_Id"_s, 4);
        QSignalSpy loaded(m_main.get(), &TfMainOld::ListLoaded);
        TDialogScript script;
        script.Expect(u"Strávník : Zíka Ota\nČip : A0000004 (0004)"_s, u"Ano"_s);
        script.Expect(u"Čip byl přidán."_s, u"Ok"_s);
        Read(u"[00A0000004\r"_s);
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        QVERIFY(Reloaded(loaded));
        QCOMPARE(CurrentBoarder(), 4);
        QCOMPARE(m_main->List()->AsString(u"CipKod"_s), u"A0000004"_s);
    }

    // With "openplatbacip" an assignment opens the payment dialog on the chip deposit.
    void assignmentOpensTheChipDeposit()
    {
        QVERIFY(ExecMulti(QStringList{
                    u"DELETE FROM tnastaveni"_s,
                    u"INSERT INTO tnastaveni (NaslCislo, openplatbacip) VALUES (0, 1)"_s,
                    u"DELETE FROM tdruhplatby"_s,
                    u"INSERT INTO tdruhplatby (DruhPlatby_Id, DruhPlatbyTxt, DruhPlatbyTyp, "
                    u"DruhPlatbyKonto) "
                    "VALUES (1, 'Stravné', 1, 1), (2, 'Záloha za čip', 2, 0)"_s})
                >= 0);
        m_main->List()->Locate(u"Stravnik_Id"_s, 4);
        QString kind;
        WhenReady(
            this, [this] { return m_main->PaymentDialog()->isVisible(); },
            [this, &kind] {
                kind = m_main->PaymentDialog()->KindBox()->currentText();
                m_main->PaymentDialog()->reject();
            });
        TDialogScript script;
        script.Expect(u"Opravdu přiřadit čip vybranému strávníkovi ?"_s, u"Ano"_s);
        script.Expect(u"Čip byl přidán."_s, u"Ok"_s);
        Read(u"[00A0000004\r"_s);
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        QCOMPARE(kind, u"Záloha za čip"_s);
        QVERIFY(ExecSQL(u"UPDATE tnastaveni SET openplatbacip = 0"_s) >= 0);
    }

    void readerOffersAnUnknownCode()
    {
        m_main->List()->Locate(u"Stravnik_Id"_s, 4);
        TDialogScript script;
        script.Expect(u"Čip není v databázi. Vyberte operaci."_s, u"Databáze"_s);
        Read(u"[00B0000009\r"_s);
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        QCOMPARE(Text(u"SELECT CONCAT_WS('|', CipStav, (SELECT COUNT(*) FROM tstravnici S WHERE "
                      u"S.Cip_Id = C.Cip_Id)) "
                      "FROM tcipy C WHERE CipKod = 'B0000009'"_s),
                 u"1|0"_s);
    }

    // The keys of a code never reach the list's own search, and its Enter opens no boarder
    // window; a letter typed by hand still starts the search.
    void readerKeysStayOutOfTheList()
    {
        bool opened = false;
        WhenReady(
            this, [] { return QApplication::activeModalWidget() != nullptr; },
            [&opened] {
                opened = true;
                QApplication::activeModalWidget()->close();
            });
        TDialogScript script;
        Read(u"[00A0000002\r"_s);
        QTest::qWait(100);
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        QVERIFY(!opened);
        QVERIFY(!m_main->SearchField()->isVisible());
        QTest::keyClick(m_main->Grid(), Qt::Key_M);
        QVERIFY(m_main->SearchField()->isVisible());
        QCOMPARE(m_main->SearchField()->text().left(1), u"M"_s);
        QTest::keyClick(m_main->SearchField(), Qt::Key_Escape);
        // Eight characters and Enter read nothing, and that Enter is the reader's too; the
        // next Enter is the operator's and opens the boarder window.
        m_main->Grid()->setFocus();
        Read(u"[12345678\r"_s);
        QTest::qWait(100);
        QVERIFY(!opened);
        QVERIFY(!m_main->ChipReader().Collecting());
        QTest::keyClick(m_main->Grid(), Qt::Key_Return);
        QTRY_VERIFY(opened);
    }

    void commandsAndRights()
    {
        const QList<QAction *> actions = {m_main->BlockChipAction(), m_main->UnblockChipAction(),
                                          m_main->AssignChipAction(), m_main->TakeBackChipAction()};
        QStringList texts;
        for (QAction *action : actions)
            texts.append(action->text());
        QCOMPARE(texts, QStringList({u"Zablokovat čip"_s, u"Odblokovat čip"_s,
                                     u"Přiřadit volný čip"_s, u"Odebrat čip"_s}));
        QCOMPARE(m_main->AssignChipAction()->shortcut(), QKeySequence(Qt::Key_F8));
        QCOMPARE(m_main->TakeBackChipAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F8));
        QMenu *boarderMenu = m_main->menuBar()->actions().constFirst()->menu();
        for (QAction *action : actions)
            QVERIFY(boarderMenu->actions().contains(action));
        m_main->UpdateActions();
        for (QAction *action : actions)
            QVERIFY(action->isEnabled());
        // Each needs its right: 12 both blocking commands, 13 assigning, 14 taking back.
        QString rights(TRightsManager::RightCount, u'1');
        rights[Right::ChipBlock - 1] = u'0';
        m_vars->Rights.SetRights(rights);
        m_main->UpdateActions();
        QCOMPARE(QList<bool>({actions[0]->isEnabled(), actions[1]->isEnabled(),
                              actions[2]->isEnabled(), actions[3]->isEnabled()}),
                 QList<bool>({false, false, true, true}));
        rights = QString(TRightsManager::RightCount, u'1');
        rights[Right::ChipAssign - 1] = u'0';
        rights[Right::ChipRemove - 1] = u'0';
        m_vars->Rights.SetRights(rights);
        m_main->UpdateActions();
        QCOMPARE(QList<bool>({actions[0]->isEnabled(), actions[1]->isEnabled(),
                              actions[2]->isEnabled(), actions[3]->isEnabled()}),
                 QList<bool>({true, true, false, false}));
        // Without the right the command does nothing, whatever calls it.
        TDialogScript script;
        m_main->TakeBackChip();
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
    }

    // Blocking shows "B" in the row's column "S" after the list is read again on the same row;
    // unblocking takes it away.
    void blockAndUnblock()
    {
        m_main->List()->Locate(u"Stravnik_Id"_s, 2);
        AnsweredAndReloaded([this] { m_main->BlockChipAction()->trigger(); },
                            u"Opravdu zablokovat čip ?"_s, u"Čip zablokován."_s);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(CurrentBoarder(), 2);
        QCOMPARE(m_main->List()->AsString(u"CStav"_s), u"B"_s);
        AnsweredAndReloaded([this] { m_main->UnblockChipAction()->trigger(); },
                            u"Opravdu odblokovat čip ?"_s, u"Čip odblokován."_s);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(CurrentBoarder(), 2);
        QCOMPARE(m_main->List()->AsString(u"CStav"_s), QString());
    }

    // "Odebrat čip" (Ctrl+F8) takes the chip, blocked; "Přiřadit volný čip" (F8) lists it among
    // the free chips and gives it to another boarder.
    void takeBackAndAssignAgain()
    {
        m_main->List()->Locate(u"Stravnik_Id"_s, 2);
        AnsweredAndReloaded(
            [this] { QTest::keyClick(m_main->Grid(), Qt::Key_F8, Qt::ControlModifier); },
            u"Opravdu odebrat čip ?"_s, u"Čip byl odebrán."_s);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(CurrentBoarder(), 2);
        QCOMPARE(m_main->List()->AsString(u"CipKod"_s), QString());
        QCOMPARE(Text(u"SELECT CipStav FROM tcipy WHERE Cip_Id = 102"_s), u"2"_s);

        m_main->List()->Locate(u"Stravnik_Id"_s, 4);
        QStringList offered;
        WhenReady(
            this, [this] { return m_main->ChipList()->isVisible(); },
            [this, &offered] {
                TFormCipy *list = m_main->ChipList();
                offered = list->List()->ColumnValues(u"Cip_Id"_s);
                list->List()->Locate(u"Cip_Id"_s, 102);
                list->Button(u"Přiřadit čip"_s)->click();
            });
        QSignalSpy loaded(m_main.get(), &TfMainOld::ListLoaded);
        TDialogScript script;
        script.Expect(u"Čip byl přidán."_s, u"Ok"_s);
        QTest::keyClick(m_main->Grid(), Qt::Key_F8);
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        QCOMPARE(offered, QStringList({u"102"_s, u"104"_s}));
        QVERIFY(Reloaded(loaded));
        QCOMPARE(CurrentBoarder(), 4);
        QCOMPARE(m_main->List()->AsString(u"CipKod"_s), u"A0000002"_s);
        QCOMPARE(m_main->List()->AsString(u"CStav"_s), QString());
    }

private:
    TProgramDatabase m_db{u"mainchips"_s};
    QTemporaryDir m_registry;
    QTemporaryDir m_folder;
    std::unique_ptr<TMainVars> m_vars;
    std::unique_ptr<TfMainOld> m_main;
};

QTEST_MAIN(TstMainChips)
#include "tst_mainchips.moc"
