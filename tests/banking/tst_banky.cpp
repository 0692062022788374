/*
 * Drives the bank window TfBanky end to end against a test database, the way an operator would.
 * Statement() writes ABO statements to a temporary folder; the window opens, pairs, assigns,
 * unpairs, prints and removes them, and Text() reads the tables back. Message boxes and file
 * dialogs are answered in advance by a TDialogScript, whose expectations are used in the order
 * they were queued. Previews and choosers are driven from zero-delay timers that run inside their
 * modal loops. The slots share the database and the chain of statement balances, and later slots
 * rely on data that earlier ones leave, such as boarder 1's symbol and the canteen's account.
 */
#include "FittingTexts.h"
#include "TDialogScript.h"
#include "TProgramDatabase.h"
#include "TStatementWriter.h"
#include "banking/TBankOrders.h"
#include "banking/TVypisyBanky.h"
#include "banking/TfBanky.h"
#include "banking/TfPrirazeniPlatby.h"
#include "base/TProgram.h"
#include "controls/TDBGridX.h"
#include "data/SqlRoutines.h"
#include "data/TADOQueryX.h"
#include "data/TDbConnection.h"
#include "data/TSQLFuncions.h"
#include "reports/TPreviewForm.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QTimer>
#include <QMetaProperty>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The page "Bankovní výpisy" as the operator uses it: open a statement, look at the views,
// pair, print, correct an item.
class TstBanky : public QObject
{
    Q_OBJECT

private:
    // The query's single value as text; every check here selects one value and compares the tables
    // through it.
    static QString Text(const QString &sql) { return TSQLFuncions().FirstText(sql); }

    // An ABO statement of the day: 100,00 for symbol 815 and 50,00 for an unknown symbol.
    QString Statement(const QDate &date)
    {
        // Imported in the order written, each opening with the balance the one before closed with.
        TStatementWriter writer(2);
        TStatementWriter::TTotals totals;
        totals.opening = m_closing;
        // The closing balance grows by the two credits written below: 10000 + 5000 = 15000
        // hellers, which is 150,00.
        m_closing += 15000;
        writer.AddStatement(date, totals);
        // Booked on the statement's day: the same items in two statements would be one payment
        // imported twice.
        auto known = writer.Credit(100);
        known.booking = date;
        known.text = u"Stravné Novák"_s;
        writer.AddItem(known);
        auto unknown = writer.Credit(50);
        // The first credit keeps the writer's symbol, given as 815 above; this one gets 999, which
        // no boarder holds at first.
        unknown.symbol = u"999"_s;
        unknown.booking = date;
        unknown.text = u"Záloha \"Šťastná\""_s;
        writer.AddItem(unknown);
        // Each call writes a newly numbered file, so statements never overwrite each other; an
        // empty path is returned when saving fails.
        const QString name = m_dir.filePath(u"vypis%1.gpc"_s.arg(++m_files));
        return writer.Save(name) ? name : QString();
    }

    TBankyContext Context()
    {
        TBankyContext context;
        context.mainSetFile = m_db.MainSetFile();
        // Ids 2 and 5 come back in the stored rows: Pokladna_id and U_id of tplatby, and U_id of
        // tdavky.
        context.pokladnaId = [] { return 2; };
        context.userId = [] { return 5; };
        return context;
    }

    // "Tisk" with the preview closed as soon as it shows; the report it showed, none when it
    // did not show.
    static std::optional<TBuiltReport> PrintedReport(TfBanky &window, const QString &shot = {})
    {
        std::optional<TBuiltReport> shown;
        // Without a PreviewShown signal nothing is captured, and the result stays empty.
        const QMetaObject::Connection closing
            = QObject::connect(&window, &TfBanky::PreviewShown, &window, [&shown, shot] {
                  // The preview is modal, so Print() blocks in its loop; the zero-delay timer runs
                  // inside that loop, where the preview is the active modal widget.
                  QTimer::singleShot(0, [&shown, shot] {
                      if (auto *preview
                          = qobject_cast<TPreviewForm *>(QApplication::activeModalWidget())) {
                          // Copied while the preview is still alive; reject() then closes it and
                          // lets Print() return.
                          shown = preview->Report();
                          if (!shot.isEmpty())
                              preview->grab().save(shot);
                          preview->reject();
                      }
                  });
              });
        window.Print();
        // Disconnected before returning, because the lambda refers to the local shown; a later
        // PreviewShown must not reach it.
        QObject::disconnect(closing);
        return shown;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_db.OpenWithTables(), qPrintable(m_db.ErrorText()));
        // Leaves one payment method whose counter starts at 1, matching the document number B1
        // checked after the first pairing. It also leaves one payment kind, and boarder 1 with
        // symbol 815, which is the symbol of each statement's first credit.
        QVERIFY(ExecMulti(QStringList{
                    u"DELETE FROM tzpusobplatby"_s, u"DELETE FROM tdruhplatby"_s,
                    u"INSERT INTO tzpusobplatby (ZpusobPlatby_Id, ZpusobPlatbyTxt, "
                    "ZpusobPlabtyHotovost, NextNum, Format) VALUES (1, 'Banka', 4, 1, 'B%Nm1')"_s,
                    u"INSERT INTO tdruhplatby (DruhPlatby_Id, DruhPlatbyTxt, DruhPlatbyTyp, "
                    "DruhPlatbyKonto) VALUES (1, 'Stravné', 1, 1)"_s,
                    u"INSERT INTO tstravnici (Stravnik_Id, PlatnostOd, StravnikVarSymbol) "
                    "VALUES (1, '2026-01-01', '815')"_s})
                >= 0);
    }

    // Clears the program registered with TDbConnection once every slot has run.
    void cleanupTestCase() { TDbConnection::SetProgram(nullptr); }

    void openPairAndPrint()
    {
        TfBanky window(Context());
        QCOMPARE(window.windowTitle(), u"Bankovní operace"_s);
        QCOMPARE(window.Pages()->tabText(0), u"Bankovní výpisy"_s);
        // Before any import, the imported view is empty and pairing is disabled; the count line
        // keeps its two leading spaces in every check.
        window.SetView(TfBanky::ViewImported);
        QVERIFY(!window.PairButton()->isEnabled());
        QCOMPARE(window.CountText(), u"  Počet zobrazených řádků : 0"_s);

        // Older statement first, so that the new one's first item is not the list's first row.
        const QString older = Statement(QDate(2026, 3, 1));
        const QString file = Statement(QDate(2026, 3, 2));
        {
            // Expectations for both opens are queued before either runs. The older statement is
            // opened by path with no file dialog; the newer one is opened through the button,
            // where the file dialog is answered with its path.
            TDialogScript script;
            script.Expect(u"Import výpisu je dokončen."_s, u"Ok"_s);
            window.OpenStatement(older);
            script.ExpectFile(u"Otevřít výpis"_s, file);
            script.Expect(u"Import výpisu je dokončen."_s, u"Ok"_s);
            // Switched to the full view so the check below can show that the import itself brings
            // back the imported view.
            window.SetView(TfBanky::ViewAll);
            window.OpenButton()->click();
            QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
            // Every format the import reads is offered at once, the ABO files not hidden.
            QVERIFY2(
                script.LastFileRequest().filter.startsWith(u"Bankovní výpisy (*.okm *.gpc);;"_s),
                qPrintable(script.LastFileRequest().filter));
            QVERIFY(script.LastFileRequest().filter.endsWith(u";;Všechny soubory (*)"_s));
        }
        QCOMPARE(window.View(), int(TfBanky::ViewImported));
        QCOMPARE(window.CountText(), u"  Počet zobrazených řádků : 4"_s);
        // Rows 0 and 1 are the older statement's two items, so the selection on row 2 is the first
        // item of the statement just opened, and its day is the selected date.
        QCOMPARE(window.Grid()->currentIndex().row(), 2);
        QCOMPARE(window.SelectedDate(), QDate(2026, 3, 2));
        // Amounts show their hellers.
        QCOMPARE(window.Grid()->model()->index(2, 4).data().toString(), u"100,00"_s);
        QVERIFY(window.PairButton()->isEnabled());

        {
            TDialogScript script;
            // Three refusals, each ending in a message: a statement already imported, a five-byte
            // CSV of no known format, and a path that does not exist.
            script.Expect(u"Soubor výpisu byl již importován !"_s, u"Ok"_s);
            window.OpenStatement(file);
            const QString csv = m_dir.filePath(u"seznam.csv"_s);
            QFile out(csv);
            QVERIFY(out.open(QIODevice::WriteOnly) && out.write("a;b\r\n") == 5);
            out.close();
            script.Expect(u"Neznámý formát souboru."_s, u"Ok"_s);
            window.OpenStatement(csv);
            script.Expect(u"nelze přečíst."_s, u"Ok"_s);
            window.OpenStatement(m_dir.filePath(u"chybi.gpc"_s));
            QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        }
        // Six rows after the two good imports, three per statement, as the per-day count in
        // unreconciledAsked also shows; the refused opens added none.
        QCOMPARE(Text(u"SELECT COUNT(*) FROM timportplatby"_s), u"6"_s);

        // The service caption sums the selected statement's items.
        TProgram::SetServiceMode(true);
        window.SetView(TfBanky::ViewImported);
        // Row 3 is the newer statement's second item; the caption adds that statement's two items,
        // 100,00 + 50,00 = 150,00.
        window.Grid()->setCurrentIndex(window.Grid()->model()->index(3, 0));
        QCOMPARE(window.windowTitle(), u"Bankovní operace  150,00 Kč"_s);
        TProgram::SetServiceMode(false);

        // "Tisk" on the view "Importované platby" previews the selected statement only; on the
        // other views the statements the list shows.
        std::optional<TBuiltReport> printed = PrintedReport(
            window, QCoreApplication::applicationDirPath() + u"/tst_banky_preview.png"_s);
        // Printed from the imported view with row 3 selected, so only the newer statement appears.
        QVERIFY(printed);
        QCOMPARE(printed->title, u"Bankovní výpis"_s);
        QString model = printed->ModelText();
        QCOMPARE(model.count(u"|2.3.2026|"_s), 2 + 2 * 2); // from, to; each item's two dates
        QVERIFY2(!model.contains(u"|1.3.2026|"_s), qPrintable(model));
        QVERIFY2(model.contains(u"|Záloha \"Šťastná\"|"_s), qPrintable(model));
        QVERIFY(model.contains(u"|Příjmy :|"_s) && model.contains(u"|150,00|"_s));
        window.SetView(TfBanky::ViewAll);
        printed = PrintedReport(window);
        QVERIFY(printed);
        model = printed->ModelText();
        // On the full view both statements print: the period starts on the older statement's day,
        // and the income is 150,00 + 150,00 = 300,00.
        QVERIFY2(model.contains(u"|Od :|\ntext 2540 100 330 36 header right |1.3.2026|"_s)
                     && model.contains(u"|300,00|"_s),
                 qPrintable(model));
        window.SetView(TfBanky::ViewImported);
        // Reselects the newer statement so that the pairing below tries that statement only.
        window.Grid()->setCurrentIndex(window.Grid()->model()->index(3, 0));
        QCOMPARE(window.SelectedDate(), QDate(2026, 3, 2));

        const QString shot = QCoreApplication::applicationDirPath() + u"/tst_banky.png"_s;
        window.show();
        // Lets the shown window lay itself out before its size is checked and grabbed; it must fit
        // within 1024×768.
        QTest::qWait(50);
        QVERIFY(window.width() <= 1024 && window.height() <= 768);
        QVERIFY(window.grab().save(shot));
        QVERIFY2(ClippedTexts(&window).isEmpty(), qPrintable(ClippedTexts(&window).join(u"; "_s)));
        QVERIFY2(MisspelledTexts(&window).isEmpty(),
                 qPrintable(MisspelledTexts(&window).join(u"; "_s)));

        {
            TDialogScript script;
            // Pairing from the imported view: the 815 credit finds boarder 1 and the 999 credit
            // finds nobody, hence one payment.
            script.Expect(u"Skutečně provést spárování plateb ?"_s, u"Ano"_s);
            script.Expect(u"Spárována 1 platba."_s, u"Ok"_s);
            window.PairButton()->click();
            QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        }
        // The payment records boarder 1, the 100 credit, user 5 and Pokladna_id 2 from Context(),
        // and B1 from the payment method seeded in initTestCase.
        QCOMPARE(Text(u"SELECT CONCAT(Stravnik_Id, ' ', Castka, ' ', U_id, ' ', Pokladna_id, ' ', "
                      "CisloDokladu) FROM tplatby"_s),
                 u"1 100 5 2 B1"_s);
        // Only the selected statement was tried: the older one's items still wait.
        QCOMPARE(window.CountText(), u"  Počet zobrazených řádků : 2"_s);
        QVERIFY(window.PairButton()->isEnabled());
        // The four items now split into two untried (the older statement), one paired and one
        // unpaired; pairing is offered only where something is left to pair.
        window.SetView(TfBanky::ViewPaired);
        QCOMPARE(window.CountText(), u"  Počet zobrazených řádků : 1"_s);
        QVERIFY(!window.PairButton()->isEnabled());
        window.SetView(TfBanky::ViewUnpaired);
        QCOMPARE(window.CountText(), u"  Počet zobrazených řádků : 1"_s);
        QVERIFY(window.PairButton()->isEnabled());

        // A retry from "Nespárované platby" pays what has found its boarder since.
        QVERIFY(ExecSQL(u"UPDATE tstravnici SET StravnikVarSymbol = '999'"_s) == 1);
        window.Grid()->setCurrentIndex(window.Grid()->model()->index(0, 0));
        // Row 0 of the unpaired view is the newer statement's 999 credit.
        QCOMPARE(window.SelectedDate(), QDate(2026, 3, 2));
        {
            TDialogScript script;
            script.Expect(u"Skutečně provést spárování plateb ?"_s, u"Ano"_s);
            script.Expect(u"Spárována 1 platba."_s, u"Ok"_s);
            // Calls the slot directly; the same question and report appear as with the button.
            window.PairPayments();
            QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        }
        QCOMPARE(window.CountText(), u"  Počet zobrazených řádků : 0"_s);
        // Two payments, both to boarder 1: the 100 credit and the 50 credit.
        QCOMPARE(Text(u"SELECT COUNT(*) FROM tplatby"_s), u"2"_s);
    }

    // The operator's corrections: refused with the reason, the old value kept.
    void gridEdits_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("accepted");
        // The state column is refused whatever value is typed.
        QTest::newRow("state 1, never typed") << u"StavImportu"_s << QVariant(u"1"_s) << false;
        QTest::newRow("state 2, never typed") << u"StavImportu"_s << QVariant(u"2"_s) << false;
        // The variable symbol takes at most 10 characters: 10 passes and 11 is refused.
        QTest::newRow("symbol of 10") << u"VariabilniSymbol"_s << QVariant(u"0123456789"_s) << true;
        QTest::newRow("symbol of 11") << u"VariabilniSymbol"_s << QVariant(u"01234567890"_s)
                                      << false;
        QTest::newRow("real date") << u"Datum"_s << QVariant(QDate(2026, 2, 28)) << true;
        // A real QDate passes; text naming a day that does not exist is refused.
        QTest::newRow("no such day") << u"Datum"_s << QVariant(u"30.2.2026"_s) << false;
    }

    void gridEdits()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QFETCH(bool, accepted);
        // CheckEdit returns the refusal text, which is empty when the value is accepted.
        QCOMPARE(TVypisyBanky::CheckEdit(field, value).isEmpty(), accepted);
    }

    // "Stav" opens no editor; a symbol too long is refused and the old one stays.
    void refusedEditKeepsTheValue()
    {
        // One unpaired item (StavImportu 2) on a day of its own, deleted again at the end so later
        // slots do not count it.
        QVERIFY(ExecSQL(u"INSERT INTO timportplatby (BankaID, Typ, Datum, VypisDatum, Castka, "
                        "VariabilniSymbol, StavImportu) "
                        "VALUES (2, 1, '2026-04-01', '2026-04-01', 1, '1', 2)"_s) == 1);
        TfBanky window(Context());
        window.SetView(TfBanky::ViewAll);
        QVERIFY(window.List()->HasRecords());
        window.show();
        // Open item editors are direct children of the grid's viewport, so counting them shows
        // whether edit() opened one.
        const auto editors = [&window] {
            return window.Grid()->viewport()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
        };
        // The state reads as its meaning, not its number.
        QVERIFY(window.List()->Locate(u"VypisDatum"_s, QDate(2026, 4, 1)));
        // RecNo() counts from 1 and model rows count from 0; column 7 shows the state as text.
        QCOMPARE(window.Grid()->model()->index(window.List()->RecNo() - 1, 7).data().toString(),
                 u"Nespárováno"_s);
        const QModelIndex state = window.Grid()->model()->index(0, 7);
        window.Grid()->setCurrentIndex(state);
        window.Grid()->edit(state);
        QCOMPARE(editors().size(), 0);

        const QModelIndex cell = window.Grid()->model()->index(0, 2); // "V symbol"
        const QString before = cell.data().toString();
        window.Grid()->setCurrentIndex(cell);
        window.Grid()->edit(cell);
        QCOMPARE(editors().size(), 1);
        QWidget *editor = editors().first();
        // The user property is the editor's value property, so the value is set without knowing
        // which widget the delegate created.
        editor->setProperty(editor->metaObject()->userProperty().name(), u"01234567890"_s);
        TDialogScript script;
        script.Expect(u"Variabilní symbol může mít nejvýše 10 znaků."_s, u"Ok"_s);
        // What the grid does when the operator confirms the cell.
        window.Grid()->itemDelegate()->setModelData(editor, window.Grid()->model(), cell);
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        // The refused value never reaches the model: the cell still shows what it had before.
        QCOMPARE(window.Grid()->model()->index(0, 2).data().toString(), before);
        // An allowed value is stored.
        const QString id = window.List()->Rows().at(0).value(
            window.List()->FieldIndex(u"ImportPlatby_Id"_s)).toString();
        editor->setProperty(editor->metaObject()->userProperty().name(), u"4711"_s);
        window.Grid()->itemDelegate()->setModelData(editor, window.Grid()->model(), cell);
        QCOMPARE(
            Text(u"SELECT VariabilniSymbol FROM timportplatby WHERE ImportPlatby_Id = "_s + id),
            u"4711"_s);
        QVERIFY(ExecSQL(u"DELETE FROM timportplatby WHERE VypisDatum = '2026-04-01'"_s) == 1);
    }

    // Assigning an unpaired credit, undoing a pairing and removing a statement from the window.
    void assignUnpairRemove()
    {
        // Empties the payment and import tables, which still hold what openPairAndPrint left, so
        // the counts below start from zero.
        QVERIFY(ExecMulti(QStringList{u"DELETE FROM tplatby"_s, u"DELETE FROM timportplatby"_s})
                >= 0);
        // Reset together with the emptied import table, so the next statement opens with a zero
        // balance again.
        m_closing = 0;
        TfBanky window(Context());
        {
            TDialogScript script;
            script.Expect(u"Import výpisu je dokončen."_s, u"Ok"_s);
            window.OpenStatement(Statement(QDate(2026, 4, 6)));
            QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        }
        // The list: 815 (boarder 1) and 999 (nobody, since the symbol is 815 again).
        QVERIFY(ExecSQL(u"UPDATE tstravnici SET StravnikVarSymbol = '815'"_s) == 1);
        {
            TDialogScript script;
            script.Expect(u"Skutečně provést spárování plateb ?"_s, u"Ano"_s);
            script.Expect(u"Spárována 1 platba."_s, u"Ok"_s);
            window.PairPayments();
            QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        }
        // The 999 credit waits unpaired: it can be assigned by hand, but unpairing needs a paired
        // item.
        window.SetView(TfBanky::ViewUnpaired);
        QCOMPARE(window.CountText(), u"  Počet zobrazených řádků : 1"_s);
        QVERIFY(window.AssignButton()->isEnabled());
        QVERIFY(!window.UnpairButton()->isEnabled());
        // The chooser starts from the item's symbol (999: nobody), finds by name and symbol.
        QVERIFY(ExecMulti(QStringList{
                    u"INSERT INTO tstravnicistat (Stravnik_Id, StravnikPrijmeni, StravnikJmeno) "
                    "VALUES (1, 'Nováková', 'Jana'), (21, 'Novák', 'Petr')"_s,
                    u"INSERT INTO tstravnici (Stravnik_Id, PlatnostOd, StravnikVarSymbol, "
                    "StravnikCisloUctu, StravnikKodBanky) VALUES "
                    "(21, '2025-01-01', '4200', '', ''), (21, '2026-01-01', '4242', '19-77', '0800')"_s})
                >= 0);
        {
            // The chooser opens modally on the button click. This zero-delay timer runs inside the
            // chooser's loop, records the search text and matches after each search, and assigns
            // only if the last search left the assign button enabled.
            QStringList seen;
            QTimer::singleShot(0, &window, [&seen] {
                auto *chooser = qobject_cast<TfPrirazeniPlatby *>(QApplication::activeModalWidget());
                if (!chooser)
                    return;
                const auto rows = [chooser] {
                    QStringList texts;
                    for (int row = 0; row < chooser->Matches()->rowCount(); ++row)
                        texts << chooser->Matches()->item(row, 0)->text() + u' '
                                     + chooser->Matches()->item(row, 1)->text() + u' '
                                     + chooser->Matches()->item(row, 2)->text() + u' '
                                     + chooser->Matches()->item(row, 3)->text();
                    return texts.join(u'|');
                };
                // The first entry shows the search the chooser starts with, which is the item's
                // symbol.
                seen << chooser->SearchField()->text() + u':' + rows();
                for (const QString &search : {u"novák"_s, u"4242"_s, u"19-77"_s, u"%"_s}) {
                    chooser->SearchField()->setText(search);
                    chooser->Search();
                    seen << search + u':' + rows();
                }
                chooser->SearchField()->setText(u"jana nov"_s);
                chooser->Search();
                seen << chooser->SearchField()->text() + u':' + rows();
                chooser->grab().save(QCoreApplication::applicationDirPath()
                                     + u"/tst_banky_prirazeni.png"_s);
                if (chooser->AssignButton()->isEnabled())
                    chooser->AssignButton()->click();
            });
            TDialogScript script;
            script.Expect(u"Platba 50,00 Kč zapsána strávníkovi 1."_s, u"Ok"_s);
            window.AssignButton()->click();
            QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
            // Boarder 21 shows the symbol and account of its later validity row, with account and
            // bank code joined by a slash. Boarder 1 has no account, hence the trailing space. The
            // search ignores letter case, '%' finds nothing, and 'jana nov' narrows the list to
            // boarder 1, who is then assigned.
            QCOMPARE(seen, (QStringList{
                               u"999:"_s,
                               u"novák:21 Novák Petr 4242 19-77/0800|1 Nováková Jana 815 "_s,
                               u"4242:21 Novák Petr 4242 19-77/0800"_s,
                               u"19-77:21 Novák Petr 4242 19-77/0800"_s, u"%:"_s,
                               u"jana nov:1 Nováková Jana 815 "_s}));
            // Boarder 21 is removed again; boarder 1's name row stays and gives the Zaplaceno
            // texts below.
            QVERIFY(ExecMulti(QStringList{u"DELETE FROM tstravnici WHERE Stravnik_Id = 21"_s,
                                          u"DELETE FROM tstravnicistat WHERE Stravnik_Id = 21"_s})
                    >= 0);
        }
        QCOMPARE(window.CountText(), u"  Počet zobrazených řádků : 0"_s);
        // 150 = the 100 paired automatically plus the 50 assigned by hand.
        QCOMPARE(Text(u"SELECT SUM(Castka) FROM tplatby WHERE Stravnik_Id = 1"_s), u"150"_s);

        window.SetView(TfBanky::ViewPaired);
        QCOMPARE(window.CountText(), u"  Počet zobrazených řádků : 2"_s);
        // Each paired item names whom it paid.
        QCOMPARE(window.List()->ColumnValues(u"Zaplaceno"_s),
                 (QStringList{u"1 Nováková Jana"_s, u"1 Nováková Jana"_s}));
        {
            TDialogScript script;
            script.Expect(u"Skutečně odstranit výpis ze dne 6.4.2026 ?"_s, u"Ano"_s);
            // Removal is refused after the confirmation while items are paired; it is retried
            // below once nothing is paired.
            script.Expect(u"má spárované položky"_s, u"Ok"_s);
            window.RemoveButton()->click();
            QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        }
        {
            QVERIFY(window.UnpairButton()->isEnabled());
            TDialogScript script;
            // Three answers for two clicks. Storno on the first click keeps both pairings, so the
            // count stays 2; the second click unpairs only the selected payment and reports it.
            script.Expect(u"Zrušit spárování vybrané platby, nebo všech"_s, u"Storno"_s);
            script.Expect(u"Zrušit spárování vybrané platby, nebo všech"_s, u"Vybrané platby"_s);
            script.Expect(u"Spárování zrušeno: "_s, u"Ok"_s);
            window.UnpairButton()->click();
            QCOMPARE(window.CountText(), u"  Počet zobrazených řádků : 2"_s);
            window.UnpairButton()->click();
            QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        }
        QCOMPARE(window.CountText(), u"  Počet zobrazených řádků : 1"_s);
        QCOMPARE(Text(u"SELECT COUNT(*) FROM tplatby WHERE Stravnik_Id = 1"_s), u"1"_s);
        {
            TDialogScript script;
            // Unpairs the rest of the statement, leaving boarder 1 with no payments.
            script.Expect(u"Zrušit spárování vybrané platby, nebo všech"_s, u"Celého výpisu"_s);
            script.Expect(u"Spárování zrušeno: "_s, u"Ok"_s);
            window.UnpairButton()->click();
            QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        }
        QCOMPARE(window.CountText(), u"  Počet zobrazených řádků : 0"_s);
        QCOMPARE(Text(u"SELECT COUNT(*) FROM tplatby WHERE Stravnik_Id = 1"_s), u"0"_s);
        window.SetView(TfBanky::ViewUnpaired);
        {
            TDialogScript script;
            // With no paired items left, removal goes through and takes every import row with it.
            script.Expect(u"Skutečně odstranit výpis ze dne 6.4.2026 ?"_s, u"Ano"_s);
            script.Expect(u"Výpis odstraněn."_s, u"Ok"_s);
            window.RemoveButton()->click();
            QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        }
        QCOMPARE(Text(u"SELECT COUNT(*) FROM timportplatby"_s), u"0"_s);
    }

    // The pages "Inkaso" and "Úhrada": the canteen's fields filled on showing, the questions,
    // the files where they belong, each recorded as a batch, boarders of a waiting batch left
    // out with a word to the operator, and an existing file replaced only after "Ano".
    void orderPages()
    {
        // Seeds the canteen's supplier row, whose account Run() fills in and unreconciledAsked
        // later compares statements against. It also seeds boarder 2 in class 11 with an account,
        // and one payment of 12,50 for that boarder.
        QVERIFY(ExecMulti(QStringList{
                    u"INSERT INTO dodavatel (nazev, cislo_uctu, kod_banky, provozovna) VALUES "
                    "('Školní jídelna', '27-4455678', '0100', 1)"_s,
                    u"INSERT INTO ttridy (Trida_Id, TridaTxt) VALUES (11, 'Odchod')"_s,
                    u"INSERT INTO tstravnici (Stravnik_Id, PlatnostOd, Trida_Id, StravnikVarSymbol, "
                    "StravnikCisloUctu, StravnikKodBanky) VALUES (2, '2026-01-01', 11, '816', '19-123', '0800')"_s,
                    u"INSERT INTO tstravnicistat (Stravnik_Id, StravnikPrijmeni, StravnikJmeno) "
                    "VALUES (2, 'Malá', 'Eva')"_s,
                    u"INSERT INTO tplatby (Stravnik_Id, DatumPlatby, Castka, DruhPlatby_Id) "
                    "VALUES (2, '2026-01-05', 12.5, 1)"_s})
                >= 0);
        // A fresh program folder, so the copies and order files written here are counted from
        // zero.
        QTemporaryDir folder;
        TBankyContext context = Context();
        context.programFolder = folder.path();
        TfBanky window(context);
        {
            // Run() fills the canteen's fields and shows the window modally.
            QTimer::singleShot(0, &window, [&window] { window.reject(); });
            window.Run();
        }
        QCOMPARE(window.Pages()->tabText(1), u"Inkaso"_s);
        QCOMPARE(window.Pages()->tabText(2), u"Úhrada"_s);
        QCOMPARE(window.TransferAccount()->text(), u"27-4455678"_s);
        QCOMPARE(window.TransferBankCode()->text(), u"0100"_s);
        QCOMPARE(window.TransferName()->text(), u"Školní jídelna"_s);
        QCOMPARE(window.CollectionSymbol()->text(), u"0308"_s);

        window.show();
        for (const int page : {1, 2}) {
            // Each order page is grabbed after a short wait for layout and checked for clipped and
            // misspelled texts.
            window.Pages()->setCurrentIndex(page);
            QTest::qWait(30);
            QVERIFY(window.grab().save(QCoreApplication::applicationDirPath()
                                       + (page == 1 ? u"/tst_banky_inkaso.png"_s
                                                    : u"/tst_banky_uhrada.png"_s)));
            QVERIFY2(ClippedTexts(&window).isEmpty(), qPrintable(ClippedTexts(&window).join(u"; "_s)));
            QVERIFY2(MisspelledTexts(&window).isEmpty(),
                     qPrintable(MisspelledTexts(&window).join(u"; "_s)));
        }

        // Collection: the copy before the dialog, the file where the operator saves it.
        const QString target = folder.filePath(u"inkaso"_s);
        {
            TDialogScript script;
            script.Expect(u"Skutečně vytvořit soubor inkasa ?"_s, u"Ano"_s);
            // The target is given without an extension; the saved file gets .kpc.
            script.ExpectFile(u"Uložit soubor inkasa"_s, target);
            script.Expect(u"Soubor inkasa uložen."_s, u"Ok"_s);
            window.MakeCollectionFile();
            QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        }
        QVERIFY(QFile::exists(target + u".kpc"_s));
        // Besides the saved file, exactly one copy lands in the program folder's Inkaso subfolder.
        QCOMPARE(QDir(folder.filePath(u"Inkaso"_s)).entryList(QDir::Files).size(), 1);
        // The file is recorded as a collection batch of the operator.
        QCOMPARE(Text(u"SELECT CONCAT(Typ, ' ', Stav, ' ', U_id, ' ', Soubor) FROM tdavky"_s),
                 u"1 0 5 "_s + target + u".kpc"_s);
        // Saving over it again asks first; "Ne" keeps the file and records nothing.
        {
            // Shrunk to 3 bytes so its size shows whether the refused overwrite left the file
            // alone.
            QFile::resize(target + u".kpc"_s, 3);
            TDialogScript script;
            script.Expect(u"Skutečně vytvořit soubor inkasa ?"_s, u"Ano"_s);
            script.ExpectFile(u"Uložit soubor inkasa"_s, target);
            script.Expect(u"Soubor %1.kpc již existuje. Přepsat ?"_s.arg(target), u"Ne"_s);
            window.MakeCollectionFile();
            QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        }
        QCOMPARE(QFileInfo(target + u".kpc"_s).size(), qint64(3));
        QCOMPARE(Text(u"SELECT COUNT(*) FROM tdavky"_s), u"1"_s);

        // Payment orders: "Ne" to the total writes nothing; "Ano" the file in the program folder.
        window.TransferAsOf()->setDate(QDate(2026, 3, 31));
        const QString orders =
            folder.filePath(u"uhrada_%1.ikm"_s.arg(QDate::currentDate().toString(u"dd-MM-yyyy"_s)));
        {
            TDialogScript script;
            // The total is boarder 2's single payment of 12,50.
            script.Expect(u"Úhrady celkem : 12,50"_s, u"Ne"_s);
            window.MakeTransferFile();
            QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        }
        QVERIFY(!QFile::exists(orders));
        {
            TDialogScript script;
            script.Expect(u"Úhrady celkem : 12,50"_s, u"Ano"_s);
            script.Expect(u"Soubor úhrad uložen"_s, u"Ok"_s);
            window.MakeTransferFile();
            QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        }
        // Header, the one payment order (Malá, class 11) and the trailer.
        QCOMPARE(QFileInfo(orders).size(), qint64(3 * 353));
        // The newest batch of Typ 2 is the one just written; its single row pays boarder 2 12.50
        // and names the file.
        const QString refunds = Text(u"SELECT MAX(Davka_Id) FROM tdavky WHERE Typ = 2"_s);
        QCOMPARE(Text(u"SELECT CONCAT(r.Stravnik_Id, ' ', r.Castka, ' ', d.Soubor) FROM tdavky d "
                      "JOIN tdavkyradky r ON r.Davka_Id = d.Davka_Id WHERE d.Typ = 2"_s),
                 u"2 12.50 "_s + orders);

        // While that batch waits, Malá is left out and the operator is told why; the file of
        // the day exists, and "Ne" to replacing it writes nothing.
        QFile::resize(orders, 5);
        {
            TDialogScript script;
            // Boarder 2 sits in the waiting batch, named by number and the current date, so the
            // total drops to 0,00. The file of the day already exists, so 'Ne' keeps it and no
            // batch is added.
            script.Expect(u"1 strávníků je v dávce %1 z %2, která ještě nebyla spárována."_s.arg(
                              refunds, QDate::currentDate().toString(u"d.M.yyyy"_s)),
                          u"Ok"_s);
            script.Expect(u"Úhrady celkem : 0,00"_s, u"Ano"_s);
            script.Expect(u"Soubor %1 již existuje. Přepsat ?"_s.arg(orders), u"Ne"_s);
            window.MakeTransferFile();
            QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        }
        QCOMPARE(QFileInfo(orders).size(), qint64(5));
        QCOMPARE(Text(u"SELECT COUNT(*) FROM tdavky WHERE Typ = 2"_s), u"1"_s);

        // Cancelled, the batch gives her back; "Ano" replaces the file with a new batch.
        QVERIFY(TBankOrders({m_db.MainSetFile(), {}, folder.path(), nullptr}).CancelBatch(refunds.toInt()).isEmpty());
        {
            TDialogScript script;
            script.Expect(u"Úhrady celkem : 12,50"_s, u"Ano"_s);
            script.Expect(u"Soubor %1 již existuje. Přepsat ?"_s.arg(orders), u"Ano"_s);
            script.Expect(u"Soubor úhrad uložen"_s, u"Ok"_s);
            window.MakeTransferFile();
            QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        }
        QCOMPARE(QFileInfo(orders).size(), qint64(3 * 353));
        // Read by id, the cancelled batch now has Stav 2 and the new one Stav 0.
        QCOMPARE(Text(u"SELECT GROUP_CONCAT(Stav ORDER BY Davka_Id) FROM tdavky WHERE Typ = 2"_s),
                 u"2,0"_s);

        // A wrong canteen account stops before anything is read.
        window.TransferAccount()->setText(u"27-4455667"_s);
        {
            TDialogScript script;
            // The changed account differs from the supplier's, so the order file stops before any
            // data is read; the window is discarded without restoring it.
            script.Expect(u"Účet provozovny je chybný : 27-4455667"_s, u"Ok"_s);
            window.MakeTransferFile();
            QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        }
    }

    // A statement of another account than the canteen's (set by the test before) is imported
    // only after the operator's "Ano", marked unreconciled.
    void unreconciledAsked()
    {
        // Relies on the supplier account seeded by orderPages; statements written here carry
        // another account, so the import asks first.
        TfBanky window(Context());
        const QString file = Statement(QDate(2026, 5, 4));
        const QString rows = Text(u"SELECT COUNT(*) FROM timportplatby"_s);
        const QString question = u"Výpis ze dne 4.5.2026 (účet 1111111111) není z účtu jídelny "
                                 "270004455678."_s;
        {
            TDialogScript script;
            // 'Ne' imports nothing, so the row count stays as before.
            script.Expect(question, u"Ne"_s);
            window.OpenStatement(file);
            QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        }
        QCOMPARE(Text(u"SELECT COUNT(*) FROM timportplatby"_s), rows);
        {
            TDialogScript script;
            script.Expect(u"Importovat výpis přesto jako neodsouhlasený ?"_s, u"Ano"_s);
            script.Expect(u"Import výpisu je dokončen."_s, u"Ok"_s);
            window.OpenStatement(file);
            QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        }
        // One of the day's three rows has Typ 0, and its SysInfo marks the statement as
        // unreconciled.
        QCOMPARE(Text(u"SELECT COUNT(*) FROM timportplatby WHERE VypisDatum = '2026-05-04' AND "
                      "Typ = 0 AND SysInfo LIKE 'Neodsouhlasený výpis: %'"_s),
                 u"1"_s);
        QCOMPARE(Text(u"SELECT COUNT(*) FROM timportplatby WHERE VypisDatum = '2026-05-04'"_s),
                 u"3"_s);
        // The list says so on its items; a reconciled statement's items do not.
        window.SetView(TfBanky::ViewAll);
        QVERIFY(window.List()->Locate(u"VypisDatum"_s, QDate(2026, 5, 4)));
        // Selects the located row (RecNo counts from 1) so that DateText describes this statement.
        window.Grid()->setCurrentIndex(window.Grid()->model()->index(window.List()->RecNo() - 1, 0));
        QCOMPARE(window.DateText(), u"4.5.2026  – neodsouhlasený, importován bez kontroly"_s);
        // So does its print, under the statement's day as the period.
        window.SetView(TfBanky::ViewImported);
        QVERIFY(window.List()->Locate(u"VypisDatum"_s, QDate(2026, 5, 4)));
        window.Grid()->setCurrentIndex(
            window.Grid()->model()->index(window.List()->RecNo() - 1, 0));
        const std::optional<TBuiltReport> printed = PrintedReport(
            window, QCoreApplication::applicationDirPath() + u"/tst_banky_neodsouhlaseny.png"_s);
        QVERIFY(printed);
        const QString model = printed->ModelText();
        QVERIFY2(
            model.contains(u"|Neodsouhlasený výpis ze dne 4.5.2026, importován bez kontroly.|"_s)
                && model.contains(u"|Do :|\ntext 2540 136 330 36 header right |4.5.2026|"_s),
            qPrintable(model));
        window.SetView(TfBanky::ViewAll);
        QVERIFY(window.List()->Locate(u"VypisDatum"_s, QDate(2026, 5, 4)));
        window.Grid()->setCurrentIndex(
            window.Grid()->model()->index(window.List()->RecNo() - 1, 0));
        // Once the marker is cleared and the view reloaded, the date shows alone, as it does for a
        // reconciled statement.
        QVERIFY(ExecSQL(u"UPDATE timportplatby SET SysInfo = '' WHERE VypisDatum = '2026-05-04'"_s)
                > 0);
        window.SetView(TfBanky::ViewAll);
        QCOMPARE(window.DateText(), u"4.5.2026"_s);
    }

private:
    // Test database opened with its tables in initTestCase; its main set file feeds Context().
    TProgramDatabase m_db{u"banky"_s};
    // Holds every statement that Statement() writes and the CSV used by the refusal checks.
    QTemporaryDir m_dir;
    // Numbers the statement files so that each name is new.
    int m_files = 0;
    qint64 m_closing = 0; // hellers: the balance the last written statement closes with
};

// Creates the application the windows need and runs the slots in declaration order.
QTEST_MAIN(TstBanky)
#include "tst_banky.moc"
