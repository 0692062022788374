/*
 * Drives the payment dialog and its saving object against a test database seeded once with three
 * boarders, a chip, three payment kinds and two payment methods. Each test builds a fresh payment
 * context whose callbacks return fixed till and user ids and record receipt prints and terminal
 * writes in member lists, so the checks can read back what a save triggered. Before every test,
 * init empties payments and chip history, resets the cash method's counter to 42 and inserts two
 * opening debts, so counts and document numbers start from the same state. Most tests open the
 * dialog, wait for the background balance, then save and inspect the written rows.
 */
#include "FittingTexts.h"
#include "base/CodePage.h"
#include "data/SqlRoutines.h"
#include "data/TDbConnection.h"
#include "data/TLogger.h"
#include "data/TSQLFuncions.h"
#include "payments/TFormZapisPlatby.h"
#include "prices/TKonto.h"
#include "schema/TVersionSteps.h"

#include "TDialogScript.h"
#include "TProgramDatabase.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The payment dialog on a real database: what it offers on opening, the balance read in the
// background, and everything a save writes.
class TstFormZapisPlatby : public QObject
{
    Q_OBJECT

private:
    // Returns the query's first value as text, which lets a whole written row be compared as one
    // pipe-joined string built with CONCAT_WS.
    static QString Text(const QString &sql) { return TSQLFuncions().FirstText(sql); }

    // The fixed ids, till 4 and user 9, reappear in the checked rows and the log line; the option
    // lambdas capture this, so they return the members' values at the moment the dialog asks.
    TPaymentContext Context()
    {
        TPaymentContext context;
        context.mainSetFile = m_mainSet;
        context.pokladnaId = [] { return 4; };
        context.userId = [] { return 9; };
        context.userName = [] { return u"pokladni"_s; };
        // Read through the lambda, so a test sets m_nenabizet before constructing the dialog to
        // get the cash method preselected.
        context.nenabizetZpPl = [this] { return m_nenabizet; };
        context.autoUctenka = [this] { return m_autoUctenka; };
        context.setAutoUctenka = [this](bool on) { m_autoUctenka = on; };
        context.logger = &m_logger;
        // Records each payment id a receipt was asked for and reports no print; receiptHook
        // compares this list.
        context.printReceipt = [this](qint64 id) { m_receipts.append(id); return false; };
        // Records the boarder whose terminals were to be written; the tests expect one entry per
        // save.
        context.writeTerminals = [this](int boarder) { m_terminalWrites.append(boarder); };
        return context;
    }

    // Opens the dialog for the boarder and waits for its balance.
    static bool OpenAndWait(TFormZapisPlatby &dialog, int boarder, bool afterChip = false)
    {
        // A failed opening, such as a boarder with no period, returns false at once instead of
        // waiting.
        if (!dialog.Open(boarder, afterChip))
            return false;
        // The balance arrives in the background, so this polls for up to ten seconds; a timeout
        // returns false and fails the caller's QVERIFY.
        return QTest::qWaitFor([&] { return dialog.BalanceLoaded(); }, 10000);
    }

    // Dereferences the optional balance, so it assumes the boarder's account can be read.
    double Balance(int boarder) { return *TKonto(m_mainSet).AccountBalance(boarder); }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_db.OpenWithTables(), qPrintable(m_db.ErrorText()));
        m_mainSet = m_db.MainSetFile();
        // The logger reports user 9, the same as the context's userId, so the program log line
        // reads UID : 9.
        m_logger.SetUserIdSource([] { return 9; });
        // Boarder 5 has an open period, method 2 and chip 44; boarder 6 uses method 1; boarder 7's
        // period ended on 2021-01-01, which makes him the leaver later. Method 1 starts its
        // counter at 42 with a format, method 2 has an empty format, which documentNumber relies
        // on.
        QVERIFY(ExecMulti(QStringList{
            u"INSERT INTO tstravnicistat (Stravnik_Id, StravnikJmeno, StravnikPrijmeni) VALUES "
            "(5, 'Jan', 'Novák'), (6, 'Eva', 'Malá'), (7, 'Petr', 'Bývalý')"_s,
            u"INSERT INTO tstravnici (Stravnik_Id, PlatnostOd, PlatnostDo, ZpusobPlatbyMenu_Id, Cip_Id) VALUES "
            "(5, '2020-01-01', NULL, 2, 44), (6, '2020-01-01', '0000-00-00', 1, 0), (7, '2020-01-01', '2021-01-01', 1, 0)"_s,
            u"INSERT INTO tcipy (Cip_Id, CipKod, CipPoradCislo) VALUES (44, 'A1B2C3', '0007')"_s,
            u"INSERT INTO tdruhplatby (DruhPlatby_Id, DruhPlatbyTxt, DruhPlatbyTyp, DruhPlatbyKonto) VALUES "
            "(1, 'Stravné', 1, 1), (2, 'Záloha za čip', 2, 0), (3, 'Bufet', 5, 0)"_s,
            u"INSERT INTO tzpusobplatby (ZpusobPlatby_Id, ZpusobPlatbyTxt, ZpusobPlabtyHotovost, NextNum, Format) VALUES "
            "(1, 'Hotovost', 1, 42, '%Nm1(0,6,L)/%RR'), (2, 'Převod', 3, 7, '')"_s}) >= 0);
    }

    // Runs after the last test, before the members, the database among them, are destroyed.
    void cleanupTestCase() { TDbConnection::SetProgram(nullptr); }

    void init()
    {
        // Resetting NextNum to 42 keeps the generated document number independent of which earlier
        // tests saved with the cash method.
        QVERIFY(ExecMulti(QStringList{u"DELETE FROM tplatby"_s, u"DELETE FROM tcipylog"_s,
                                      u"UPDATE tzpusobplatby SET NextNum = 42 WHERE ZpusobPlatby_Id = 1"_s,
                                      // Boarder 5 owes 125,50, boarder 6 owes 100.
                                      u"INSERT INTO tplatby (Stravnik_Id, DatumPlatby, Castka, DruhPlatby_Id) VALUES "
                                      "(5, '2024-01-01', -125.5, 1), (6, '2024-01-01', -100, 1)"_s}) >= 0);
        // The recorded calls and options are per test; without clearing, the lists would grow and
        // the exact list comparisons would fail.
        m_receipts.clear();
        m_terminalWrites.clear();
        m_nenabizet = false;
        m_autoUctenka = false;
    }

    // Each row gives the typed amount and whether both save buttons should be enabled: empty,
    // zero, below a heller and non-numeric text disable saving, a decimal comma or a negative
    // amount enable it.
    void amountEnablesSaving_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("nothing") << QString() << false;
        QTest::newRow("minus alone") << u"-"_s << false;
        QTest::newRow("zero") << u"0"_s << false;
        QTest::newRow("zero with hellers") << u"0,00"_s << false;
        QTest::newRow("below a heller") << u"0,001"_s << false;
        QTest::newRow("not a number") << u"12a"_s << false;
        QTest::newRow("decimal comma") << u"12,5"_s << true;
        QTest::newRow("negative") << u"-3"_s << true;
    }

    void amountEnablesSaving()
    {
        QFETCH(QString, amount);
        QFETCH(bool, enabled);
        // Boarder 6's debt of 100 prefills the amount; setText replaces it and the buttons follow
        // the new text.
        TFormZapisPlatby dialog(Context());
        QVERIFY(OpenAndWait(dialog, 6));
        dialog.AmountField()->setText(amount);
        QCOMPARE(dialog.SaveButton()->isEnabled(), enabled);
        QCOMPARE(dialog.SavePrintButton()->isEnabled(), enabled);
    }

    // A debt of 125,50 fills the amount so that confirming pays it exactly: no question, the
    // balance is zero, and the row keeps the balance before it.
    void debtPaidExactly()
    {
        TFormZapisPlatby dialog(Context());
        QVERIFY(OpenAndWait(dialog, 5));
        QCOMPARE(dialog.BoarderField()->text(), u"Novák Jan"_s);
        // The balance shows with a decimal comma and the amount is its negation, so saving brings
        // the balance to exactly zero.
        QCOMPARE(dialog.BalanceField()->text(), u"-125,5"_s);
        QCOMPARE(dialog.AmountField()->text(), u"125,5"_s);
        QCOMPARE(dialog.KindBox()->currentText(), u"Stravné"_s);
        QCOMPARE(dialog.MethodBox()->currentText(), u"Převod"_s); // the boarder's own method
        dialog.NoteField()->setText(u"hotově \"na ruku\""_s);
        // Showing the dialog lays it out, which the screenshot and the clipped-text check both
        // need.
        dialog.show();
        QVERIFY(dialog.grab().save(QCoreApplication::applicationDirPath() + u"/formzapisplatby.png"_s));
        // An empty result passes; otherwise the call is repeated only to join its entries into the
        // failure message.
        QVERIFY2(ClippedTexts(&dialog).isEmpty(), qPrintable(ClippedTexts(&dialog).join(u"; "_s)));
        // No answer is expected, so Done covers the claim that confirming asks no question.
        TDialogScript script;
        dialog.SavePayment(false);
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(Balance(5), 0.0);
        // Expected: amount 125.5, balance before it -125.5, method 2, kind 1, till 4, user 9, then
        // the number, where IFNULL would show NULL, so the empty field means an empty string was
        // stored, then the note with its quotes intact and 1 for an entry dated today.
        QCOMPARE(Text(u"SELECT CONCAT_WS('|', Castka, StavKonta, ZpusobPlatby_Id, DruhPlatby_Id, Pokladna_id, U_id, "
                      "IFNULL(CisloDokladu, 'NULL'), Poznamka, DZPL = CURDATE()) FROM tplatby WHERE Platba_Id = %1"_s
                          .arg(dialog.LastOutcome()->paymentId)),
                 u"125.5|-125.5|2|1|4|9||hotově \"na ruku\"|1"_s);
        // One terminal write for boarder 5 and no receipt, since the automatic receipt is off and
        // plain save was used.
        QCOMPARE(m_terminalWrites, QList<int>{5});
        QVERIFY(m_receipts.isEmpty());
    }

    // Rows for boarder 6 afterwards: the opening debt alone when the answer is Ne, the debt plus
    // the new payment when it is Ano.
    void negativeBalanceAsks_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("rows");
        QTest::newRow("Ne keeps the dialog open") << u"Ne"_s << 1;
        QTest::newRow("Ano writes") << u"Ano"_s << 2;
    }

    void negativeBalanceAsks()
    {
        QFETCH(QString, answer);
        QFETCH(int, rows);
        TFormZapisPlatby dialog(Context());
        QVERIFY(OpenAndWait(dialog, 6));
        // Paying 10 against a debt of 100 leaves -90, which raises the warning.
        dialog.AmountField()->setText(u"10"_s);
        TDialogScript script;
        script.Expect(u"Zapsáním platby zůstane záporné konto strávníka !!!"_s, answer);
        dialog.SavePayment(false);
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        QCOMPARE(Text(u"SELECT COUNT(*) FROM tplatby WHERE Stravnik_Id = 6"_s).toInt(), rows);
        // The dialog is accepted exactly when the payment was written.
        QCOMPARE(dialog.result() == QDialog::Accepted, rows == 2);
    }

    void documentNumber_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("nextNum");
        // Two-digit year with a leading zero, so a year ending in 05 gives 05.
        const QString yy = QString::number(QDate::currentDate().year() % 100).rightJustified(2, u'0');
        // Generated: counter 42 padded to six digits, a slash and the year, and the counter moves
        // to 43. Typed: the typed text is kept and the counter stays 42. A method without a format
        // gets no number and leaves the counter alone.
        QTest::newRow("generated") << u"Hotovost"_s << QString() << u"000042/"_s + yy << u"43"_s;
        QTest::newRow("typed") << u"Hotovost"_s << u"P-1"_s << u"P-1"_s << u"42"_s;
        QTest::newRow("method without a format") << u"Převod"_s << QString() << QString() << u"42"_s;
    }

    void documentNumber()
    {
        QFETCH(QString, method);
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        QFETCH(QString, nextNum);
        TFormZapisPlatby dialog(Context());
        QVERIFY(OpenAndWait(dialog, 5));
        // Choosing the method here overrides boarder 5's own method 2.
        dialog.MethodBox()->setCurrentText(method);
        dialog.NumberField()->setText(typed);
        dialog.SavePayment(false);
        QCOMPARE(dialog.LastOutcome()->number, expected);
        QCOMPARE(Text(u"SELECT CisloDokladu FROM tplatby WHERE Platba_Id = %1"_s.arg(dialog.LastOutcome()->paymentId)),
                 expected);
        // Only method 1's counter is checked, since only it carries a format.
        QCOMPARE(Text(u"SELECT NextNum FROM tzpusobplatby WHERE ZpusobPlatby_Id = 1"_s), nextNum);
    }

    // After a chip operation the chip deposit is preselected; its payment writes the chip
    // history with the chip's code, ordinal number and id; a meals payment writes none. Both
    // write the program log line.
    void chipDepositHistory_data()
    {
        QTest::addColumn<bool>("afterChip");
        QTest::addColumn<QString>("history");
        // Chip code, ordinal number, chip id 44, boarder 5, user 9 and a description carrying the
        // amount 200.
        QTest::newRow("chip deposit") << true << u"A1B2C3|0007|44|5|9|Platba za čip : 200"_s;
        QTest::newRow("meals") << false << QString();
    }

    void chipDepositHistory()
    {
        QFETCH(bool, afterChip);
        QFETCH(QString, history);
        m_nenabizet = true; // the cash method, whatever the boarder's is
        TFormZapisPlatby dialog(Context());
        // afterChip passed to Open decides which kind is preselected.
        QVERIFY(OpenAndWait(dialog, 5, afterChip));
        QCOMPARE(dialog.KindBox()->currentText(), afterChip ? u"Záloha za čip"_s : u"Stravné"_s);
        QCOMPARE(dialog.MethodBox()->currentText(), u"Hotovost"_s);
        dialog.AmountField()->setText(u"200"_s);
        dialog.SavePayment(false);
        QVERIFY(dialog.LastOutcome()->paymentId > 0);
        // init empties tcipylog, so any row found here came from this save.
        QCOMPARE(Text(u"SELECT CONCAT_WS('|', Kod1, Kod2, Cip_Id, Stravnik_Id, U_id, Popis) FROM tcipylog"_s), history);
        // Today's program log file is read back and converted from the program's code page before
        // searching for the entry line.
        QFile log(TLogger::Folder() + TLogger::ProgramFileName(QDate::currentDate()));
        QVERIFY(log.open(QIODevice::ReadOnly));
        // The kind text is taken from the box, so one expected line serves both rows.
        QVERIFY(FromProgramCodePage(log.readAll()).contains(
            u"Zadání platby StravID : 5, Datum : %1, DruhID : %2, Zpusob : Hotovost, Castka : 200, Pokladna : 4, UID : 9"_s
                .arg(QDate::currentDate().toString(u"yyyy-MM-dd"_s), dialog.KindBox()->currentText())));
    }

    // A receipt is printed when the automatic option is on or save-and-print is used; plain save
    // without the option prints nothing.
    void receiptHook_data()
    {
        QTest::addColumn<bool>("autoReceipt");
        QTest::addColumn<bool>("printCommand");
        QTest::addColumn<bool>("printed");
        QTest::newRow("save, no automatic receipt") << false << false << false;
        QTest::newRow("save with automatic receipt") << true << false << true;
        QTest::newRow("save and print") << false << true << true;
    }

    void receiptHook()
    {
        QFETCH(bool, autoReceipt);
        QFETCH(bool, printCommand);
        QFETCH(bool, printed);
        // Set before construction so the dialog's box starts in this state.
        m_autoUctenka = autoReceipt;
        TFormZapisPlatby dialog(Context());
        QVERIFY(OpenAndWait(dialog, 5));
        QCOMPARE(dialog.AutoReceiptBox()->isChecked(), autoReceipt);
        (printCommand ? dialog.SavePrintButton() : dialog.SaveButton())->click();
        // Only the saved payment's id may be recorded, and only once.
        QCOMPARE(m_receipts, printed ? QList<qint64>{dialog.LastOutcome()->paymentId} : QList<qint64>{});
        // Clicking the box stores the option at once.
        dialog.AutoReceiptBox()->click();
        QCOMPARE(m_autoUctenka, !autoReceipt);
    }

    // A balance read for an earlier opening never fills the fields of the next one.
    void balanceOfAnEarlierOpeningIsDropped()
    {
        TFormZapisPlatby dialog(Context());
        // Opening 5 starts one balance read and opening 6 at once starts another; the 50 ms wait
        // lets the older read arrive, yet the fields must still show boarder 6's -100 and 100.
        // Five rounds make a race more likely to show.
        for (int round = 0; round < 5; ++round) {
            QVERIFY(dialog.Open(5));
            QVERIFY(OpenAndWait(dialog, 6));
            QTest::qWait(50);
            QCOMPARE(dialog.BalanceField()->text(), u"-100"_s);
            QCOMPARE(dialog.AmountField()->text(), u"100"_s);
        }
    }

    // A leaver settling his debt (his period ended) pays on his latest period, and the dialog
    // says so; a boarder with no period at all is not opened.
    void leaverPaysOnHisLatestPeriod()
    {
        // A debt of 60 dated inside boarder 7's ended period.
        QVERIFY(ExecSQL(u"INSERT INTO tplatby (Stravnik_Id, DatumPlatby, Castka, DruhPlatby_Id) "
                        "VALUES (7, '2020-06-01', -60, 1)"_s) >= 0);
        TFormZapisPlatby dialog(Context());
        QVERIFY(OpenAndWait(dialog, 7));
        QCOMPARE(dialog.BoarderField()->text(), u"Bývalý Petr"_s);
        const auto boarder = TZapisPlatby::ReadBoarder(7);
        // coversToday is false because his period ended before today.
        QVERIFY(boarder && !boarder->coversToday);
        QCOMPARE(TZapisPlatby::LatestPeriodNotice(*boarder),
                 u"Strávník nemá platnost pro dnešní den.\r\nPlatba se zapíše k jeho poslední "
                 "platnosti (od 1.1.2020 do 1.1.2021)."_s);
        // The amount is still prefilled from the debt, so the save settles it to zero.
        QCOMPARE(dialog.AmountField()->text(), u"60"_s);
        TDialogScript script;
        dialog.SavePayment(false);
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        QVERIFY(dialog.LastOutcome() && dialog.LastOutcome()->result == TZapisPlatby::TResult::Saved);
        QCOMPARE(Balance(7), 0.0);
        QCOMPARE(m_terminalWrites, QList<int>{7});

        // Boarder 8 has a name but no tstravnici row, hence no period; INSERT IGNORE lets a rerun
        // pass over the existing key.
        QVERIFY(ExecSQL(u"INSERT IGNORE INTO tstravnicistat (Stravnik_Id, StravnikPrijmeni) VALUES (8, 'Bez')"_s) >= 0);
        QVERIFY(!dialog.Open(8));
        // The failed opening leaves saving disabled.
        QVERIFY(!dialog.SaveButton()->isEnabled());
    }

    // Every opening dates the payment today, whatever the date was left at.
    // When the method's counter cannot be taken (another seat holds it past the wait), the
    // payment is not written without its number.
    void numberNotTakenWritesNothing()
    {
        // The final count needs an empty table, so even init's opening debts are removed.
        QVERIFY(ExecSQL(u"DELETE FROM tplatby"_s) >= 0);
        // A second connection holds a row lock on method 1's counter inside an open transaction.
        const auto other = m_db.Connect();
        QVERIFY(other->Transaction());
        QSqlQuery hold(other->Database());
        QVERIFY(hold.exec(u"SELECT NextNum FROM tzpusobplatby WHERE ZpusobPlatby_Id = 1 FOR UPDATE"_s));
        // A one-second lock wait makes the save fail quickly; the value is set back to 50 after
        // the save.
        QVERIFY(ExecSQL(u"SET SESSION innodb_lock_wait_timeout = 1"_s) >= 0);
        const auto boarder = TZapisPlatby::ReadBoarder(6);
        QVERIFY(boarder.has_value());
        // The payment is filled directly and saved through TZapisPlatby, without the dialog.
        TZapisPlatby::TPayment payment;
        payment.date = QDate(2026, 3, 2);
        payment.amountText = u"100"_s;
        payment.methodId = 1;
        payment.methodText = u"Hotovost"_s;
        payment.kindId = 1;
        payment.kindText = u"Stravné"_s;
        TDialogScript script;
        // The lock timeout surfaces as a message answered with Ok.
        script.Expect(u"Lock wait timeout"_s, u"Ok"_s);
        const auto outcome = TZapisPlatby(Context()).Save(*boarder, payment, false);
        // Rolled back right after the save, so the lock is released before any assertion can end
        // the test.
        other->Rollback();
        QVERIFY(ExecSQL(u"SET SESSION innodb_lock_wait_timeout = 50"_s) >= 0);
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        QCOMPARE(int(outcome.result), int(TZapisPlatby::TResult::Failed));
        // No row at all: the payment was not written without its number.
        QCOMPARE(Text(u"SELECT COUNT(*) FROM tplatby"_s), u"0"_s);
    }

    void dateIsTodayAtEveryOpening()
    {
        TFormZapisPlatby dialog(Context());
        QVERIFY(OpenAndWait(dialog, 6));
        // The date changed on the first opening must be back to today after the second.
        dialog.DateField()->setDate(QDate(2024, 5, 6));
        QVERIFY(OpenAndWait(dialog, 5));
        QCOMPARE(dialog.DateField()->date(), QDate::currentDate());
    }

private:
    // Database for this suite; initTestCase opens it with its tables.
    TProgramDatabase m_db{u"formzapisplatby"_s};
    QTemporaryDir m_dir;
    QString m_mainSet;
    TLogger m_logger;
    QList<qint64> m_receipts;
    QList<int> m_terminalWrites;
    // Options returned by the context's lambdas; init resets both to false.
    bool m_nenabizet = false;
    bool m_autoUctenka = false;
};

QTEST_MAIN(TstFormZapisPlatby)
#include "tst_formzapisplatby.moc"
