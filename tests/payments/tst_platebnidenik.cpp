/*
 * Drives the payment journal form, the cash-desk dialog and the period dialog against a test
 * database. initTestCase opens the database once and fills the code lists: two desks, a cash and a
 * bank method, two payment kinds and one boarder. init then rebuilds tplatby before every test
 * with five rows dated relative to today, so each test starts from the same journal. The journal
 * loads in the background, so tests call Load and wait through WaitLoaded before reading rows.
 * TDialogScript answers the modal questions, and Context makes this seat desk 2 with user 9.
 */
#include "FittingTexts.h"
#include "data/SqlRoutines.h"
#include "data/TDbConnection.h"
#include "data/TSQLFuncions.h"
#include "payments/TFormPlatebniDenik.h"
#include "payments/TFormPokladna.h"
#include "payments/TFormTiskOdvodu.h"
#include "payments/TPokladna.h"

#include "TDialogScript.h"
#include "TProgramDatabase.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QThread>

using namespace Qt::StringLiterals;

// The payment journal, the cash-desk dialog and the period dialog on a real database.
class TstPlatebniDenik : public QObject
{
    Q_OBJECT

private:
    // Returns the first column of the first row of sql as text, used to check what the database
    // holds.
    static QString Text(const QString &sql) { return TSQLFuncions().FirstText(sql); }

    // Describes the seat under test: its desk is 2 (Bufet), which the cash-desk dialog selects by
    // default, and its user id is 9.
    TPaymentContext Context()
    {
        TPaymentContext context;
        context.mainSetFile = m_mainSet;
        context.pokladnaId = [] { return 2; };
        context.userId = [] { return 9; };
        context.userName = [] { return u"pokladni"_s; };
        return context;
    }

    // Saves a screenshot under screenshots/ relative to the working directory. Fails if any text
    // in the widget is clipped, and lists the clipped texts.
    static void Shot(QWidget &window, const QString &name)
    {
        QDir().mkpath(u"screenshots"_s);
        QVERIFY(window.grab().save(u"screenshots/"_s + name + u".png"_s));
        QVERIFY2(ClippedTexts(&window).isEmpty(), qPrintable(ClippedTexts(&window).join(u"; "_s)));
    }

    // Loads run in the background; this waits up to 20 seconds for the last one to end.
    static bool WaitLoaded(TFormPlatebniDenik &journal)
    {
        return QTest::qWaitFor([&] { return !journal.Loading(); }, 20000);
    }

    // Collects the payment ids of the shown rows in display order from the user-role data of
    // column 0.
    static QList<qint64> Ids(const TFormPlatebniDenik &journal)
    {
        QList<qint64> ids;
        for (int row = 0; row < journal.RowCount(); ++row)
            ids << journal.List()->model()->index(row, 0).data(Qt::UserRole).toLongLong();
        return ids;
    }

    // An id that is not shown gives indexOf -1 and so an invalid index.
    static void SelectId(TFormPlatebniDenik &journal, qint64 id)
    {
        const QList<qint64> ids = Ids(journal);
        journal.List()->setCurrentIndex(journal.List()->model()->index(int(ids.indexOf(id)), 0));
    }

    // Read once when the test object is built; init and the checks date rows against this day.
    QDate m_today = QDate::currentDate();

private slots:
    void initTestCase()
    {
        QVERIFY2(m_db.OpenWithTables(), qPrintable(m_db.ErrorText()));
        m_mainSet = m_db.MainSetFile();
        // Desk 1 is the main desk and desk 2 is Bufet. Method 1 is cash and method 4 is bank
        // transfer. Kind 4 covers receipts and hand-overs, and boarder 5 is the only boarder.
        QVERIFY(ExecMulti(QStringList{
                    u"INSERT INTO bufpokladny (id, nazev) VALUES (1, 'Hlavní pokladna'), "
                    "(2, 'Bufet')"_s,
                    u"INSERT INTO tzpusobplatby (ZpusobPlatby_Id, ZpusobPlatbyTxt, "
                    "ZpusobPlabtyHotovost) VALUES (1, 'Hotovost', 1), (4, 'Bankovní převod', 4)"_s,
                    u"INSERT INTO tdruhplatby (DruhPlatby_Id, DruhPlatbyTxt, DruhPlatbyTyp) VALUES "
                    "(1, 'Stravné', 1), (4, 'Odvody, příjmy', 4)"_s,
                    u"INSERT INTO tstravnicistat (Stravnik_Id, StravnikJmeno, StravnikPrijmeni) "
                    "VALUES (5, 'Jan', 'Novák')"_s})
                >= 0);
    }

    // Resets the program that TDbConnection uses to null after the last test.
    void cleanupTestCase() { TDbConnection::SetProgram(nullptr); }

    void init()
    {
        // Row 1 is three months old, rows 2 and 3 fall on the first day of last month, and rows 4
        // and 5 on today. Row 3 is the only bank payment; row 5 has no desk (0).
        const QDate old = m_today.addMonths(-3);
        const QDate previous = m_today.addMonths(-1);
        QVERIFY(ExecMulti(QStringList{
                    u"DELETE FROM tplatby"_s,
                    FormatSql(u"INSERT INTO tplatby (Platba_Id, Stravnik_Id, DatumPlatby, "
                              "Pokladna_id, ZpusobPlatby_Id, DruhPlatby_Id, Castka, CisloDokladu, "
                              "Poznamka) VALUES "
                              "(1, 5, '%0:s', 1, 1, 1, 100, 'H1', ''), "
                              "(2, 0, '%1:s', 1, 1, 4, 250.5, '', 'Příjem do pokladny'), "
                              "(3, 5, '%1:s', 2, 4, 1, 80, 'B7', ''), "
                              "(4, 0, '%2:s', 2, 1, 4, -120, '', 'Odvod z pokladny'), "
                              "(5, 0, '%2:s', 0, 1, 4, 30, '', 'Příjem do pokladny')"_s,
                              {old, QDate(previous.year(), previous.month(), 1), m_today})})
                >= 0);
    }

    // The default range starts on the first day of the previous month; older rows stay out.
    void opensOnDefaultRange()
    {
        // The second argument answers every rights check with true.
        TFormPlatebniDenik journal(Context(), [](int) { return true; });
        journal.Load();
        QVERIFY(WaitLoaded(journal));
        // Row 1 lies before the default range; the open end (To invalid) takes every later row.
        QCOMPARE(Ids(journal), (QList<qint64>{2, 3, 4, 5}));
        QVERIFY(!journal.To().isValid());
        const QAbstractItemModel *model = journal.List()->model();
        QStringList headers;
        for (int c = 0; c < model->columnCount(); ++c)
            headers << model->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(headers, (QStringList{u"Číslo"_s, u"Datum"_s, u"Doklad"_s, u"ID"_s, u"Plátce"_s,
                                       u"Částka"_s, u"Pokladna"_s, u"Způsob"_s, u"Druh"_s,
                                       u"Poznámka"_s}));
        // Row 2's 250.5 shows with a decimal comma and two places. Row 3 shows the boarder surname
        // first and its desk by name.
        QCOMPARE(model->index(0, 5).data().toString(), u"250,50"_s);
        QCOMPARE(model->index(1, 4).data().toString(), u"Novák Jan"_s);
        QCOMPARE(model->index(1, 6).data().toString(), u"Bufet"_s);
        journal.show();
        Shot(journal, u"platebni_denik"_s);
    }

    // The whole history loads off the user-interface thread; only the newest request's rows
    // are shown.
    void widerRangeLoadsInBackground()
    {
        TFormPlatebniDenik journal(Context(), [](int) { return true; });
        QSignalSpy loaded(&journal, &TFormPlatebniDenik::Loaded);
        // Two loads in a row: the first, from today, is superseded by the whole history before it
        // ends. So Loaded fires once, and only the second request's rows are shown.
        journal.SetRange(m_today, {});
        journal.Load();
        journal.SetRange({}, {});
        journal.Load();
        // Load returns at once while the query is still running.
        QVERIFY(journal.Loading());
        QVERIFY(WaitLoaded(journal));
        QCOMPARE(loaded.count(), 1);
        QCOMPARE(Ids(journal), (QList<qint64>{1, 2, 3, 4, 5}));
    }

    // After writing, the journal selects the row this seat wrote although another seat's row
    // came later; a row dated before the range widens it.
    void selectsOwnNewRow()
    {
        TFormPlatebniDenik journal(Context(), [](int) { return true; });
        journal.Load();
        QVERIFY(WaitLoaded(journal));
        const QDate early = m_today.addYears(-1);
        // Replaces the cash-desk dialog. The hook writes a receipt of 40 on desk 2 dated a year
        // back and, before returning its id, lets a second thread insert a row that gets a higher
        // id.
        journal.runCashDesk = [&](bool odvod) {
            // Desk 2 is in debt: a hand-over would be refused, a receipt shows the same.
            Q_UNUSED(odvod)
            const qint64 id = TPokladna(Context()).Write(TPokladna::TOperation::Prijem, 2, early,
                                                         u"40"_s);
            std::unique_ptr<QThread> other(QThread::create([] {
                ExecSQL(u"INSERT INTO tplatby (Stravnik_Id, DatumPlatby, Pokladna_id, "
                        "ZpusobPlatby_Id, Castka) VALUES (0, CURDATE(), 1, 1, 5)"_s);
            }));
            other->start();
            other->wait();
            return id;
        };
        // Runs the hook and reloads. The journal must select the returned id rather than the
        // newest row, and move From back to that row's date.
        journal.CashDeskOperation(true);
        QVERIFY(WaitLoaded(journal));
        const qint64 own = Text(u"SELECT Platba_Id FROM tplatby WHERE Castka = 40"_s).toLongLong();
        QVERIFY(own > 0);
        QCOMPARE(journal.CurrentPaymentId(), own);
        QCOMPARE(journal.From(), early);
        // The other thread's row comes after the own row, so the own row was chosen by its id and
        // not by its position.
        QVERIFY(Ids(journal).last() > own);
    }

    void deleteAsksAndNeedsTheRight()
    {
        TFormPlatebniDenik journal(Context(), [](int) { return true; });
        journal.show();
        journal.Load();
        QVERIFY(WaitLoaded(journal));
        // Row 3 is selected and the list focused before the delete action's enabled state is read.
        SelectId(journal, 3);
        journal.List()->setFocus();
        QVERIFY(QTest::qWaitFor([&] { return journal.List()->hasFocus(); }));
        QVERIFY(journal.Action(u"Zrušit platbu"_s)->isEnabled());
        {
            TDialogScript script;
            // Answering no keeps the row; the Delete key in the list asks the same question as the
            // button does.
            script.Expect(u"Skutečně zrušit vybranou platbu ?"_s, u"Ne"_s);
            QTest::keyClick(journal.List(), Qt::Key_Delete);
            QVERIFY(script.Done());
            QCOMPARE(Text(u"SELECT COUNT(*) FROM tplatby WHERE Platba_Id = 3"_s), u"1"_s);
        }
        // The button works as well: clicking it leaves the focus in the list.
        QPushButton *button = nullptr;
        for (QPushButton *b : journal.findChildren<QPushButton *>())
            if (b->text() == u"Zrušit platbu"_s)
                button = b;
        QVERIFY(button && button->isEnabled());
        TDialogScript script;
        script.Expect(u"Skutečně zrušit vybranou platbu ?"_s, u"Ano"_s);
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(script.Done());
        QVERIFY(WaitLoaded(journal));
        QCOMPARE(Text(u"SELECT COUNT(*) FROM tplatby WHERE Platba_Id = 3"_s), u"0"_s);
        QVERIFY(!Ids(journal).contains(3));

        // This seat lacks only right 3, and that is enough to disable the delete action.
        TFormPlatebniDenik withoutRight(Context(), [](int right) { return right != 3; });
        withoutRight.show();
        withoutRight.Load();
        QVERIFY(WaitLoaded(withoutRight));
        withoutRight.List()->setFocus();
        QVERIFY(QTest::qWaitFor([&] { return withoutRight.List()->hasFocus(); }));
        QVERIFY(!withoutRight.Action(u"Zrušit platbu"_s)->isEnabled());
        withoutRight.DeletePayment(); // no question: an unexpected one would fail the test
        // The five rows from init, minus row 3 deleted above, leave four.
        QCOMPARE(Text(u"SELECT COUNT(*) FROM tplatby"_s), u"4"_s);
    }

    // F12: a boarder's row prints his receipt, a hand-over its document, a receipt into the
    // desk nothing.
    void printDocumentDispatch()
    {
        TFormPlatebniDenik journal(Context(), [](int) { return true; });
        QList<qint64> receipts;
        QList<qint64> transfers;
        journal.printReceipt = [&](qint64 id) { receipts << id; };
        journal.printTransfer = [&](qint64 id) { transfers << id; };
        journal.SetRange({}, {});
        journal.Load();
        QVERIFY(WaitLoaded(journal));
        // Row 1 is boarder 5's payment, row 2 a receipt of 250.5, row 4 a hand-over of -120 and
        // row 5 a receipt of 30; only rows 1 and 4 print anything.
        for (qint64 id : {1, 2, 4, 5}) {
            SelectId(journal, id);
            journal.Action(u"Tisk dokladu"_s)->trigger();
        }
        QCOMPARE(receipts, (QList<qint64>{1}));
        QCOMPARE(transfers, (QList<qint64>{4}));
    }

    void cashState()
    {
        TFormPlatebniDenik journal(Context(), [](int) { return true; });
        TDialogScript script;
        // Cash rows: 100 + 250,50 on desk 1, -120 on desk 2, 30 without a desk (desk 1).
        script.Expect(u"Hotovost celkem : 260,50 Kč\r\nHlavní pokladna : 380,50 Kč\r\n"
                      "Bufet : -120,00 Kč"_s,
                      u"Ok"_s);
        journal.ShowCashState();
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
    }

    void cashDeskDialog()
    {
        // Opened for a hand-over. The total label shows the cash of all desks, and the state label
        // follows the selected desk.
        TFormPokladna dialog(Context(), TPokladna::TOperation::Odvod);
        QCOMPARE(dialog.OperationField()->currentText(), u"Odvod z pokladny"_s);
        QCOMPARE(dialog.DeskField()->currentText(), u"Bufet"_s); // the seat's own desk
        QCOMPARE(dialog.TotalLabel()->text(), u"260,50"_s);
        QCOMPARE(dialog.DeskStateLabel()->text(), u"-120,00"_s);
        // Index 0 is the main desk, whose state includes row 5 without a desk: 100 + 250,50 + 30 =
        // 380,50.
        dialog.DeskField()->setCurrentIndex(0);
        QCOMPARE(dialog.DeskStateLabel()->text(), u"380,50"_s);
        dialog.show();
        Shot(dialog, u"pokladna"_s);

        dialog.Confirm(); // no amount: stays, says nothing
        QVERIFY(dialog.result() != QDialog::Accepted);
        {
            TDialogScript script;
            script.Expect(u"Částka musí být číslo."_s, u"Ok"_s);
            dialog.AmountField()->setText(u"abc"_s);
            dialog.Confirm();
            QVERIFY(script.Done());
            QCOMPARE(dialog.WrittenId(), 0);
        }
        {
            // More than the desk holds is not handed over.
            TDialogScript script;
            script.Expect(u"Odvod 500,00 Kč je vyšší než stav pokladny 380,50 Kč."_s, u"Ok"_s);
            dialog.AmountField()->setText(u"500"_s);
            dialog.Confirm();
            QVERIFY(script.Done());
            QCOMPARE(dialog.WrittenId(), 0);
        }
        // 300 fits within 380,50. The row is written on desk 1, chosen above, with the negative
        // sign of a hand-over.
        dialog.AmountField()->setText(u"300"_s);
        dialog.Confirm();
        QVERIFY(dialog.WrittenId() > 0);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(Text(FormatSql(u"SELECT CONCAT(Pokladna_id, '|', CAST(Castka AS CHAR)) FROM "
                                "tplatby WHERE Platba_Id = %0:d"_s,
                                {dialog.WrittenId()})),
                 u"1|-300"_s);
    }

    void periodDialog()
    {
        // The dialog opens on the first of the given date's month and runs up to that date.
        TFormTiskOdvodu dialog(QDate(2024, 3, 15));
        QCOMPARE(dialog.FromField()->date(), QDate(2024, 3, 1));
        QCOMPARE(dialog.ToField()->date(), QDate(2024, 3, 15));
        dialog.show();
        Shot(dialog, u"tisk_odvodu"_s);
        // A From one day after To is refused with a message and the dialog stays open; equal dates
        // are then accepted.
        dialog.FromField()->setDate(QDate(2024, 3, 16));
        TDialogScript script;
        script.Expect(u"Datum od nesmí být po datu do."_s, u"Ok"_s);
        dialog.Confirm();
        QVERIFY(script.Done());
        QVERIFY(dialog.result() != QDialog::Accepted);
        dialog.FromField()->setDate(QDate(2024, 3, 15));
        dialog.Confirm();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

private:
    TProgramDatabase m_db{u"platebnidenik"_s};
    QString m_mainSet;
};

QTEST_MAIN(TstPlatebniDenik)
#include "tst_platebnidenik.moc"
