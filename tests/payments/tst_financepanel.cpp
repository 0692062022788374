/*
 * Tests TFinancePanel for boarder 5 on a filled database: the account, receivables and payments
 * lists that loaders fill in the background, one load of a kind at a time, deleting a payment,
 * entering one, and the meals document. Panel builds each panel with a TPaymentContext whose hooks
 * record printed receipts and payment requests in the test's lists, and with a rights check that
 * refuses what m_refused holds. init puts the five payments back and clears those lists before
 * every slot, so a deletion in one slot does not carry into the next. Loads are waited for through
 * Idle.
 */
#include "FittingTexts.h"
#include "data/SqlRoutines.h"
#include "data/TLogger.h"
#include "data/TDbConnection.h"
#include "data/TSQLFuncions.h"
#include "payments/TFinancePanel.h"
#include "reports/TPreviewForm.h"
#include "schema/TVersionSteps.h"
#include "users/RightsCatalogue.h"
#include "users/TRightsManager.h"

#include "TDialogScript.h"
#include "TProgramDatabase.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QApplication>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

// The finance panels of the boarder window on a real database: what the three loaders show,
// how they keep to one load of a kind, deleting a payment and the meals document.
class TstFinancePanel : public QObject
{
    Q_OBJECT

private:
    static QString Text(const QString &sql) { return TSQLFuncions().FirstText(sql); }

    std::unique_ptr<TFinancePanel> Panel()
    {
        TPaymentContext context;
        context.mainSetFile = m_mainSet;
        // Records the id the panel asks to print and returns false.
        context.printReceipt = [this](qint64 id) { m_receipts.append(id); return false; };
        context.logger = &m_logger;
        auto panel = std::make_unique<TFinancePanel>(
            context, [this](int right) { return !m_refused.contains(right); });
        connect(panel.get(), &TFinancePanel::PaymentRequested, this,
                [this](int boarder) { m_entered.append(boarder); });
        // The 15 March 2026 date puts March's figures in the panel.
        panel->SetBoarder(5, QDate(2026, 3, 15));
        return panel;
    }

    static bool WaitIdle(TFinancePanel &panel)
    {
        // Polls until the panel reports idle, for up to 10 seconds; false on timeout.
        return QTest::qWaitFor([&] { return panel.Idle(); }, 10000);
    }

    static QStringList Column(QTableWidget *grid, int column)
    {
        QStringList values;
        for (int row = 0; row < grid->rowCount(); ++row)
            values.append(grid->item(row, column)->text());
        return values;
    }

    static QStringList Account(TFinancePanel &panel)
    {
        QStringList values;
        // The four account fields in index order.
        for (int i = 0; i < 4; ++i)
            values.append(panel.AccountField(i)->text());
        return values;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_db.OpenWithTables(), qPrintable(m_db.ErrorText()));
        m_mainSet = m_db.MainSetFile();
        // Boarder 5 has a gap from 11 February to 28 February. The lunch price goes from 30 to 35
        // on 15 March, soup costs 10 or 15, and the account holds 500 on 31 January.
        QVERIFY(ExecMulti(QStringList{
            u"INSERT INTO tchody (Chod_Id, ChodTxt, ZkratkaChodu, PoradiChodu) VALUES (1, 'Oběd', 'O', 1), (2, 'Polévka', 'P', 2)"_s,
            u"INSERT INTO tvydejny (Vydejna_Id, VydejnaTxt) VALUES (1, 'Hlavní')"_s,
            u"INSERT INTO tkategorie (Kategorie_Id, KategorieTxt) VALUES (1, 'Zaměstnanci')"_s,
            u"INSERT INTO tstravnicistat (Stravnik_Id, StravnikJmeno, StravnikPrijmeni) VALUES (5, 'Jan', 'Novák')"_s,
            u"INSERT INTO tstravnici (Stravnik_Id, PlatnostOd, PlatnostDo, Kategorie_Id) VALUES "
            "(5, '2026-01-01', '2026-02-10', 1), (5, '2026-03-01', NULL, 1)"_s,
            u"INSERT INTO tcenik (Kategorie_Id, Chod_Id, PlatnostCenyOd, PlatnostCenyDo, Cena1VcetneDPH, Cena2VcetneDPH) VALUES "
            "(1, 1, '2026-01-01', '2026-03-14', 30, 60), (1, 1, '2026-03-15', NULL, 35, 70), (1, 2, '2026-01-01', NULL, 10, 15)"_s,
            u"INSERT INTO tobjednavky (Stravnik_Id, Datum, Chod_Id, Kusu, KusuC1, KusuC2) VALUES "
            "(5, '2026-01-20', 1, 1, 1, 0), (5, '2026-01-21', 1, 2, 1, 1), (5, '2026-02-15', 1, 1, 1, 0), "
            "(5, '2026-03-10', 1, 1, 1, 0), (5, '2026-03-20', 1, 1, 1, 0), (5, '2026-03-20', 2, 2, 0, 2)"_s,
            u"INSERT INTO tuzaverka (Stravnik_Id, DatumUzaverky, ZustatekKontaUz) VALUES (5, '2026-01-31', 500)"_s,
            u"INSERT INTO tdruhplatby (DruhPlatby_Id, DruhPlatbyTxt, DruhPlatbyTyp, DruhPlatbyKonto) VALUES "
            "(1, 'Stravné', 1, 1), (2, 'Záloha za čip', 2, 0)"_s,
            u"INSERT INTO tzpusobplatby (ZpusobPlatby_Id, ZpusobPlatbyTxt) VALUES (1, 'Hotovost')"_s}) >= 0);
    }

    void cleanupTestCase() { TDbConnection::SetProgram(nullptr); }

    void init()
    {
        // Payment 3 is of kind 2, whose DruhPlatbyKonto is 0; the other four are of kind 1.
        QVERIFY(ExecMulti(QStringList{u"DELETE FROM tplatby"_s,
            u"INSERT INTO tplatby (Platba_Id, Stravnik_Id, DatumPlatby, Castka, DruhPlatby_Id, ZpusobPlatby_Id) VALUES "
            "(1, 5, '2026-01-10', 100, 1, 1), (2, 5, '2026-02-05', 200, 1, 1), (3, 5, '2026-02-06', 50, 2, 1), "
            "(4, 5, '2026-03-05', 300, 1, 1), (5, 5, '2026-03-25', 40, 1, 1)"_s}) >= 0);
        m_receipts.clear();
        m_entered.clear();
        m_refused.clear();
    }

    // While the account loads its four fields read "Výpočet"; then the month's figures, the
    // receivables with one row for each lunch price and the month's payments.
    void monthLoaded()
    {
        auto panel = Panel();
        panel->resize(900, 560);
        panel->RefreshFinance();
        // Read right after RefreshFinance, before the loaders finish.
        QCOMPARE(Account(*panel), QStringList(4, u"Výpočet"_s));
        QVERIFY(WaitIdle(*panel));
        // The fourth field is the first less the second plus the third: 700,00 − 95,00 + 340,00 =
        // 945,00. 340,00 is March's 300 + 40 and 700,00 is 500 + 200; the 50 of 6 February is in
        // neither.
        QCOMPARE(Account(*panel), (QStringList{u"700,00"_s, u"95,00"_s, u"340,00"_s, u"945,00"_s}));
        // Lunch on 10 March at 30, lunch on 20 March at 35, then the soup.
        QCOMPARE(Column(panel->ReceivablesGrid(), 0), (QStringList{u"Oběd"_s, u"Oběd"_s, u"Polévka"_s}));
        // Column 7 is the amount: 1 × 30, 1 × 35, and 2 × 15 for the soup, whose two pieces are
        // KusuC2 at the second price. Together they give 95,00.
        QCOMPARE(Column(panel->ReceivablesGrid(), 7), (QStringList{u"30,00"_s, u"35,00"_s, u"30,00"_s}));
        // Only March's payments, with dates written without leading zeros.
        QCOMPARE(Column(panel->PaymentsGrid(), 0), (QStringList{u"5.3.2026"_s, u"25.3.2026"_s}));
        QCOMPARE(Column(panel->PaymentsGrid(), 3), (QStringList{u"300,00"_s, u"40,00"_s}));
        QVERIFY(panel->Button(u"Tisk účtenky"_s)->isEnabled());
        panel->show();
        QVERIFY(panel->grab().save(QCoreApplication::applicationDirPath() + u"/financepanel.png"_s));
        QVERIFY2(ClippedTexts(panel.get()).isEmpty(), qPrintable(ClippedTexts(panel.get()).join(u"; "_s)));
    }

    // Switching the choice while a payments load runs starts no second load at once; the last
    // request runs when the first ends, so the list shows what was chosen last.
    void oneLoadOfAKind()
    {
        auto panel = Panel();
        // Loads of payments begun so far.
        const int before = panel->Loaders().Started(TPlatby::Platby);
        // Choice 1 starts a load at once.
        panel->SetPaymentsChoice(1);
        QVERIFY(panel->Loaders().Busy(TPlatby::Platby));
        panel->SetPaymentsChoice(0);
        panel->SetPaymentsChoice(1);
        // The two further choices made while busy start nothing yet.
        QCOMPARE(panel->Loaders().Started(TPlatby::Platby), before + 1);
        QVERIFY(WaitIdle(*panel));
        // Exactly one more load after the first ends, with choice 1, the last one made.
        QCOMPARE(panel->Loaders().Started(TPlatby::Platby), before + 2);
        // Choice 1 lists all five payments; row 2 is the one of 6 February, of kind 2.
        QCOMPARE(panel->PaymentsGrid()->rowCount(), 5);
        QCOMPARE(Column(panel->PaymentsGrid(), 1).at(2), u"Záloha za čip"_s);
    }

    void deletePayment_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("amounts");
        QTest::addColumn<QString>("balance");
        QTest::newRow("Ne keeps it") << u"Ne"_s << QStringList{u"300,00"_s, u"40,00"_s} << u"945,00"_s;
        // 905,00 = 945,00 − 40,00.
        QTest::newRow("Ano deletes it") << u"Ano"_s << QStringList{u"300,00"_s} << u"905,00"_s;
    }

    void deletePayment()
    {
        QFETCH(QString, answer);
        QFETCH(QStringList, amounts);
        QFETCH(QString, balance);
        // Gives payment 5 a document number for the confirmation text.
        QVERIFY(ExecSQL(u"UPDATE tplatby SET CisloDokladu = 'P-77' WHERE Platba_Id = 5"_s) >= 0);
        auto panel = Panel();
        panel->show();
        panel->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(panel.get()));
        panel->RefreshFinance();
        QVERIFY(WaitIdle(*panel));
        // The operator chooses the row in the list.
        panel->PaymentsGrid()->setFocus();
        QTRY_VERIFY(panel->PaymentsGrid()->hasFocus());
        // Row 1 is the 25 March payment of 40.
        QTest::mouseClick(panel->PaymentsGrid()->viewport(), Qt::LeftButton, {},
                          panel->PaymentsGrid()->visualItemRect(panel->PaymentsGrid()->item(1, 0)).center());
        QCOMPARE(panel->PaymentsGrid()->currentRow(), 1);
        TDialogScript script;
        // The exact confirmation text, with CRLF line breaks.
        script.Expect(u"Opravdu smazat vybranou platbu ?\r\n\r\nDatum : 25.3.2026\r\nČástka : 40,00\r\n"
                      "Číslo dokladu : P-77"_s, answer);
        panel->DeletePayment();
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        // The caption of the delete's request.
        QCOMPARE(script.LastRequest().caption, u"Mazání platby..."_s);
        QVERIFY(WaitIdle(*panel));
        QCOMPARE(Column(panel->PaymentsGrid(), 3), amounts);
        QCOMPARE(panel->AccountField(3)->text(), balance);
        // The position in the list is kept as far as it goes.
        QCOMPARE(panel->PaymentsGrid()->currentRow(), int(amounts.size()) - 1);
        if (answer == u"Ano"_s) {
            // The program log for today's date records the deleted row's values.
            QFile log(TLogger::Folder() + TLogger::ProgramFileName(QDate::currentDate()));
            QVERIFY(log.open(QIODevice::ReadOnly));
            QVERIFY(QString::fromLatin1(log.readAll())
                        .contains(u"platby PlatbaID : 5, StravID : 5, Datum : 2026-03-25, Castka : 40,00, Doklad : P-77"_s));
        }
    }

    // Only a row the operator chose in the focused list is deleted: the row a load selects by
    // itself, or a list without the focus, only brings a hint.
    void deleteNeedsAChosenRow()
    {
        auto panel = Panel();
        panel->show();
        panel->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(panel.get()));
        panel->RefreshFinance();
        QVERIFY(WaitIdle(*panel));
        panel->PaymentsGrid()->setFocus();
        QTRY_VERIFY(panel->PaymentsGrid()->hasFocus());
        TDialogScript script;
        // No row was clicked, so the row the load selected is not enough.
        script.Expect(u"Vyberte platbu v přehledu plateb."_s, u"Ok"_s);
        panel->DeletePayment();
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        QCOMPARE(Text(u"SELECT COUNT(*) FROM tplatby"_s), u"5"_s);
    }

    // A payment another seat deleted after the list was read is not asked about: the operator is
    // told and the list is read again.
    void paymentDeletedAtAnotherSeat()
    {
        auto panel = Panel();
        panel->show();
        panel->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(panel.get()));
        panel->RefreshFinance();
        QVERIFY(WaitIdle(*panel));
        panel->PaymentsGrid()->setFocus();
        QTRY_VERIFY(panel->PaymentsGrid()->hasFocus());
        QTest::mouseClick(panel->PaymentsGrid()->viewport(), Qt::LeftButton, {},
                          panel->PaymentsGrid()->visualItemRect(panel->PaymentsGrid()->item(1, 0)).center());
        // Deleted through SQL after the row was chosen but before DeletePayment.
        QVERIFY(ExecSQL(u"DELETE FROM tplatby WHERE Platba_Id = 5"_s) >= 0);
        TDialogScript script;
        script.Expect(u"Platba mezitím byla smazána jiným pracovištěm."_s, u"Ok"_s);
        panel->DeletePayment();
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        QVERIFY(WaitIdle(*panel));
        // The list was read again and shows only payment 4.
        QCOMPARE(Column(panel->PaymentsGrid(), 3), QStringList{u"300,00"_s});
        QCOMPARE(Text(u"SELECT COUNT(*) FROM tplatby"_s), u"4"_s);
    }

    // The account figures are never cut: each field is wide enough for its amount.
    void amountsAreNotClipped()
    {
        // A large payment gives the March payments and the balance much wider amounts.
        QVERIFY(ExecSQL(u"UPDATE tplatby SET Castka = 123456.78 WHERE Platba_Id = 4"_s) >= 0);
        auto panel = Panel();
        // The smallest size the layout allows.
        panel->resize(panel->minimumSizeHint());
        panel->show();
        QVERIFY(QTest::qWaitForWindowExposed(panel.get()));
        panel->RefreshFinance();
        QVERIFY(WaitIdle(*panel));
        // Gives the layout a moment after the load fills the fields.
        QTest::qWait(50);
        for (int i = 0; i < 4; ++i) {
            QLineEdit *field = panel->AccountField(i);
            const int text = field->fontMetrics().horizontalAdvance(field->text());
            // Each field needs at least 8 pixels beyond the width of its text.
            QVERIFY2(field->width() >= text + 8, qPrintable(field->text()));
        }
        QVERIFY(panel->grab().save(QCoreApplication::applicationDirPath()
                                   + u"/financepanel-minimum.png"_s));
        QVERIFY2(ClippedTexts(panel.get()).isEmpty(), qPrintable(ClippedTexts(panel.get()).join(u"; "_s)));
    }

    void deletingNeedsTheRight()
    {
        m_refused = {Right::PaymentDelete};
        auto panel = Panel();
        panel->RefreshFinance();
        QVERIFY(WaitIdle(*panel));
        // The button is disabled, and calling DeletePayment directly still deletes nothing.
        QVERIFY(!panel->Button(u"Zrušení platby"_s)->isEnabled());
        TDialogScript script;
        panel->DeletePayment();
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        QCOMPARE(Text(u"SELECT COUNT(*) FROM tplatby"_s), u"5"_s);
    }

    // "Zapsat platbu" asks for the payment dialog of the boarder, then reads the payments
    // and the account again.
    void enterPaymentRefreshes()
    {
        auto panel = Panel();
        panel->RefreshFinance();
        QVERIFY(WaitIdle(*panel));
        // Load counts before the request.
        const int payments = panel->Loaders().Started(TPlatby::Platby);
        const int account = panel->Loaders().Started(TPlatby::Konto);
        panel->EnterPayment();
        // The panel asks for boarder 5's payment dialog through PaymentRequested; the test only
        // records it.
        QCOMPARE(m_entered, QList<int>{5});
        // Payments and account are each reloaded once.
        QCOMPARE(panel->Loaders().Started(TPlatby::Platby), payments + 1);
        QCOMPARE(panel->Loaders().Started(TPlatby::Konto), account + 1);
        QVERIFY(WaitIdle(*panel));
        panel->PrintReceipt();
        // The receipt is for payment 4, the 5 March payment that heads March's list.
        QCOMPARE(m_receipts, QList<qint64>{4});
    }

    // "Tisk dokladu": today's date and the meals ordered for today.
    void mealsDocument()
    {
        const QDate today = QDate::currentDate();
        // A lunch of 2 pieces for today, with no serving point given.
        QVERIFY(ExecSQLFmt(u"INSERT INTO tobjednavky (Stravnik_Id, Datum, Chod_Id, Kusu) VALUES (5, '%0:s', 1, 2)"_s,
                           {today}) == 1);
        auto panel = Panel();
        QStringList previewed;
        // A zero-delay timer fires once the preview's modal loop runs; it collects the texts of
        // the first page and closes the preview.
        QTimer::singleShot(0, this, [&] {
            auto *preview = qobject_cast<TPreviewForm *>(QApplication::activeModalWidget());
            if (!preview)
                return;
            for (const TPageItem &item : preview->Report().pages.value(0).items)
                previewed << item.text;
            preview->reject();
        });
        panel->PrintDocument(); // in the report preview, from which it is printed or saved
        // The date as day.month.year without leading zeros.
        QVERIFY2(previewed.contains(u"%1.%2.%3, Oběd 2 ks, Vydejna : Hlavní"_s.arg(today.day()).arg(today.month()).arg(today.year())),
                 qPrintable(previewed.join(u'|')));
        // Removes today's order so that no other slot sees it.
        QVERIFY(ExecSQLFmt(u"DELETE FROM tobjednavky WHERE Datum = '%0:s'"_s, {today}) >= 0);
    }

private:
    TProgramDatabase m_db{u"financepanel"_s};
    QTemporaryDir m_dir;
    QString m_mainSet;
    // Every panel writes its log through this logger.
    TLogger m_logger;
    // Receipt ids asked to print, boarders a payment was requested for, and rights to refuse; init
    // clears all three.
    QList<qint64> m_receipts;
    QList<int> m_entered;
    QList<int> m_refused;
};

QTEST_MAIN(TstFinancePanel)
#include "tst_financepanel.moc"
