/*
 * Tests the boarder window TFormUdaje on a real database, driving it as an operator would.
 * OpenWindow builds the window with the shared rights, register and options, opens a boarder's
 * period and waits for LoadFinished. Type fills fields through their edit signals, and
 * TDialogScript answers the questions the window asks. init grants all rights, resets the symbol
 * counter and the printed sheet, and reseeds two boarders, two categories and one chip, so every
 * slot starts from the same rows. The options' callbacks number symbols from m_counter and record
 * printed sheets into m_printed and m_printedCode for the slots to check. Several slots also save
 * screenshots next to the executable and require that no text is clipped.
 */
#include "FittingTexts.h"
#include "TDialogScript.h"
#include "TProgramDatabase.h"
#include "WhenReady.h"
#include "base/TWebCredentials.h"
#include "boarders/TBoarderRecords.h"
#include "boarders/TFormInsert.h"
#include "boarders/TFormStravPlatnost.h"
#include "boarders/TFormUdaje.h"
#include "chips/TfCipyEdit.h"
#include "data/SqlRoutines.h"
#include "data/TDbConnection.h"
#include "data/TSQLFuncions.h"
#include "orders/TOrderEvents.h"
#include "orders/TOrdersPage.h"
#include "parents/TParentAccounts.h"
#include "payments/TFinancePanel.h"
#include "schema/TVersionSteps.h"
#include "users/TRightsManager.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

// The boarder window on a real database: loading, editing, saving with its questions, the
// period commands, the variable symbol and the web log-in data.
class TstFormUdaje : public QObject
{
    Q_OBJECT

private:
    // Reads the first value of a query as text, so checks compare strings built by the query
    // itself.
    static QString Text(const QString &sql) { return TSQLFuncions().FirstText(sql); }

    // Defaults to boarder 1's open period 11. The period date in December 2026 is the month that
    // appears in the window title. The spy is created before Open, so a LoadFinished emitted
    // during Open is not missed.
    std::unique_ptr<TFormUdaje> OpenWindow(int boarderId = 1, int periodId = 11)
    {
        // Every window shares m_rights, m_records and m_options, so a change to the rights made in
        // a slot applies to the windows it opens.
        auto window = std::make_unique<TFormUdaje>(m_rights, *m_records, m_options);
        TStravnik boarder;
        boarder.boarderId = boarderId;
        boarder.periodId = periodId;
        boarder.periodDate = QDate(2026, 12, 1);
        QSignalSpy loaded(window.get(), &TFormUdaje::LoadFinished);
        window->Open(boarder);
        // The page waits for the background reading.
        if (!window->Loaded())
            loaded.wait(5000);
        return window;
    }

    static void Type(QLineEdit *field, const QString &text)
    {
        // As typed: the text changes through the edit's own signals.
        field->setText(text);
        // setText emits only textChanged. textEdited and editingFinished are emitted here as
        // typing and then leaving the field would do, and the slots' checks of Modified and of
        // date and number validation rest on them.
        emit field->textEdited(text);
        emit field->editingFinished();
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_db.OpenWithTables(), qPrintable(m_db.ErrorText()));
        m_mainSet = m_db.MainSetFile();
        // One register shared by all windows and slots, built with the main settings file.
        m_records = std::make_unique<TBoarderRecords>(m_mainSet);
        // The next symbol is "26" followed by the counter padded to four digits, so a counter of 1
        // gives "260001" and 2 gives "260002". Only advanceVarSymbol moves the counter, which lets
        // varSymbol see whether the window advanced it.
        m_options.nextVarSymbol = [this] { return u"26%1"_s.arg(m_counter, 4, 10, QChar(u'0')); };
        m_options.advanceVarSymbol = [this] { ++m_counter; };
        m_options.accessSheetTemplate = [] { return u"Objednávky přes internet\r\nJméno: %0:s\r\nHeslo: %1:s"_s; };
        m_options.printerKeepsDiacritics = [] { return false; };
        // Records the title followed by the lines into m_printed, and the code text into
        // m_printedCode, then reports a successful print.
        m_options.printLines = [this](const QString &title, const QStringList &lines,
                                      const QString &qrText) {
            m_printed = QStringList{title} + lines;
            m_printedCode = qrText;
            return true;
        };
        // The payment code embeds the boarder id, so webLoginAndAccessSheet can check that the
        // sheet carried it.
        m_options.paymentCode = [](int boarderId) { return u"SPD*1.0*X-VS:%1"_s.arg(boarderId); };
    }

    void cleanupTestCase() { TDbConnection::SetProgram(nullptr); }

    void init()
    {
        // 45 ones grant every right; rightsDecideWhatIsEditable sets its own string instead.
        m_rights.SetRights(QString(45, u'1'));
        m_counter = 1;
        m_printed.clear();
        // Boarder 1 has period 10 (2025-09-01 to 2026-06-30, no chip, Brno) and open period 11
        // (category 2, chip 5, Praha). Boarder 2 has the single period 20, holding symbol 555 that
        // the duplicate check finds. None of boarder 1's periods has a symbol.
        QVERIFY(ExecMulti(QStringList{
            u"DELETE FROM tstravnici"_s, u"DELETE FROM tstravnicistat"_s, u"DELETE FROM tkategorie"_s,
            u"DELETE FROM tcipy"_s, u"DELETE FROM webrodicedeti"_s, u"DELETE FROM webrodice"_s,
            u"DELETE FROM webtokeny"_s, u"DELETE FROM weboznameni"_s,
            u"INSERT INTO tkategorie (Kategorie_Id, KategorieTxt) VALUES (1, 'Žáci'), (2, 'Zaměstnanci')"_s,
            u"INSERT INTO tcipy (Cip_Id, CipKod, CipPoradCislo) VALUES (5, '00A1B2C3', '0042')"_s,
            u"INSERT INTO tstravnicistat (Stravnik_Id, StravnikPrijmeni, StravnikJmeno, DatumNarozeni, InkMin) "
            "VALUES (1, 'Nováková', 'Jana', '2012-05-04', 100), (2, 'Dvořák', 'Petr', NULL, NULL)"_s,
            u"INSERT INTO tstravnici (Stravnici_Id, Stravnik_Id, PlatnostOd, PlatnostDo, Kategorie_Id, Cip_Id, StravnikVarSymbol, StravnikMesto) "
            "VALUES (10, 1, '2025-09-01', '2026-06-30', 1, 0, '', 'Brno'), (11, 1, '2026-09-01', NULL, 2, 5, '', 'Praha'), "
            "(20, 2, '2026-01-01', NULL, 1, 0, '555', '')"_s}) >= 0);
    }

    void opensOnTheListRowsPeriod()
    {
        // The window opens on period 11, the second row of the period grid, because that is the
        // period id passed to Open.
        auto window = OpenWindow();
        QVERIFY(window->Loaded());
        QCOMPARE(window->windowTitle(), u"Údaje strávníka : Nováková Jana (1)  - prosinec 2026"_s);
        QCOMPARE(window->Field(u"StravnikPrijmeni"_s)->text(), u"Nováková"_s);
        // Dates show as d.M.yyyy and amounts with a decimal comma and two places. The chip shows
        // as its order number, " - ", then its code.
        QCOMPARE(window->Field(u"DatumNarozeni"_s)->text(), u"4.5.2012"_s);
        QCOMPARE(window->Field(u"InkMin"_s)->text(), u"100,00"_s);
        QCOMPARE(window->Field(u"StravnikMesto"_s)->text(), u"Praha"_s);
        QCOMPARE(window->Combo(u"Kategorie_Id"_s)->currentText(), u"Zaměstnanci"_s);
        QCOMPARE(window->ChipLine()->text(), u"0042 - 00A1B2C3"_s);
        QCOMPARE(window->PeriodGrid()->rowCount(), 2);
        // An open end shows as empty text in the grid.
        QCOMPARE(window->PeriodGrid()->item(1, 1)->text(), QString());
        QCOMPARE(window->PeriodGrid()->currentRow(), 1);
        // Another period shows its own data.
        window->SelectPeriodRow(0);
        QCOMPARE(window->Field(u"StravnikMesto"_s)->text(), u"Brno"_s);
        QCOMPARE(window->PeriodGrid()->item(0, 1)->text(), u"30.6.2026"_s);
        QVERIFY(!window->Modified());
        // Shown at a fixed 1000 by 720 for the screenshot. ClippedTexts must then return nothing.
        window->resize(1000, 720);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QVERIFY(window->grab().save(QCoreApplication::applicationDirPath() + u"/formudaje.png"_s));
        QVERIFY2(ClippedTexts(window.get()).isEmpty(), qPrintable(ClippedTexts(window.get()).join(u"; "_s)));
    }

    void rightsDecideWhatIsEditable_data()
    {
        QTest::addColumn<QList<int>>("granted");
        QTest::addColumn<bool>("fields");
        QTest::addColumn<bool>("category");
        QTest::addColumn<bool>("periods");
        QTest::addColumn<bool>("deletion");
        // Rights are 5, 7, 39 and 40. The category combo needs both 5 and 7: 7 alone enables
        // nothing and 5 alone leaves it disabled. The "Nová platnost" and "Oprava platnosti"
        // buttons follow right 39 and "Zrušit platnost" follows 40.
        QTest::newRow("everything") << QList<int>{5, 7, 39, 40} << true << true << true << true;
        QTest::newRow("fields without the category") << QList<int>{5} << true << false << false << false;
        QTest::newRow("category without fields") << QList<int>{7} << false << false << false << false;
        QTest::newRow("periods only") << QList<int>{39} << false << false << true << false;
        QTest::newRow("period deletion only") << QList<int>{40} << false << false << false << true;
    }

    void rightsDecideWhatIsEditable()
    {
        QFETCH(QList<int>, granted);
        QFETCH(bool, fields);
        QFETCH(bool, category);
        QFETCH(bool, periods);
        QFETCH(bool, deletion);
        // Rights are numbered from 1, so right n is character n - 1 of a string of 45 zeros.
        QString rights(45, u'0');
        for (int right : granted)
            rights[right - 1] = u'1';
        m_rights.SetRights(rights);
        auto window = OpenWindow();
        QCOMPARE(!window->Field(u"StravnikPrijmeni"_s)->isReadOnly(), fields);
        QCOMPARE(window->Combo(u"Trida_Id"_s)->isEnabled(), fields);
        QCOMPARE(window->Combo(u"Kategorie_Id"_s)->isEnabled(), category);
        QCOMPARE(window->Button(u"Nová platnost"_s)->isEnabled(), periods);
        QCOMPARE(window->Button(u"Oprava platnosti"_s)->isEnabled(), periods);
        QCOMPARE(window->Button(u"Zrušit platnost"_s)->isEnabled(), deletion);
        QCOMPARE(window->Button(u"Přidat…"_s)->isEnabled(), fields);
    }

    void savesBothRowsEscaped()
    {
        auto window = OpenWindow();
        QSignalSpy saved(window.get(), &TFormUdaje::Saved);
        // The surname goes to tstravnicistat and the street to the period row in tstravnici, so
        // one save writes both tables. The surname again mixes quotes and a backslash.
        Type(window->Field(u"StravnikPrijmeni"_s), u"O\"Brien \\ 'x'"_s);
        Type(window->Field(u"StravnikUliceCislo"_s), u"Dlouhá 5"_s);
        // Typed with a decimal comma, stored as 12.5.
        Type(window->Field(u"InkMax"_s), u"12,5"_s);
        window->Combo(u"Kategorie_Id"_s)->setCurrentIndex(window->Combo(u"Kategorie_Id"_s)->findText(u"Žáci"_s));
        // setCurrentIndex does not emit activated, which only a user's choice emits, so it is
        // emitted by hand for the window to register the change.
        emit window->Combo(u"Kategorie_Id"_s)->activated(0);
        QVERIFY(window->Modified());
        TDialogScript script;
        QVERIFY(window->Save());
        QVERIFY(script.Done());
        // Saved is emitted once, carrying the period id 11.
        QCOMPARE(saved.size(), 1);
        QCOMPARE(saved.first().first().toInt(), 11);
        QCOMPARE(Text(u"SELECT CONCAT(StravnikPrijmeni, '|', InkMax) FROM tstravnicistat WHERE Stravnik_Id = 1"_s),
                 u"O\"Brien \\ 'x'|12.5"_s);
        QCOMPARE(Text(u"SELECT CONCAT(StravnikUliceCislo, '|', Kategorie_Id) FROM tstravnici WHERE Stravnici_Id = 11"_s),
                 u"Dlouhá 5|1"_s);
        // The other period is untouched.
        QCOMPARE(Text(u"SELECT IFNULL(StravnikUliceCislo, '-') FROM tstravnici WHERE Stravnici_Id = 10"_s), u"-"_s);
    }

    void badNumberOrDateIsRefused()
    {
        auto window = OpenWindow();
        TDialogScript script;
        // 31.2.2012 is not a date. The window reports it, puts back the loaded 4.5.2012, and stays
        // unmodified.
        script.Expect(u"Hodnota \"31.2.2012\" není platné datum."_s, u"Ok"_s);
        Type(window->Field(u"DatumNarozeni"_s), u"31.2.2012"_s);
        QVERIFY(script.Done());
        QCOMPARE(window->Field(u"DatumNarozeni"_s)->text(), u"4.5.2012"_s);
        QVERIFY(!window->Modified());
        // An emptied date stores NULL.
        Type(window->Field(u"DatumNarozeni"_s), QString());
        QVERIFY(window->Save());
        QCOMPARE(Text(u"SELECT IFNULL(DatumNarozeni, 'NULL') FROM tstravnicistat WHERE Stravnik_Id = 1"_s), u"NULL"_s);
    }

    void duplicateVarSymbolAsksAndNoKeepsTheEdits()
    {
        auto window = OpenWindow();
        Type(window->Field(u"StravnikVarSymbol"_s), u"555"_s);
        TDialogScript script;
        // Symbol 555 is held by boarder 2's period 20, which starts 2026-01-01 and is open, so it
        // is reported as "Dvořák Petr, ID2 (1.1.2026 - )". After "Ne" the window stays open with a
        // result of 0, keeps the typed value, and writes nothing.
        script.Expect(u"Byl nalezen duplicitní variabilní symbol. Pokračovat ?\n\nDvořák Petr, ID2 (1.1.2026 - )"_s, u"Ne"_s);
        window->SaveAndClose();
        QVERIFY(script.Done());
        QCOMPARE(window->result(), 0);
        QVERIFY(window->Modified());
        QCOMPARE(window->Field(u"StravnikVarSymbol"_s)->text(), u"555"_s);
        QCOMPARE(Text(u"SELECT StravnikVarSymbol FROM tstravnici WHERE Stravnici_Id = 11"_s), QString());
        // Every other path that writes the period asks too: choosing another period, "Ne"
        // keeps the operator on this one; "Ano" writes and moves.
        script.Expect(u"Byl nalezen duplicitní variabilní symbol"_s, u"Ne"_s);
        window->SelectPeriodRow(0);
        QCOMPARE(window->SelectedPeriodId(), 11);
        QCOMPARE(Text(u"SELECT StravnikVarSymbol FROM tstravnici WHERE Stravnici_Id = 11"_s), QString());
        script.Expect(u"Byl nalezen duplicitní variabilní symbol"_s, u"Ano"_s);
        window->SelectPeriodRow(0);
        QCOMPARE(window->SelectedPeriodId(), 10);
        QCOMPARE(Text(u"SELECT StravnikVarSymbol FROM tstravnici WHERE Stravnici_Id = 11"_s), u"555"_s);
        QVERIFY(script.Done());
    }

    void leavingWithChangesAsks_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("goesOn");
        QTest::addColumn<QString>("stored");
        // "Zrušit" drops the typed surname and goes on, "Uložit" writes it and goes on, and
        // "Storno" keeps the edits and stays.
        QTest::newRow("Zrušit drops the changes") << u"Zrušit"_s << true << u"Nováková"_s;
        QTest::newRow("Uložit writes them") << u"Uložit"_s << true << u"Nová"_s;
        QTest::newRow("Storno stays") << u"Storno"_s << false << u"Nováková"_s;
    }

    void leavingWithChangesAsks()
    {
        QFETCH(QString, answer);
        QFETCH(bool, goesOn);
        QFETCH(QString, stored);
        auto window = OpenWindow();
        Type(window->Field(u"StravnikPrijmeni"_s), u"Nová"_s);
        TDialogScript script;
        script.Expect(u"Údaje byly změněny ! Vyberte akci ?\n\nZrušit - zruší provedené změny\n"
                      "Uložit - provedené změny uloží do databáze\nStorno - navrátí zpět k úpravám údajů"_s,
                      answer);
        // SettleChanges returns whether the caller may go on leaving.
        QCOMPARE(window->SettleChanges(), goesOn);
        QVERIFY(script.Done());
        QCOMPARE(script.LastRequest().caption, u"Změna údajů !!!"_s);
        QCOMPARE(Text(u"SELECT StravnikPrijmeni FROM tstravnicistat WHERE Stravnik_Id = 1"_s), stored);
        // Only after "Storno" does the window stay modified. After the other answers, a second
        // SettleChanges has nothing to ask and returns true.
        QCOMPARE(window->Modified(), !goesOn);
        // Without changes nothing is asked.
        if (goesOn)
            QVERIFY(window->SettleChanges());
    }

    // Ctrl+Tab to the orders page with typed changes asks as the mouse does: "Storno" stays on
    // the data page and the orders are not read (no terminal read announced); otherwise the
    // page opens, and the window reopens on it for the next boarder.
    void keyboardPageChangeSettlesFirst_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("goesOn");
        QTest::newRow("Storno") << u"Storno"_s << false;
        QTest::newRow("Zrušit") << u"Zrušit"_s << true;
    }

    void keyboardPageChangeSettlesFirst()
    {
        QFETCH(QString, answer);
        QFETCH(bool, goesOn);
        // An orders page with every right and its own event object, whose OrdersAboutToBeRead
        // signals are counted to tell whether the page read the orders.
        TOrderEvents events;
        QSignalSpy reads(&events, &TOrderEvents::OrdersAboutToBeRead);
        TOrdersPage::TContext context;
        context.mainSetFile = m_mainSet;
        context.hasRight = [](int) { return true; };
        context.events = &events;
        auto window = std::make_unique<TFormUdaje>(m_rights, *m_records, m_options);
        window->SetOrdersPage(new TOrdersPage(context));
        TStravnik boarder;
        boarder.boarderId = 1;
        boarder.periodId = 11;
        boarder.periodDate = QDate(2026, 12, 1);
        QSignalSpy loaded(window.get(), &TFormUdaje::LoadFinished);
        window->Open(boarder);
        QVERIFY(window->Loaded() || loaded.wait(5000));
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        Type(window->Field(u"StravnikPrijmeni"_s), u"Nová"_s);
        TDialogScript script;
        script.Expect(u"Údaje byly změněny !"_s, answer);
        // Ctrl+Tab is sent to the page widget with a typed change pending. It must raise the same
        // question as a mouse click on the tab.
        QTest::keyClick(window->Pages(), Qt::Key_Tab, Qt::ControlModifier);
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        // Index 1 is the orders page. After "Storno" the data page stays and no read is signalled;
        // after "Zrušit" the orders page opens and reads once.
        QCOMPARE(window->Pages()->currentIndex(), goesOn ? 1 : 0);
        QCOMPARE(reads.size(), goesOn ? 1 : 0);
        if (!goesOn)
            return;
        window->hide();
        loaded.clear();
        // Opening the hidden window for a boarder again returns it to the orders page, which reads
        // a second time.
        window->Open(boarder);
        QVERIFY(window->Loaded() || loaded.wait(5000));
        QCOMPARE(window->Pages()->currentIndex(), 1);
        QCOMPARE(reads.size(), 2);
    }

    // "Nová platnost" asks for the new period's days first: "Storno" changes nothing; from
    // today the copy takes the chip.
    void newPeriodAsksItsDaysFirst()
    {
        auto window = OpenWindow();
        // The dialog the period commands show. NewPeriod returns only once the dialog closes, so
        // each single-shot timer, with the dialog as its context, runs while the dialog is open.
        TFormStravPlatnost *dialog = window->PeriodDialog();
        QDate shownFrom;
        bool shownOpen = false;
        QTimer::singleShot(0, dialog, [&] {
            // Records what the dialog proposes before rejecting it: a start of today's clock date
            // and no end.
            shownFrom = dialog->FromCalendar()->selectedDate();
            shownOpen = !dialog->ToGroup()->isChecked();
            dialog->grab().save(QCoreApplication::applicationDirPath() + u"/formstravplatnost.png"_s);
            dialog->reject();
        });
        window->NewPeriod();
        QCOMPARE(shownFrom, QDate::currentDate());
        QVERIFY(shownOpen);
        QCOMPARE(window->PeriodGrid()->rowCount(), 2);
        // Still two periods, and the chip ids sum to 5 (0 + 5): the rejected dialog wrote nothing.
        QCOMPARE(Text(u"SELECT CONCAT(COUNT(*), '/', SUM(Cip_Id)) FROM tstravnici WHERE Stravnik_Id = 1"_s), u"2/5"_s);

        // Accepting the proposed days copies period 11 from today. The copy takes chip 5, becomes
        // the third row and is selected. Period 11 loses the chip and ends yesterday by the clock.
        QTimer::singleShot(0, dialog, [dialog] { dialog->accept(); });
        window->NewPeriod();
        QCOMPARE(window->PeriodGrid()->rowCount(), 3);
        QCOMPARE(window->PeriodGrid()->currentRow(), 2);
        QCOMPARE(window->ChipLine()->text(), u"0042 - 00A1B2C3"_s);
        QCOMPARE(Text(u"SELECT Cip_Id FROM tstravnici WHERE Stravnici_Id = 11"_s), u"0"_s);
        QCOMPARE(Text(u"SELECT CAST(PlatnostDo AS CHAR) FROM tstravnici WHERE Stravnici_Id = 11"_s),
                 QDate::currentDate().addDays(-1).toString(Qt::ISODate));
    }

    // "Oprava platnosti" stores an open end; one reaching into the next period is refused.
    void editPeriodStoresAnOpenEndOrRefusesAnOverlap()
    {
        auto window = OpenWindow();
        TFormStravPlatnost *dialog = window->PeriodDialog();
        QTimer::singleShot(0, dialog, [dialog] {
            // Period 11 is moved to start 2026-09-02 and given an open end. The stored row shows
            // NULL and the same period stays selected.
            dialog->FromCalendar()->setSelectedDate(QDate(2026, 9, 2));
            dialog->ToGroup()->setChecked(false);
            dialog->accept();
        });
        window->EditPeriod();
        QCOMPARE(Text(u"SELECT CONCAT(PlatnostOd, '|', IFNULL(PlatnostDo, 'NULL')) FROM tstravnici WHERE Stravnici_Id = 11"_s),
                 u"2026-09-02|NULL"_s);
        QCOMPARE(window->SelectedPeriodId(), 11);

        // Period 10 with an open end would reach into period 11, which now starts 2.9.2026. The
        // refusal names that period, and neither the stored end nor the grid changes.
        window->SelectPeriodRow(0);
        QTimer::singleShot(0, dialog, [dialog] {
            dialog->ToGroup()->setChecked(false);
            dialog->accept();
        });
        TDialogScript script;
        script.Expect(u"Platnost se překrývá s jinou platností strávníka (2.9.2026 - )."_s, u"Ok"_s);
        window->EditPeriod();
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        QCOMPARE(Text(u"SELECT CAST(PlatnostDo AS CHAR) FROM tstravnici WHERE Stravnici_Id = 10"_s), u"2026-06-30"_s);
        QCOMPARE(window->PeriodGrid()->item(0, 1)->text(), u"30.6.2026"_s);
    }

    void lastPeriodIsNotDeleted()
    {
        // Boarder 2 has only period 20. The deletion is confirmed and then refused, and the row
        // remains.
        auto window = OpenWindow(2, 20);
        TDialogScript script;
        script.Expect(u"Opravdu zrušit vybranou platnost strávníka ?"_s, u"Ano"_s)
            .Expect(u"Poslední platnost strávníka nelze zrušit !"_s, u"Ok"_s);
        window->DeletePeriod();
        QVERIFY(script.Done());
        QCOMPARE(Text(u"SELECT COUNT(*) FROM tstravnici WHERE Stravnik_Id = 2"_s), u"1"_s);
        // Boarder 1 has two periods, so the same confirmation deletes one with no refusal, and the
        // grid drops to one row.
        auto two = OpenWindow();
        script.Expect(u"Opravdu zrušit vybranou platnost strávníka ?"_s, u"Ano"_s);
        two->DeletePeriod();
        QVERIFY(script.Done());
        QCOMPARE(two->PeriodGrid()->rowCount(), 1);
    }

    void varSymbol()
    {
        auto window = OpenWindow();
        // A used symbol leaves the field and the counter alone.
        QCOMPARE(ExecSQL(u"UPDATE tstravnici SET StravnikVarSymbol = '260001' WHERE Stravnici_Id = 20"_s), 1);
        TDialogScript script;
        // The taken symbol is reported, the field stays empty, and the counter stays at 1, so
        // advanceVarSymbol was not called.
        script.Expect(u"Byl nalezen duplicitní varibilní symbol : 260001"_s, u"Ok"_s);
        window->GenerateVarSymbol();
        QVERIFY(script.Done());
        QCOMPARE(window->Field(u"StravnikVarSymbol"_s)->text(), QString());
        QCOMPARE(m_counter, 1);
        // A free one goes into the field and advances the counter; the save writes it.
        ++m_counter;
        window->GenerateVarSymbol();
        QCOMPARE(window->Field(u"StravnikVarSymbol"_s)->text(), u"260002"_s);
        QCOMPARE(m_counter, 3);
        // The field is filled now, so generating again asks first. "Ne" keeps 260002, and the save
        // then writes it to period 11.
        script.Expect(u"Strávník má již variabilní symbol přidělen. Přidělit jiný ?"_s, u"Ne"_s);
        window->GenerateVarSymbol();
        QVERIFY(script.Done());
        QCOMPARE(window->Field(u"StravnikVarSymbol"_s)->text(), u"260002"_s);
        QVERIFY(window->Save());
        QCOMPARE(Text(u"SELECT StravnikVarSymbol FROM tstravnici WHERE Stravnici_Id = 11"_s), u"260002"_s);
    }

    // The desk stores the password's hash only: it prints the new password at once or shows it
    // once; a later print makes a new one and says so first.
    void webLoginAndAccessSheet()
    {
        // Boarder 1 is renumbered to 123 in both tables before the window opens; both of its
        // period rows must follow.
        QCOMPARE(ExecSQL(u"UPDATE tstravnicistat SET Stravnik_Id = 123 WHERE Stravnik_Id = 1"_s), 1);
        QCOMPARE(ExecSQL(u"UPDATE tstravnici SET Stravnik_Id = 123 WHERE Stravnik_Id = 1"_s), 2);
        auto window = OpenWindow(123, 11);
        QCOMPARE(window->WebPasswordLine()->text(), QString());
        TDialogScript script;
        script.Expect(u"Vytisknout informace ?"_s, u"Ano"_s);
        // After "Ano" the sheet is printed: the title plus three template lines, written without
        // diacritics because printerKeepsDiacritics returns false.
        window->GenerateWebLogin();
        QVERIFY(script.Done());
        const QString name = window->Field(u"StravnikLoginName"_s)->text();
        QVERIFY2(QRegularExpression(u"^Novak[0-9]{6}$"_s).match(name).hasMatch(), qPrintable(name));
        QCOMPARE(m_printed.size(), 4);
        // The sheet carries the boarder's payment code.
        QVERIFY2(m_printedCode.startsWith(u"SPD*1.0*X-VS:"_s), qPrintable(m_printedCode));
        QCOMPARE(m_printed.mid(0, 3),
                 (QStringList{u"WWWInfo"_s, u"Objednavky pres internet"_s, u"Jmeno: "_s + name}));
        // The password follows the seven characters of "Heslo: " on the fourth printed line and is
        // 12 characters long. Only its hash is stored, and the field shows text beginning
        // "nastaveno" rather than the password.
        const QString password = m_printed.at(3).mid(7);
        QCOMPARE(password.size(), 12);
        const QString stored
            = Text(u"SELECT StravnikPassword FROM tstravnicistat WHERE Stravnik_Id = 123"_s);
        QVERIFY(stored != password && TWebCredentials::Verify(stored, password));
        QVERIFY(window->WebPasswordLine()->text().startsWith(u"nastaveno"_s));

        // Printing again: asked first, then a new password on the sheet, the name kept.
        m_printed.clear();
        // Printing again warns that a new password is made. After "Ano" the sheet carries a fresh
        // password and the same name, and the stored hash accepts only the fresh one.
        script.Expect(u"Tisk přístupových údajů vytvoří nové heslo"_s, u"Ano"_s);
        window->PrintAccessSheet();
        QVERIFY(script.Done());
        QCOMPARE(m_printed.value(2), u"Jmeno: "_s + name);
        const QString printed = m_printed.value(3).mid(7);
        QVERIFY(printed.size() == 12 && printed != password);
        const QString now
            = Text(u"SELECT StravnikPassword FROM tstravnicistat WHERE Stravnik_Id = 123"_s);
        QVERIFY(TWebCredentials::Verify(now, printed) && !TWebCredentials::Verify(now, password));
        // "Ne" changes nothing.
        script.Expect(u"Tisk přístupových údajů vytvoří nové heslo"_s, u"Ne"_s);
        window->PrintAccessSheet();
        QVERIFY(script.Done());
        QCOMPARE(Text(u"SELECT StravnikPassword FROM tstravnicistat WHERE Stravnik_Id = 123"_s),
                 now);

        // Filled in already: asked first; "Ne" changes nothing. Not printed: shown once.
        script.Expect(u"Opravdu nahradit údaje ?"_s, u"Ne"_s);
        window->GenerateWebLogin();
        QVERIFY(script.Done());
        script.Expect(u"Opravdu nahradit údaje ?"_s, u"Ano"_s);
        script.Expect(u"Vytisknout informace ?"_s, u"Ne"_s);
        script.Expect(u"znovu je zobrazit ani vytisknout nelze"_s, u"Ok"_s);
        window->GenerateWebLogin();
        QVERIFY(script.Done());
        QVERIFY(Text(u"SELECT StravnikPassword FROM tstravnicistat WHERE Stravnik_Id = 123"_s)
                != now);
    }

    void twoSeatsLastSaveWinsPerRow()
    {
        // Two windows on the same period. The first changes the surname and the city, the second
        // only the surname. The second save overwrites the surname but does not put back the old
        // city, since it changed nothing in the period row.
        auto first = OpenWindow();
        auto second = OpenWindow();
        Type(first->Field(u"StravnikPrijmeni"_s), u"První"_s);
        Type(first->Field(u"StravnikMesto"_s), u"Olomouc"_s);
        Type(second->Field(u"StravnikPrijmeni"_s), u"Druhá"_s);
        QVERIFY(first->Save());
        QVERIFY(second->Save());
        QCOMPARE(Text(u"SELECT StravnikPrijmeni FROM tstravnicistat WHERE Stravnik_Id = 1"_s), u"Druhá"_s);
        QCOMPARE(Text(u"SELECT StravnikMesto FROM tstravnici WHERE Stravnici_Id = 11"_s), u"Olomouc"_s);
    }

    // Mounted on the window's page, the finance panels are read for each boarder it loads.
    void financePanelFollowsTheBoarder()
    {
        // One payment of 340 for boarder 1 of payment kind 1. The cleanup at the end of the slot
        // is needed because init does not clear tplatby or tdruhplatby.
        QVERIFY(ExecMulti(QStringList{
            u"DELETE FROM tplatby"_s, u"DELETE FROM tdruhplatby"_s,
            u"INSERT INTO tdruhplatby (DruhPlatby_Id, DruhPlatbyTxt, DruhPlatbyTyp, DruhPlatbyKonto) "
            "VALUES (1, 'Stravné', 1, 1)"_s,
            u"INSERT INTO tplatby (Platba_Id, Stravnik_Id, DatumPlatby, Castka, DruhPlatby_Id, ZpusobPlatby_Id) "
            "VALUES (1, 1, '2026-12-03', 340, 1, 1)"_s}) >= 0);
        TPaymentContext context;
        context.mainSetFile = m_mainSet;
        // The panel is given every right and mounted on the window before any boarder is loaded.
        auto *panel = new TFinancePanel(context, [](int) { return true; });
        auto window = std::make_unique<TFormUdaje>(m_rights, *m_records, m_options);
        window->SetFinancePanel(panel);
        TStravnik boarder;
        boarder.boarderId = 1;
        boarder.periodId = 11;
        boarder.periodDate = QDate(2026, 12, 1);
        QSignalSpy loaded(window.get(), &TFormUdaje::LoadFinished);
        window->Open(boarder);
        QVERIFY(window->Loaded() || loaded.wait(5000));
        // Loading the window hands boarder 1 to the panel. The panel reads in the background, so
        // the slot waits up to 10 seconds for it to become idle before checking the amount.
        QCOMPARE(panel->BoarderId(), 1);
        QVERIFY(QTest::qWaitFor([panel] { return panel->Idle(); }, 10000));
        QCOMPARE(panel->AccountField(2)->text(), u"340,00"_s);
        // Page 1 is shown for the screenshot and the clipping check.
        window->Pages()->setCurrentIndex(1);
        window->resize(1000, 720);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QVERIFY(window->grab().save(QCoreApplication::applicationDirPath() + u"/formudaje_finance.png"_s));
        QVERIFY2(ClippedTexts(window.get()).isEmpty(), qPrintable(ClippedTexts(window.get()).join(u"; "_s)));
        window->hide();
        QVERIFY(ExecMulti(QStringList{u"DELETE FROM tplatby"_s, u"DELETE FROM tdruhplatby"_s}) >= 0);
    }

    // "Úprava čipu": a period without a chip gets a new one; the window shows it at once and
    // tells the main list.
    void chipEditorGivesThePeriodAChip()
    {
        // Period 20 has no chip, so the chip line starts empty.
        auto window = OpenWindow(2, 20);
        QPushButton *edit = window->Button(u"Úprava čipu"_s);
        QVERIFY(edit && edit->isEnabled());
        QCOMPARE(window->ChipLine()->text(), QString());
        QSignalSpy saved(window.get(), &TFormUdaje::Saved);
        TFormUdaje *shown = window.get();
        // The click does not return until the chip editor closes, so the editor is filled from
        // WhenReady, once it exists and is visible. Each field is cleared with select-all and
        // Delete, and the new text is typed key by key.
        WhenReady(
            this, [shown] { return shown->ChipEditor() && shown->ChipEditor()->isVisible(); },
            [shown] {
                TfCipyEdit *editor = shown->ChipEditor();
                editor->AllowChangesBox()->setChecked(true);
                for (auto [field, text] : {std::pair{editor->AlcorField(), u"E0000001"_s},
                                           std::pair{editor->NumberField(), u"0500"_s}}) {
                    field->setFocus();
                    field->selectAll();
                    QTest::keyClick(field, Qt::Key_Delete);
                    QTest::keyClicks(field, text);
                }
                editor->SaveButton()->click();
            });
        edit->click();
        // Afterwards the window shows the new chip, emits Saved once with period 20, and the
        // period's chip row holds code E0000001 with CipStav 0.
        QCOMPARE(window->ChipLine()->text(), u"0500 - E0000001"_s);
        QCOMPARE(saved.size(), 1);
        QCOMPARE(saved.constFirst().constFirst().toInt(), 20);
        QCOMPARE(Text(u"SELECT CONCAT_WS('|', TC.CipKod, TC.CipStav) FROM tstravnici TS "
                      "JOIN tcipy TC ON TC.Cip_Id = TS.Cip_Id WHERE TS.Stravnici_Id = 20"_s),
                 u"E0000001|0"_s);
    }

    // "Rodičovský účet": an address with an account is linked as it is, a new one gets an
    // unverified account without a password and the link to verify it; a bad address and "Ne"
    // change nothing.
    void parentAccountsLinkedAndUnlinked()
    {
        const TParentAccounts::TAdded known = TParentAccounts::Add(u"novakovi@example.cz"_s, {});
        QVERIFY(known.ok);
        QVERIFY(ExecSQLFmt(u"UPDATE webrodice SET Overeno = 1 WHERE Rodic_Id = %0:d"_s, {known.id}) == 1);
        QVERIFY(TParentAccounts::Link(known.id, 2)); // a sibling's link stays whatever is done here
        // The notice count is taken before any change, so only notices created in this slot are
        // counted.
        const QString notices = u"SELECT COUNT(*) FROM weboznameni"_s;
        const QString before = Text(notices);
        auto window = OpenWindow();
        QListWidget *list = window->ParentList();
        QCOMPARE(list->count(), 0);
        QVERIFY(!window->Button(u"Odebrat"_s)->isEnabled());
        {
            TDialogScript script;
            // The typed address is trimmed and lower-cased, then linked to the existing account
            // with no message. An address without a full domain is refused.
            script.ExpectInput(u"E-mailová adresa rodiče"_s, u" Novakovi@Example.CZ "_s);
            window->AddParentAccount();
            script.ExpectInput(u"E-mailová adresa rodiče"_s, u"dvorakovi@example"_s);
            script.Expect(u"není platná e-mailová adresa"_s, u"Ok"_s);
            window->AddParentAccount();
            // An unknown address is lower-cased and gets a new account. Cancelling the input
            // dialog, shown by an empty answer, does nothing.
            script.ExpectInput(u"E-mailová adresa rodiče"_s, u"O'Brien.Rodina@Example.cz"_s);
            script.Expect(u"Pro adresu o'brien.rodina@example.cz byl založen nový rodičovský účet"_s,
                          u"Ok"_s);
            window->AddParentAccount();
            script.ExpectInput(u"E-mailová adresa rodiče"_s, std::nullopt);
            window->AddParentAccount();
            QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        }
        // Two links, the new one marked unverified and selected.
        QCOMPARE(list->count(), 2);
        QCOMPARE(list->item(0)->text(), u"novakovi@example.cz"_s);
        QCOMPARE(list->item(1)->text(), u"o'brien.rodina@example.cz (neověřen)"_s);
        QCOMPARE(list->currentRow(), 1);
        // The new account has an empty password and Overeno 0, so the CONCAT reads "|0".
        QCOMPARE(Text(u"SELECT CONCAT(Heslo, '|', Overeno) FROM webrodice WHERE Email = "
                      "'o''brien.rodina@example.cz'"_s),
                 u"|0"_s);
        // The known account is told nothing new; the new one gets its link to verify.
        QCOMPARE(Text(notices).toInt(), before.toInt() + 1);
        QCOMPARE(Text(u"SELECT CONCAT(o.Druh, '|', o.Adresa, '|', t.Ucel) FROM weboznameni o JOIN "
                      "webtokeny t ON t.Rodic_Id = o.Rodic_Id JOIN webrodice r ON r.Rodic_Id = "
                      "o.Rodic_Id WHERE r.Email LIKE 'o%brien%'"_s),
                 u"5|o'brien.rodina@example.cz|2"_s);

        window->resize(1000, 720);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QVERIFY(window->grab().save(QCoreApplication::applicationDirPath()
                                    + u"/formudaje_rodice.png"_s));
        QVERIFY2(ClippedTexts(window.get()).isEmpty(),
                 qPrintable(ClippedTexts(window.get()).join(u"; "_s)));
        QVERIFY2(MisspelledTexts(window.get()).isEmpty(),
                 qPrintable(MisspelledTexts(window.get()).join(u"; "_s)));

        // Removal asks with "Ne" as the default button; "Ne" keeps both links.
        list->setCurrentRow(0);
        {
            TDialogScript script;
            script.Expect(u"Opravdu odebrat strávníkovi rodičovský účet novakovi@example.cz"_s,
                          u"Ne"_s);
            window->RemoveParentAccount();
            QCOMPARE(script.LastRequest().buttonCaptions.value(script.LastRequest().defaultButton),
                     u"Ne"_s);
            QCOMPARE(list->count(), 2);
            script.Expect(u"Opravdu odebrat"_s, u"Ano"_s);
            window->RemoveParentAccount();
            QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        }
        QCOMPARE(list->count(), 1);
        // The address is held in the item's data at Qt::UserRole + 1, apart from the shown text.
        QCOMPARE(list->item(0)->data(Qt::UserRole + 1).toString(), u"o'brien.rodina@example.cz"_s);
        // Only the link went: the account and its other child stay.
        QCOMPARE(Text(u"SELECT GROUP_CONCAT(Stravnik_Id) FROM webrodicedeti WHERE Rodic_Id = "_s
                      + QString::number(known.id)),
                 u"2"_s);
    }

    void newBoarderDialog()
    {
        TFormInsert dialog;
        dialog.SurnameField()->setText(u"staré"_s);
        // Prepare clears a surname left from before and proposes today's clock date as the start.
        dialog.Prepare();
        QCOMPARE(dialog.Surname(), QString());
        QCOMPARE(dialog.From(), QDate::currentDate());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(dialog.grab().save(QCoreApplication::applicationDirPath() + u"/forminsert.png"_s));
        QVERIFY2(ClippedTexts(&dialog).isEmpty(), qPrintable(ClippedTexts(&dialog).join(u"; "_s)));
    }

private:
    // The database is named for this test program, apart from the register test's.
    TProgramDatabase m_db{u"formudaje"_s};
    QTemporaryDir m_dir;
    QString m_mainSet;
    TRightsManager m_rights;
    std::unique_ptr<TBoarderRecords> m_records;
    TBoarderOptions m_options;
    int m_counter = 1;
    QStringList m_printed;
    QString m_printedCode;
};

// QTEST_MAIN gives a full GUI application, since windows are shown, grabbed and sent keys.
QTEST_MAIN(TstFormUdaje)
#include "tst_formudaje.moc"
