/*
 * Tests TFormCiselniky, the code lists window, and TCiselniky, the queries behind it, on one test
 * database that initTestCase fills with groups, classes, courses, categories and their course
 * links, firms, cost centres, price rows, templates and boarders with their periods. Most slots
 * build a fresh window from the rights, price and status members, open its lists, work it through
 * its queries, fields, grids and actions, and read the outcome back with SQL while TDialogScript
 * answers the messages each step should show. The slots share these rows in declaration order, so
 * many first delete or reset what earlier slots wrote, and some undo their own changes at the end.
 * TOrderMeanwhile stands in for the dialogs to write through a second connection while a question
 * is open.
 */
#include "FittingTexts.h"
#include "base/TCanteenClock.h"
#include "base/TGlobalStatus.h"
#include "controls/TDBGridX.h"
#include "data/SqlRoutines.h"
#include "data/TADOQueryX.h"
#include "data/TDbConnection.h"
#include "data/TSQLFuncions.h"
#include "orders/TCiselniky.h"
#include "prices/TDotCeny.h"
#include "orders/TFormCiselniky.h"
#include "orders/TVlastniciLoader.h"
#include "schema/TVersionSteps.h"
#include "users/TRightsManager.h"

#include "TDialogScript.h"
#include "TProgramDatabase.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Answers every dialog with its first button; while the deletion question is shown, another
// seat writes an order for serving point 8 on its own connection.
class TOrderMeanwhile : public TDialogPresenter
{
public:
    // Installs itself as the dialog presenter at once; the destructor removes it, so dialogs reach
    // it only while the object lives.
    explicit TOrderMeanwhile(TDbConnection *otherSeat)
        : m_otherSeat(otherSeat)
    {
        SetDialogPresenter(this);
    }
    ~TOrderMeanwhile() override { SetDialogPresenter(nullptr); }
    QStringList Shown() const { return m_shown; }

    // Records each message; the deletion question also inserts an order for serving point 8
    // through the other connection, before the answer lets the window go on.
    TDialogAnswer Message(const TDialogRequest &request) override
    {
        m_shown.append(request.message);
        if (request.message.startsWith(u"Smazat záznam"_s)) {
            TADOQueryX order;
            order.SetConnection(m_otherSeat);
            order.ExecText(u"INSERT INTO tobjednavky (Stravnik_Id, Datum, Chod_Id, Vydejna_Id, Kusu) "
                           "VALUES (2, '2026-02-03', 2, 8, 1)"_s);
        }
        TDialogAnswer answer;
        // The first button is the answer, or mrOk for a message without buttons; for the deletion
        // question that is the button that goes on deleting, which deleteRefusedWhenUsedMeanwhile
        // needs to reach the second count of uses.
        answer.result = request.buttons.isEmpty() ? mrOk : ButtonResult(request.buttons.first());
        return answer;
    }
    // No text is entered and no folder or file chosen.
    std::optional<QString> Input(const QString &, const QString &, QChar, const QString &) override
    {
        return std::nullopt;
    }
    QString Folder(const QString &, const QString &, const QString &) override { return {}; }
    QString File(const TFileRequest &) override { return {}; }

private:
    // Not owned: the slot's unique_ptr keeps the connection and must outlive this object.
    TDbConnection *m_otherSeat;
    QStringList m_shown;
};

} // namespace

// The code lists window on a small canteen: its pages, the lists that follow each other, the
// fields that post as they are left, the rights, the two tools and the background owner list.
class TstFormCiselniky : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Every slot depends on this database; a failure shows the error text.
        QVERIFY2(m_db.OpenWithTables(), qPrintable(m_db.ErrorText()));
        m_mainSet = m_db.MainSetFile();
        // Set before the version steps, so any message they show goes to the script; Done below
        // must still succeed afterwards.
        TDialogScript script;
        // The default steps supply rows this setup does not insert, such as the payment kinds,
        // payment methods and serving points the later slots find.
        TVersionSteps(m_mainSet, u"1.0.0.0"_s).RunDefaultSteps();
        // Boarder 1 has two periods in category 1 (from 2024 and 2025) and boarder 2 one in
        // category 2; price rows 1 and 2 belong to category 1 with course 1, row 1 ending in 2025,
        // and row 3 to category 2 with course 2; firm 3 has kind 2.
        QVERIFY(ExecMulti(QStringList{
            u"INSERT INTO tskupiny (Skupina_Id, SkupinaTxt) VALUES (1, '1. stupeň'), (2, '2. stupeň'), (3, 'Zaměstnanci')"_s,
            u"INSERT INTO ttridy (Trida_Id, TridaTxt) VALUES (1, '1.A'), (2, '5.B'), (3, '9.C')"_s,
            u"INSERT INTO tchody (Chod_Id, ChodTxt, ZkratkaChodu, PoradiChodu, TypChodu, ZobrazitChod, SymbolTerminalu, CisloChodu, VybranySymbol) VALUES "
            "(1, 'Oběd 1', 'O1', 1, 1, 1, 'A', 1, 'a'), (2, 'Oběd 2', 'O2', 2, 1, 1, 'B', 2, 'b'), (3, 'Svačina', 'Sv', 3, 2, 0, 'S', 3, 's')"_s,
            u"INSERT INTO tkategorie (Kategorie_Id, KategorieTxt, CisloKateg, VelikostPorce, PocetDot, DM) VALUES "
            "(1, 'Žáci 7-10 let', 1, 2, 1, 0), (2, 'Zaměstnanci', 5, 3, 22, 1)"_s,
            u"INSERT INTO tkategchody (KategChody_id, Kategorie_Id, Chod_Id) VALUES (1, 1, 1), (2, 1, 3), (3, 2, 1), (4, 2, 2)"_s,
            u"INSERT INTO dodavatel (id, nazev, obec, ico, ss) VALUES (1, 'Školní jídelna', 'Brno', '12345678', 0), "
            "(2, 'Město Brno', 'Brno', '44992785', 1), (3, 'Sklad potravin', 'Brno', '', 2)"_s,
            u"INSERT INTO strediska (id, nazev) VALUES (1, 'Kuchyně'), (2, 'Výdej')"_s,
            u"INSERT INTO tcenik (Cenik_Id, Kategorie_Id, Chod_Id, PlatnostCenyOd, PlatnostCenyDo, Cena1VcetneDPH, Cena2VcetneDPH, "
            "FNVcetneDPH, FirmaC1, Stredisko_Id, DotChod, PocetKusu, PocetKusuDo, KatSpotr, Norm_id) VALUES "
            "(1, 1, 1, '2025-09-01', '2025-12-31', 28, 74, 28, 2, 1, 1, 0, 1, 2, 3), "
            "(2, 1, 1, '2026-01-01', NULL, 30, 78, 30, 2, 1, 1, 0, 1, 2, 3), "
            "(3, 2, 2, '2025-09-01', NULL, 45.5, 82, 40, 1, 2, 1, 0, 1, 0, 1)"_s,
            u"INSERT INTO tsablony (Sablony_Id, SablonaTxt, TypSablony, Vlastnik_Id, Chod_Id, LichyTyden, SudyTyden) VALUES "
            "(1, 'Obědy žáků', 1, 1, 1, '1111100', '1111100'), (2, 'Svačiny 5.B', 3, 2, 3, '10101', '01010')"_s,
            u"INSERT INTO tstravnicistat (Stravnik_Id, StravnikPrijmeni, StravnikJmeno) VALUES (1, 'Novák', 'Jan'), (2, 'Dvořák', 'Eva')"_s,
            u"INSERT INTO tstravnici (Stravnik_Id, Kategorie_Id, PlatnostOd, LimitKr, SimulaceKr) VALUES "
            "(1, 1, '2025-09-01', 5, 1), (2, 2, '2025-09-01', 5, 1), (1, 1, '2024-09-01', 5, 1)"_s}) >= 0);
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        // One '1' per right: a window built from m_all may edit every list.
        m_all.SetRights(QString(TRightsManager::RightCount, u'1'));
    }

    void cleanupTestCase() { TDbConnection::SetProgram(nullptr); }

    // Every page opens with its rows; a screenshot of each page and price tab is left in the
    // build folder to be looked at.
    void pagesAndScreenshots()
    {
        // m_prices and m_status are shared by every window of the test object.
        TFormCiselniky window(m_all, m_prices, m_status);
        QVERIFY(window.OpenLists());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.windowTitle(), u"Nastavení číselníků programu"_s);
        QStringList pages;
        for (int i = 0; i < window.Pages()->count(); ++i)
            pages.append(window.Pages()->tabText(i));
        QCOMPARE(pages, (QStringList{u"Skupiny, Třídy, Chody"_s, u"Druhy, způsoby plateb"_s, u"Kategorie - ceník"_s,
                                     u"Šablony"_s, u"Firmy"_s, u" Místa "_s}));
        // Three groups and three courses as inserted; payment kinds and serving points come from
        // the default steps, so only their presence is checked.
        QCOMPARE(window.Lists().Query(TCiselniky::Skupiny)->RecordCount(), 3);
        QCOMPARE(window.Lists().Query(TCiselniky::Chody)->RecordCount(), 3);
        QVERIFY(window.Lists().Query(TCiselniky::DruhyPlatby)->RecordCount() > 0);
        QVERIFY(window.Lists().Query(TCiselniky::Vydejny)->RecordCount() > 0);
        // Firms of kinds 0 and 1 only.
        QCOMPARE(window.Lists().Query(TCiselniky::Firmy)->RecordCount(), 2);
        // The recalculation range starts as the current month: the first day to the last, the day
        // after the last being a first.
        const auto month = TCiselniky::MonthOf(QDate::currentDate());
        QCOMPARE(window.RecalcFrom()->date(), month.first);
        QCOMPARE(window.RecalcTo()->date(), month.second);
        QCOMPARE(month.first.day(), 1);
        QCOMPARE(month.second.addDays(1).day(), 1);

        // Each page, and below each price tab, is saved and checked for clipped or misspelled
        // texts.
        const QString folder = QCoreApplication::applicationDirPath() + u"/"_s;
        for (int i = 0; i < window.Pages()->count(); ++i) {
            window.Pages()->setCurrentIndex(i);
            QTest::qWait(50);
            QVERIFY(window.grab().save(folder + u"ciselniky_%1.png"_s.arg(i + 1)));
            QVERIFY2(ClippedTexts(&window).isEmpty(), qPrintable(ClippedTexts(&window).join(u"; "_s)));
            QVERIFY2(MisspelledTexts(&window).isEmpty(),
                     qPrintable(MisspelledTexts(&window).join(u"; "_s)));
        }
        // Page 2 holds the categories, their course links and the price list.
        window.Pages()->setCurrentIndex(2);
        // The pupils' lunch has two price rows; the shots show the current one.
        QVERIFY(window.Lists().Query(TCiselniky::Kategorie)->Locate(u"Kategorie_Id"_s, 1));
        // Category 1's first link is lunch 1, with price rows 1 and 2; Last makes row 2, valid
        // from 2026, the current one.
        window.Lists().Query(TCiselniky::Cenik)->Last();
        // The price fields sit on tabs found by object name.
        auto *tabs = window.findChild<QTabWidget *>(u"CenikTabs"_s);
        QVERIFY(tabs);
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            QTest::qWait(50);
            QVERIFY(window.grab().save(folder + u"ciselniky_3_%1.png"_s.arg(i + 1)));
            QVERIFY2(ClippedTexts(&window).isEmpty(), qPrintable(ClippedTexts(&window).join(u"; "_s)));
            QVERIFY2(MisspelledTexts(&window).isEmpty(),
                     qPrintable(MisspelledTexts(&window).join(u"; "_s)));
        }
        // Page 3 is the templates; the owner list fills in the background, hence the waiting
        // compare.
        window.Pages()->setCurrentIndex(3);
        QTRY_COMPARE(window.OwnerList()->count(), 2);
        QVERIFY(window.grab().save(folder + u"ciselniky_4.png"_s));
        QVERIFY2(ClippedTexts(&window).isEmpty(), qPrintable(ClippedTexts(&window).join(u"; "_s)));
        QVERIFY2(MisspelledTexts(&window).isEmpty(),
                 qPrintable(MisspelledTexts(&window).join(u"; "_s)));
    }

    // A category shows its courses, a course its price rows; the fields show the price row.
    void listsFollowTheirMaster()
    {
        TFormCiselniky window(m_all, m_prices, m_status);
        QVERIFY(window.OpenLists());
        // The queries are chained: the current category selects its course links and the current
        // link its price rows.
        TCiselniky &lists = window.Lists();
        // Categories by name: "Zaměstnanci" before "Žáci".
        QCOMPARE(lists.Query(TCiselniky::Kategorie)->AsString(u"KategorieTxt"_s), u"Zaměstnanci"_s);
        // Category 2, first by name, links courses 1 and 2.
        QCOMPARE(lists.Query(TCiselniky::KategChody)->RecordCount(), 2);
        QVERIFY(lists.Query(TCiselniky::Kategorie)->Locate(u"Kategorie_Id"_s, 1));
        QCOMPARE(lists.Query(TCiselniky::KategChody)->ColumnValues(u"Chod"_s), (QStringList{u"Oběd 1"_s, u"Svačina"_s}));
        // The first link, course 1, has price rows 1 and 2.
        lists.Query(TCiselniky::KategChody)->First();
        QCOMPARE(lists.Query(TCiselniky::Cenik)->RecordCount(), 2);
        lists.Query(TCiselniky::Cenik)->Last();
        // Field gives the widget bound to a column of a list's query, cast to the widget type that
        // column uses.
        auto *gross = qobject_cast<QLineEdit *>(window.Field(TCiselniky::Cenik, u"Cena1VcetneDPH"_s));
        QVERIFY(gross);
        // Row 2's values: 30 with VAT, firm 2 shown by its name, and norm 3.
        QCOMPARE(gross->text(), u"30"_s);
        auto *firm = qobject_cast<QComboBox *>(window.Field(TCiselniky::Cenik, u"FirmaC1"_s));
        QCOMPARE(firm->currentText(), u"Město Brno"_s);
        auto *norm = qobject_cast<QComboBox *>(window.Field(TCiselniky::Cenik, u"Norm_id"_s));
        QCOMPARE(norm->currentText(), u"Norm  3"_s);
        // DM 0 of category 1 shows as the checked "Den" button of a button group.
        auto *dm = window.Field(TCiselniky::Kategorie, u"DM"_s)->findChild<QButtonGroup *>();
        QCOMPARE(dm->checkedButton()->text(), u"Den"_s);
        // A link without price rows empties the price fields.
        lists.Query(TCiselniky::KategChody)->Last();
        // The last link is the snack, course 3, with no price rows.
        QCOMPARE(lists.Query(TCiselniky::Cenik)->RecordCount(), 0);
        QCOMPARE(gross->text(), QString());
    }

    // Fields post as they are left, numbers typed the Czech way; a new row is written at once;
    // closing posts what is still being edited.
    void editsArePosted()
    {
        // Category 2 and course 2 select price row 3, whose fields this slot writes.
        TFormCiselniky window(m_all, m_prices, m_status);
        QVERIFY(window.OpenLists());
        TCiselniky &lists = window.Lists();
        QVERIFY(lists.Query(TCiselniky::Kategorie)->Locate(u"Kategorie_Id"_s, 2));
        QVERIFY(lists.Query(TCiselniky::KategChody)->Locate(u"Chod_Id"_s, 2));
        auto *gross = qobject_cast<QLineEdit *>(window.Field(TCiselniky::Cenik, u"Cena1VcetneDPH"_s));
        // setText alone does not emit editingFinished, so it is emitted by hand to make the field
        // post.
        gross->setText(u"46,5"_s);
        emit gross->editingFinished();
        TSQLFuncions f;
        // The comma is read as the decimal sign: 46,5 is stored as 46.5.
        QCOMPARE(f.FirstText(u"SELECT CAST(Cena1VcetneDPH AS CHAR) FROM tcenik WHERE Cenik_Id = 3"_s), u"46.5"_s);
        {
            TDialogScript script;
            script.Expect(u"\"čtyřicet\" není číslo."_s, u"Ok"_s);
            // A text that is no number is refused with a message and the field goes back to the
            // stored value.
            gross->setText(u"čtyřicet"_s);
            emit gross->editingFinished();
            QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
            QCOMPARE(gross->text(), u"46,5"_s);
        }
        auto *firm = qobject_cast<QComboBox *>(window.Field(TCiselniky::Cenik, u"FirmaC2"_s));
        // setCurrentIndex does not emit activated, which Qt sends only for the user's choice, so
        // it is emitted by hand to post.
        firm->setCurrentIndex(firm->findText(u"Školní jídelna"_s));
        emit firm->activated(firm->currentIndex());
        // Firm "Školní jídelna" is stored as its id, 1.
        QCOMPARE(f.FirstText(u"SELECT FirmaC2 FROM tcenik WHERE Cenik_Id = 3"_s), u"1"_s);
        auto *method = window.Field(TCiselniky::ZpusobyPlatby, u"ZpusobPlabtyHotovost"_s)->findChild<QButtonGroup *>();
        // Clicking the radio button with id 5 posts 5 for the current payment method.
        method->button(5)->click();
        QCOMPARE(f.FirstText(FormatSql(u"SELECT ZpusobPlabtyHotovost FROM tzpusobplatby WHERE ZpusobPlatby_Id = %0:d"_s,
                                       {lists.Query(TCiselniky::ZpusobyPlatby)->AsInteger(u"ZpusobPlatby_Id"_s)})),
                 u"5"_s);

        // A grid cell posts through the query.
        TDBGridX *groups = window.Grid(TCiselniky::Skupiny);
        // Column 0 is the key, column 1 the group name.
        QVERIFY(groups->model()->setData(groups->model()->index(0, 1), u"1. stupeň ZŠ"_s));
        QCOMPARE(f.FirstText(u"SELECT SkupinaTxt FROM tskupiny WHERE Skupina_Id = 1"_s), u"1. stupeň ZŠ"_s);
        // The key column is never typed into.
        groups->edit(groups->model()->index(0, 0));
        // No line editor opens in the key column, while the name column gets one.
        QVERIFY(groups->viewport()->findChildren<QLineEdit *>().isEmpty());
        groups->edit(groups->model()->index(0, 1));
        QCOMPARE(groups->viewport()->findChildren<QLineEdit *>().size(), 1);

        // Insert adds a row at once; a new price row belongs to the selected link.
        QVERIFY(lists.AddRow(TCiselniky::Tridy));
        // Three classes before, four after: the row is written without a separate post.
        QCOMPARE(f.FirstText(u"SELECT COUNT(*) FROM ttridy"_s), u"4"_s);
        // The new price row takes the current link, category 2 with course 2, beside row 3;
        // deleteInUse later removes rows above id 3.
        QVERIFY(lists.AddRow(TCiselniky::Cenik));
        QCOMPARE(f.FirstText(u"SELECT COUNT(*) FROM tcenik WHERE Kategorie_Id = 2 AND Chod_Id = 2"_s), u"2"_s);

        // An edit left pending is posted when the window closes.
        lists.Query(TCiselniky::Vydejny)->First();
        const int servingPoint = lists.Query(TCiselniky::Vydejny)->AsInteger(u"Vydejna_Id"_s);
        // Set on the query and not posted; closing the window must write it.
        lists.Query(TCiselniky::Vydejny)->SetValue(u"VydejnaTxt"_s, u"Hlavní výdejna"_s);
        window.reject();
        QCOMPARE(f.FirstText(FormatSql(u"SELECT VydejnaTxt FROM tvydejny WHERE Vydejna_Id = %0:d"_s, {servingPoint})),
                 u"Hlavní výdejna"_s);
        // Closing also closes the lists' queries.
        QVERIFY(!lists.Query(TCiselniky::Vydejny)->Active());
    }

    // Each grid shows "Přidat" and "Smazat" under it, offers them in its context menu with their
    // keys, and the button, the menu and the key do the same.
    void rowButtonsAndKeys()
    {
        // Shown and active so key clicks reach the grid.
        TFormCiselniky window(m_all, m_prices, m_status);
        QVERIFY(window.OpenLists());
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        TSQLFuncions f;
        // Counts rows in the table, not in the query, so each check sees what was written.
        const auto classes = [&f] { return f.FirstText(u"SELECT COUNT(*) FROM ttridy"_s).toInt(); };
        const int before = classes();
        TDBGridX *grid = window.Grid(TCiselniky::Tridy);
        QStringList buttons;
        // The buttons share the grid's parent widget; their tool tips name the keys.
        for (const QPushButton *button : grid->parentWidget()->findChildren<QPushButton *>())
            buttons << button->text() + u" – "_s + button->toolTip();
        QCOMPARE(buttons, (QStringList{u"Přidat – Přidat řádek (Ins)"_s,
                                       u"Smazat – Smazat řádek (Ctrl+Del)"_s}));
        QCOMPARE(grid->contextMenuPolicy(), Qt::ActionsContextMenu);
        // The context menu offers the same two actions the window exposes.
        QCOMPARE(grid->actions(), (QList<QAction *>{window.AddAction(TCiselniky::Tridy),
                                                    window.DeleteAction(TCiselniky::Tridy)}));

        // The first button is "Přidat"; it adds a row and gives the focus back to the grid.
        grid->parentWidget()->findChildren<QPushButton *>().first()->click();
        QCOMPARE(classes(), before + 1);
        QCOMPARE(QApplication::focusWidget(), grid);
        // Ins on the grid adds another: before + 2.
        QTest::keyClick(grid, Qt::Key_Insert);
        QCOMPARE(classes(), before + 2);
        TADOQueryX *query = window.Lists().Query(TCiselniky::Tridy);
        // Moves to the row with the highest id, the last one added.
        const auto newest = [&] {
            return query->Locate(u"Trida_Id"_s,
                                 f.FirstText(u"SELECT MAX(Trida_Id) FROM ttridy"_s).toInt());
        };
        QVERIFY(newest());
        {
            // Deleting is a risky question: Enter answers "Ne".
            TDialogScript script;
            script.Expect(u"Smazat záznam ?"_s, u"Ano"_s);
            // Ctrl+Del asks first; answered Ano, the newest row goes.
            QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
            QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
            QCOMPARE(script.LastRequest().defaultButton, 1);
        }
        // One of the two added rows is left; newest then moves to it for the action's delete.
        QCOMPARE(classes(), before + 1);
        QVERIFY(newest());
        {
            TDialogScript script;
            script.Expect(u"Smazat záznam ?"_s, u"Ano"_s);
            // Triggering the action asks the same question and removes the other added row, back
            // to the count before.
            window.DeleteAction(TCiselniky::Tridy)->trigger();
            QVERIFY(script.Done());
        }
        QCOMPARE(classes(), before);
    }

    // Each right opens its lists for editing; without it the grid is read-only and the fields
    // disabled. The tools stay usable.
    void rights_data()
    {
        // Each row names the right turned off and the lists it guards.
        QTest::addColumn<int>("right");
        QTest::addColumn<QList<int>>("lists");
        QTest::newRow("16 groups and classes") << 16 << QList<int>{TCiselniky::Skupiny, TCiselniky::Tridy};
        QTest::newRow("17 courses") << 17 << QList<int>{TCiselniky::Chody};
        QTest::newRow("18 payment kinds and methods") << 18 << QList<int>{TCiselniky::DruhyPlatby, TCiselniky::ZpusobyPlatby};
        QTest::newRow("19 categories and prices")
            << 19 << QList<int>{TCiselniky::Kategorie, TCiselniky::KategChody, TCiselniky::Cenik};
        QTest::newRow("20 templates") << 20 << QList<int>{TCiselniky::Sablony};
        QTest::newRow("21 firms") << 21 << QList<int>{TCiselniky::Firmy};
        QTest::newRow("22 serving points") << 22 << QList<int>{TCiselniky::Vydejny};
    }

    void rights()
    {
        QFETCH(int, right);
        QFETCH(QList<int>, lists);
        TRightsManager rights;
        QString text(TRightsManager::RightCount, u'1');
        // Rights are a string of '1' and '0' where right n sits at index n - 1; only this one is
        // off.
        text[right - 1] = u'0';
        rights.SetRights(text);
        TFormCiselniky window(rights, m_prices, m_status);
        QVERIFY(window.OpenLists());
        // Lists without a grid are skipped; a guarded grid is read-only with its add and delete
        // actions disabled, and every other grid stays editable.
        for (int list = 0; list < TCiselniky::ListCount; ++list) {
            TDBGridX *grid = window.Grid(TCiselniky::TList(list));
            if (!grid)
                continue;
            QCOMPARE(grid->ReadOnly(), lists.contains(list));
            // Neither the buttons nor the keys add or delete a row of a read-only list.
            QCOMPARE(window.AddAction(TCiselniky::TList(list))->isEnabled(), !lists.contains(list));
            QCOMPARE(window.DeleteAction(TCiselniky::TList(list))->isEnabled(),
                     !lists.contains(list));
        }
        // For the categories the PocetDot field is checked; other lists pass an empty column name,
        // and the check runs only when a widget comes back.
        QWidget *field = window.Field(TCiselniky::TList(lists.first()), lists.first() == TCiselniky::Kategorie
                                                                              ? u"PocetDot"_s
                                                                              : QString());
        if (field)
            QVERIFY(!field->isEnabled());
        // Right 19 also guards the price fields.
        if (right == 19) {
            QVERIFY(!window.Field(TCiselniky::Cenik, u"Cena1VcetneDPH"_s)->isEnabled());
            QVERIFY(!window.Field(TCiselniky::Cenik, u"DotChod"_s)->isEnabled());
        }
        // The tools and the cash desk and order source grids stay usable whichever right is off.
        QVERIFY(window.ApplyLimitButton()->isEnabled());
        QVERIFY(window.RecalculateButton()->isEnabled());
        QVERIFY(window.Grid(TCiselniky::Pokladny)->ReadOnly() == false);
        QVERIFY(window.Grid(TCiselniky::ZdrojeObj)->ReadOnly() == false);
    }

    // "Promítnout": the question names the category; the limit is written as a number to every
    // period of the category, whatever its dates.
    void creditLimit_data()
    {
        // typed is the limit text, free the check box, answer the reply to the question (empty
        // when no question comes), expected each period of category 1 as limit:flag.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("free");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("expected");
        // Category 1 has two periods, both of boarder 1, hence two values; free unchecked gives
        // flag 0.
        QTest::newRow("left at 0") << u"0"_s << false << u"Ano"_s << u"0:0,0:0"_s;
        QTest::newRow("Czech decimal comma") << u"12,5"_s << true << u"Ano"_s << u"12.5:1,12.5:1"_s;
        QTest::newRow("decimal point") << u"150.25"_s << false << u"Ano"_s << u"150.25:0,150.25:0"_s;
        // Ne leaves the values reset below, 5 and 1.
        QTest::newRow("answered no") << u"99"_s << true << u"Ne"_s << u"5:1,5:1"_s;
        QTest::newRow("not a number") << u"hodně"_s << true << QString() << u"5:1,5:1"_s;
    }

    void creditLimit()
    {
        QFETCH(QString, typed);
        QFETCH(bool, free);
        QFETCH(QString, answer);
        QFETCH(QString, expected);
        // Reset before each row, as the row before may have written.
        QVERIFY(ExecSQL(u"UPDATE tstravnici SET LimitKr = 5, SimulaceKr = 1"_s) >= 0);
        TFormCiselniky window(m_all, m_prices, m_status);
        QVERIFY(window.OpenLists());
        QVERIFY(window.Lists().Query(TCiselniky::Kategorie)->Locate(u"Kategorie_Id"_s, 1));
        window.CreditLimit()->setText(typed);
        window.FreeAccount()->setChecked(free);
        TDialogScript script;
        // A text that is no number is refused before any question.
        if (answer.isEmpty()) {
            script.Expect(u"Limit kreditu \"hodně\" není číslo."_s, u"Ok"_s);
        } else {
            script.Expect(u"Skutečně promítnout nastavení pro kategorii \"Žáci 7-10 let\" ?"_s, answer);
            if (answer == u"Ano"_s)
                script.Expect(u"Dokončeno"_s, u"Ok"_s);
        }
        window.ApplyLimitButton()->click();
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        TSQLFuncions f;
        // Every period of category 1 gets the limit; category 2's period keeps 5:1.
        QCOMPARE(f.ColumnCommaText(u"SELECT CONCAT(CAST(LimitKr AS CHAR), ':', SimulaceKr) FROM tstravnici WHERE Kategorie_Id = 1"_s),
                 expected);
        QCOMPARE(f.FirstText(u"SELECT CONCAT(CAST(LimitKr AS CHAR), ':', SimulaceKr) FROM tstravnici WHERE Kategorie_Id = 2"_s),
                 u"5:1"_s);
    }

    // "Přepočítat" runs the split for every boarder over the range; a range the wrong way round
    // still asks and runs, and finds nothing.
    void recalculate()
    {
        // Boarder 1 orders two pieces of course 1 and boarder 2 one of course 2, both on Monday 2
        // February 2026.
        QVERIFY(ExecMulti(QStringList{u"DELETE FROM tobjednavky"_s,
                                      u"INSERT INTO tobjednavky (Stravnik_Id, Datum, Chod_Id, Kusu) VALUES "
                                      "(1, '2026-02-02', 1, 2), (2, '2026-02-02', 2, 1)"_s}) >= 0);
        TFormCiselniky window(m_all, m_prices, m_status);
        QVERIFY(window.OpenLists());
        // From after To: the run asks and reports done, but no order falls in the range, so both
        // stay 0/0.
        window.RecalcFrom()->setDate(QDate(2026, 2, 28));
        window.RecalcTo()->setDate(QDate(2026, 2, 1));
        TSQLFuncions f;
        {
            TDialogScript script;
            script.Expect(u"Opravdu spustit přepočet cen ?\r\nOperace může trvat několik minut."_s, u"Ano"_s)
                .Expect(u"Dokončeno"_s, u"Ok"_s);
            window.RecalculateButton()->click();
            QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        }
        QCOMPARE(f.ColumnCommaText(u"SELECT CONCAT(KusuC1, '/', KusuC2) FROM tobjednavky ORDER BY Stravnik_Id"_s),
                 u"0/0,0/0"_s);
        {
            TDialogScript script;
            // Range put right but answered Ne: nothing runs.
            script.Expect(u"Opravdu spustit přepočet cen"_s, u"Ne"_s);
            window.RecalcFrom()->setDate(QDate(2026, 2, 1));
            window.RecalcTo()->setDate(QDate(2026, 2, 28));
            window.RecalculateButton()->click();
            QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        }
        QCOMPARE(f.ColumnCommaText(u"SELECT CONCAT(KusuC1, '/', KusuC2) FROM tobjednavky ORDER BY Stravnik_Id"_s),
                 u"0/0,0/0"_s);
        {
            TDialogScript script;
            // Answered Ano: boarder 1's two pieces split one of each kind, 1/1, and boarder 2's
            // one piece gives 1/0.
            script.Expect(u"Opravdu spustit přepočet cen"_s, u"Ano"_s).Expect(u"Dokončeno"_s, u"Ok"_s);
            window.RecalculateButton()->click();
            QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        }
        // Pupils: one subsidised piece a day; employees (course 2, price row 3): subsidised.
        QCOMPARE(f.ColumnCommaText(u"SELECT CONCAT(KusuC1, '/', KusuC2) FROM tobjednavky ORDER BY Stravnik_Id"_s),
                 u"1/1,1/0"_s);
    }

    // The owner list follows the template's kind; of requests in quick succession only the
    // last one's answer is shown.
    void ownerList()
    {
        TFormCiselniky window(m_all, m_prices, m_status);
        QVERIFY(window.OpenLists());
        // Template 1 is kind 1 owned by category 1; template 2 is kind 3 owned by class 2.
        TADOQueryX *templates = window.Lists().Query(TCiselniky::Sablony);
        QVERIFY(templates->Locate(u"Sablony_Id"_s, 1));
        // Kind 1 lists the two categories; loading is in the background, so the compare waits.
        QTRY_COMPARE(window.OwnerList()->count(), 2);
        QCOMPARE(window.OwnerList()->currentText(), u"Žáci 7-10 let"_s);
        QVERIFY(templates->Locate(u"Sablony_Id"_s, 2));
        // Kind 3 lists classes; waiting for "1.A" shows the new list has arrived.
        QTRY_VERIFY(window.OwnerList()->findText(u"1.A"_s) >= 0);
        QCOMPARE(window.OwnerList()->currentText(), u"5.B"_s);

        QSignalSpy loaded(window.OwnerLoader(), &TVlastniciLoader::Loaded);
        // Three requests in a row; only the last, kind 1, is answered.
        window.OwnerLoader()->Request(4);
        window.OwnerLoader()->Request(2);
        window.OwnerLoader()->Request(1);
        QTRY_VERIFY(!window.OwnerLoader()->Busy());
        // Gives a late answer to an earlier request time to arrive, so a count of one Loaded means
        // one.
        QTest::qWait(50);
        QCOMPARE(loaded.count(), 1);
        QCOMPARE(loaded.first().at(0).toInt(), 1);

        // Kind 0 (the canteen) has no owners; choosing it in the window writes it.
        auto *kinds = window.Field(TCiselniky::Sablony, u"TypSablony"_s)->findChild<QButtonGroup *>();
        // Button ids in the kind group are the kinds; clicking posts 0 to the template.
        kinds->button(0)->click();
        QTRY_COMPARE(window.OwnerList()->count(), 0);
        QCOMPARE(TSQLFuncions().FirstText(u"SELECT TypSablony FROM tsablony WHERE Sablony_Id = 2"_s), u"0"_s);
        // Boarders are listed by surname, first name and the variable symbol of the latest period.
        QVERIFY(ExecSQL(u"UPDATE tstravnici SET StravnikVarSymbol = IF(PlatnostOd = '2024-09-01', '111', '222') "
                        "WHERE Stravnik_Id = 1"_s) >= 0);
        // Kind 4 lists the boarders.
        kinds->button(4)->click();
        QTRY_COMPARE(window.OwnerList()->count(), 2);
        // Sorted by surname; Dvořák has no variable symbol and shows none.
        QCOMPARE(window.OwnerList()->itemText(0), u"Dvořák Eva"_s);
        QCOMPARE(window.OwnerList()->itemText(1), u"Novák Jan 222"_s);
        // Item data is the boarder id.
        QCOMPARE(window.OwnerList()->itemData(1).toInt(), 1);
    }

    // A row that orders, periods, prices or payments use is not deleted: the message names
    // what uses it. A row nothing uses goes after the question.
    void deleteInUse_data()
    {
        QTest::addColumn<int>("list");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("message"); // empty: deleted after "Smazat záznam ?"
        // Course 1: one order of boarder 1, price rows 1 and 2, its links in categories 1 and 2,
        // and template 1.
        QTest::newRow("course with orders and prices")
            << int(TCiselniky::Chody) << u"Chod_Id"_s << 1
            << u"Záznam nelze smazat, používají jej: objednávky (1), ceník (2), chody kategorií (2), šablony (1)."_s;
        // Category 2: boarder 2's period, price row 3 and its links to courses 1 and 2.
        QTest::newRow("category with periods")
            << int(TCiselniky::Kategorie) << u"Kategorie_Id"_s << 2
            << u"Záznam nelze smazat, používají jej: platnosti strávníků (1), ceník (1), chody kategorie (2)."_s;
        // Serving points 7 and 8 and payment kinds 71 and 72 are added by the slot; only 7 and 71
        // get an order or a payment.
        QTest::newRow("serving point with orders")
            << int(TCiselniky::Vydejny) << u"Vydejna_Id"_s << 7
            << u"Záznam nelze smazat, používají jej: objednávky (1)."_s;
        QTest::newRow("payment kind with payments")
            << int(TCiselniky::DruhyPlatby) << u"DruhPlatby_Id"_s << 71
            << u"Záznam nelze smazat, používají jej: platby (1)."_s;
        // Method 81 is used by the payment and by boarder 2's period through ZpusobPlatbyMenu_Id.
        QTest::newRow("payment method of a period")
            << int(TCiselniky::ZpusobyPlatby) << u"ZpusobPlatby_Id"_s << 81
            << u"Záznam nelze smazat, používají jej: platby (1), platnosti strávníků (1)."_s;
        QTest::newRow("unused serving point") << int(TCiselniky::Vydejny) << u"Vydejna_Id"_s << 8
                                              << QString();
        QTest::newRow("unused payment kind")
            << int(TCiselniky::DruhyPlatby) << u"DruhPlatby_Id"_s << 72 << QString();
        // Price row 3 covers boarder 2's order of course 2 on 2 February 2026, as it runs from
        // September 2025 with no end.
        QTest::newRow("price row of orders") << int(TCiselniky::Cenik) << u"Cenik_Id"_s << 3
                                             << u"Záznam nelze smazat, používají jej: objednávky (1)."_s;
        // Row 1 ended on 31 December 2025, before the February orders, so it may go.
        QTest::newRow("price row before the orders") << int(TCiselniky::Cenik) << u"Cenik_Id"_s << 1
                                                     << QString();
    }

    void deleteInUse()
    {
        QFETCH(int, list);
        QFETCH(QString, key);
        QFETCH(int, id);
        QFETCH(QString, message);
        // Each row starts from the same orders and payments; INSERT IGNORE adds back only the
        // points, kinds and method an earlier row deleted.
        QVERIFY(ExecMulti(QStringList{
                    u"DELETE FROM tobjednavky"_s, u"DELETE FROM tplatby"_s,
                    u"DELETE FROM tcenik WHERE Cenik_Id > 3"_s, // rows added by the edits above
                    u"INSERT IGNORE INTO tvydejny (Vydejna_Id, VydejnaTxt) VALUES (7, 'Dílna'), (8, 'Sklad')"_s,
                    u"INSERT IGNORE INTO tdruhplatby (DruhPlatby_Id, DruhPlatbyTxt) VALUES (71, 'Hotově'), (72, 'Jiné')"_s,
                    u"INSERT IGNORE INTO tzpusobplatby (ZpusobPlatby_Id, ZpusobPlatbyTxt) VALUES (81, 'Pokladna')"_s,
                    u"UPDATE tstravnici SET ZpusobPlatbyMenu_Id = IF(Stravnik_Id = 2, 81, 0)"_s,
                    u"INSERT INTO tobjednavky (Stravnik_Id, Datum, Chod_Id, Vydejna_Id, Kusu) VALUES "
                    "(1, '2026-02-02', 1, 7, 1), (2, '2026-02-02', 2, 1, 1)"_s,
                    u"INSERT INTO tplatby (Stravnik_Id, DatumPlatby, Castka, DruhPlatby_Id, ZpusobPlatby_Id) "
                    "VALUES (1, '2026-02-02', 100, 71, 81)"_s}) >= 0);
        TFormCiselniky window(m_all, m_prices, m_status);
        QVERIFY(window.OpenLists());
        // A price row is reached through its category and course.
        if (list == int(TCiselniky::Cenik)) {
            // The price row's category and course are read from the table and located first, as
            // the price list follows them.
            const QString where = u" FROM tcenik WHERE Cenik_Id = %1"_s.arg(id);
            QVERIFY(window.Lists().Query(TCiselniky::Kategorie)->Locate(
                u"Kategorie_Id"_s, TSQLFuncions().FirstText(u"SELECT Kategorie_Id"_s + where).toInt()));
            QVERIFY(window.Lists().Query(TCiselniky::KategChody)->Locate(
                u"Chod_Id"_s, TSQLFuncions().FirstText(u"SELECT Chod_Id"_s + where).toInt()));
        }
        TADOQueryX *query = window.Lists().Query(TCiselniky::TList(list));
        QVERIFY(query->Locate(key, id));
        TDialogScript script;
        if (message.isEmpty())
            script.Expect(u"Smazat záznam ?"_s, u"Ano"_s);
        else
            script.Expect(message, u"Ok"_s);
        // DeleteRow is true only when the row went: refused with the message, or deleted after
        // Ano.
        QCOMPARE(window.Lists().DeleteRow(TCiselniky::TList(list)), message.isEmpty());
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        // A refused row is still found, a deleted one no more.
        QCOMPARE(window.Lists().Query(TCiselniky::TList(list))->Locate(key, id), !message.isEmpty());
    }

    // Another seat writes an order for the serving point while the operator reads "Smazat
    // záznam ?": the uses are counted again when deleting, and the point stays.
    void deleteRefusedWhenUsedMeanwhile()
    {
        // Serving point 8 exists with no orders when the question comes.
        QVERIFY(ExecMulti(QStringList{
                    u"DELETE FROM tobjednavky"_s,
                    u"INSERT IGNORE INTO tvydejny (Vydejna_Id, VydejnaTxt) VALUES (8, 'Sklad')"_s}) >= 0);
        // A second connection stands for another seat.
        std::unique_ptr<TDbConnection> otherSeat = m_db.Connect();
        QVERIFY(otherSeat && otherSeat->IsOpen());
        TFormCiselniky window(m_all, m_prices, m_status);
        QVERIFY(window.OpenLists());
        QVERIFY(window.Lists().Query(TCiselniky::Vydejny)->Locate(u"Vydejna_Id"_s, 8));
        // Installed after the window opened, so only the deletion's dialogs reach it.
        TOrderMeanwhile presenter(otherSeat.get());
        // Uses are counted again after the question: the order written meanwhile stops the delete.
        QVERIFY(!window.Lists().DeleteRow(TCiselniky::Vydejny));
        QCOMPARE(presenter.Shown(), (QStringList{u"Smazat záznam ?"_s,
                                                 u"Záznam nelze smazat, používají jej: objednávky (1)."_s}));
        QCOMPARE(TSQLFuncions().FirstText(u"SELECT COUNT(*) FROM tvydejny WHERE Vydejna_Id = 8"_s), u"1"_s);
    }

    // A row added and edited at once saves: the added row is held as the server stored it
    // (defaults included), so the edit's check finds no other seat's change; a row another seat
    // deleted meanwhile is still reported and nothing is written.
    void newRowEditedAtOnce_data()
    {
        QTest::addColumn<int>("list");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        // One row per list, named by its query's object name, with a text or number to write into
        // a column of the new row.
        for (int list = 0; list < TCiselniky::ListCount; ++list) {
            QString field = u"nazev"_s;
            QVariant value = u"Zkouška"_s;
            switch (list) {
            case TCiselniky::Skupiny: field = u"SkupinaTxt"_s; break;
            case TCiselniky::Tridy: field = u"TridaTxt"_s; break;
            case TCiselniky::Chody: field = u"ChodTxt"_s; break;
            case TCiselniky::DruhyPlatby: field = u"DruhPlatbyTxt"_s; break;
            case TCiselniky::ZpusobyPlatby: field = u"ZpusobPlatbyTxt"_s; break;
            case TCiselniky::Kategorie: field = u"KategorieTxt"_s; break;
            // A link stores a course id; course 3 is used.
            case TCiselniky::KategChody: field = u"Chod_Id"_s; value = 3; break;
            case TCiselniky::Cenik: field = u"Cena1VcetneDPH"_s; value = 50.5; break;
            case TCiselniky::Sablony: field = u"SablonaTxt"_s; break;
            case TCiselniky::Vydejny: field = u"VydejnaTxt"_s; break;
            case TCiselniky::ZdrojeObj: field = u"ZdrojObjTxt"_s; break;
            default: break; // firms, cost centres, cash desks: "nazev"
            }
            // A TCiselniky with no parent is built only to read the query's name.
            QTest::newRow(qPrintable(TCiselniky(nullptr).Query(TCiselniky::TList(list))->objectName()))
                << list << field << value;
        }
    }
    void newRowEditedAtOnce()
    {
        QFETCH(int, list);
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        // No window: the lists alone, opened and closed here.
        TCiselniky lists;
        QVERIFY(lists.Open());
        TADOQueryX *query = lists.Query(TCiselniky::TList(list));
        // AddRow writes the row at once; the edit then posts over the row as the server stored it.
        QVERIFY(lists.AddRow(TCiselniky::TList(list)));
        query->SetValue(field, value);
        QVERIFY2(query->Post(), qPrintable(query->LastError()));
        // Takes the first auto-increment field as the key, or the last field when none is, as the
        // loop stops one short of the end; if field 0 is auto-increment the loop does not move.
        int keyField = 0;
        while (keyField + 1 < query->FieldCount() && !query->Field(keyField).autoIncrement)
            ++keyField;
        // Table and column come from the field's metadata, so the checks address the base table
        // whatever the query joins or renames.
        const QString table = query->Field(keyField).table;
        const QString key = query->Field(keyField).baseName;
        const QString id = query->AsString(key);
        QString stored = TSQLFuncions().FirstText(FormatSql(
            u"SELECT CAST(%0:s AS CHAR) FROM %1:s WHERE %2:s = %3:s"_s,
            {TSqlFragment{field}, TSqlFragment{table}, TSqlFragment{key}, TSqlFragment{id}}));
        // Texts are compared as text, numbers as doubles, so 50.5 matches however the cast prints
        // its decimals.
        if (value.typeId() == QMetaType::QString)
            QCOMPARE(stored, value.toString());
        else
            QCOMPARE(stored.toDouble(), value.toDouble());
        // Another seat removes the row; the next edit is refused as another seat's change.
        std::unique_ptr<TDbConnection> otherSeat = m_db.Connect();
        TADOQueryX other;
        other.SetConnection(otherSeat.get());
        // Exactly one row is removed by the other seat.
        QCOMPARE(other.ExecText(FormatSql(u"DELETE FROM %0:s WHERE %1:s = %2:s"_s,
                                          {TSqlFragment{table}, TSqlFragment{key}, TSqlFragment{id}})),
                 1);
        TDialogScript script;
        script.Expect(u"Záznam mezitím změnilo jiné pracoviště."_s, u"Ok"_s);
        // A different text makes the post a real change; a number is posted again unchanged.
        query->SetValue(field, value.typeId() == QMetaType::QString ? QVariant(u"Jiná"_s) : value);
        QVERIFY(!query->Post());
        // The refusal is reported as a conflict with another seat.
        QVERIFY(query->LastPostConflict());
        // Cancel drops the refused edit before the lists close.
        query->Cancel();
        script.Done();
        lists.Close();
    }

    // A price row is in use when orders of its category and course fall within its validity.
    void priceRowInUse()
    {
        // Price row 1 may have gone in deleteInUse, so INSERT IGNORE brings it back.
        QVERIFY(ExecMulti(QStringList{
                    u"DELETE FROM tobjednavky"_s,
                    u"INSERT IGNORE INTO tcenik (Cenik_Id, Kategorie_Id, Chod_Id, PlatnostCenyOd, PlatnostCenyDo) "
                    "VALUES (1, 1, 1, '2025-09-01', '2025-12-31')"_s,
                    // Boarder 1 (pupils) ate course 1 in October 2025: price row 1, not row 2.
                    u"INSERT INTO tobjednavky (Stravnik_Id, Datum, Chod_Id, Vydejna_Id, Kusu) VALUES "
                    "(1, '2025-10-06', 1, 1, 1)"_s}) >= 0);
        // Row 1 covers the October order; row 2 starts in 2026 and row 3 is another category and
        // course.
        QCOMPARE(TCiselniky::UsesOf(TCiselniky::Cenik, 1), u"objednávky (1)"_s);
        QCOMPARE(TCiselniky::UsesOf(TCiselniky::Cenik, 2), QString());
        QCOMPARE(TCiselniky::UsesOf(TCiselniky::Cenik, 3), QString());
    }

    // The price list's date cell takes a date as people type it; a text that is no date is
    // refused with a word and the cell keeps its date.
    void typedDates_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("day and month without zeros") << u"1.1.2027"_s << u"2027-01-01"_s;
        QTest::newRow("two-digit year") << u"01.01.27"_s << u"2027-01-01"_s;
        QTest::newRow("with spaces") << u"1. 1. 2027"_s << u"2027-01-01"_s;
        QTest::newRow("ISO") << u"2027-01-01"_s << u"2027-01-01"_s;
        // 31 February does not exist; the refused text leaves the date at 2026-01-01.
        QTest::newRow("no such day") << u"31.2.2027"_s << u"2026-01-01"_s;
        QTest::newRow("no date at all") << u"zítra"_s << u"2026-01-01"_s;
    }

    void typedDates()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        // Row 2 starts each data row at 1 January 2026 and is set back at the end.
        QVERIFY(ExecSQL(u"UPDATE tcenik SET PlatnostCenyOd = '2026-01-01' WHERE Cenik_Id = 2"_s) >= 0);
        TFormCiselniky window(m_all, m_prices, m_status);
        QVERIFY(window.OpenLists());
        QVERIFY(window.Lists().Query(TCiselniky::Kategorie)->Locate(u"Kategorie_Id"_s, 1));
        QVERIFY(window.Lists().Query(TCiselniky::KategChody)->Locate(u"Chod_Id"_s, 1));
        // Row 2 is reached through category 1 and course 1.
        QVERIFY(window.Lists().Query(TCiselniky::Cenik)->Locate(u"Cenik_Id"_s, 2));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        TDBGridX *grid = window.Grid(TCiselniky::Cenik);
        // The date column is found by its header, "Platnost od".
        int column = -1;
        for (int i = 0; i < grid->model()->columnCount(); ++i)
            if (grid->model()->headerData(i, Qt::Horizontal).toString() == u"Platnost od"_s)
                column = i;
        QVERIFY(column >= 0);
        // RecNo counts from 1, model rows from 0.
        const QModelIndex cell
            = grid->model()->index(window.Lists().Query(TCiselniky::Cenik)->RecNo() - 1, column);
        grid->setCurrentIndex(cell);
        grid->edit(cell);
        auto *editor = grid->viewport()->findChild<QLineEdit *>();
        QVERIFY(editor);
        // The editor shows the date without leading zeros.
        QCOMPARE(editor->text(), u"1.1.2026"_s);
        editor->setText(typed);
        TDialogScript script;
        // Only refused texts bring a message, naming what was typed.
        if (stored == u"2026-01-01"_s)
            script.Expect(u"\""_s + typed + u"\" není platné datum."_s, u"Ok"_s);
        // The view commits a cell after the key, on its next turn.
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_VERIFY(!grid->viewport()->findChild<QLineEdit *>());
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        QCOMPARE(TSQLFuncions().FirstText(
                     u"SELECT CAST(PlatnostCenyOd AS CHAR) FROM tcenik WHERE Cenik_Id = 2"_s),
                 stored);
        QVERIFY(ExecSQL(u"UPDATE tcenik SET PlatnostCenyOd = '2026-01-01' WHERE Cenik_Id = 2"_s) >= 0);
    }

    // A price typed with VAT is split into its base and VAT at the row's rate; a base typed
    // alone gives the price with VAT.
    void pricesSplitIntoVat_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("percent");
        QTest::addColumn<QString>("split"); // base/VAT/with VAT
        // 29 at 12 %: 29 / 1.12 = 25.89 base and 3.11 VAT.
        QTest::newRow("with VAT at 12 %") << u"Cena1VcetneDPH"_s << u"29"_s << 12
                                          << u"25.89/3.11/29.00"_s;
        // 78 / 1.21 = 64.46 base and 13.54 VAT.
        QTest::newRow("with VAT at 21 %") << u"Cena2VcetneDPH"_s << u"78"_s << 21
                                          << u"64.46/13.54/78.00"_s;
        QTest::newRow("without VAT") << u"Cena1VcetneDPH"_s << u"30"_s << 0 << u"30.00/0.00/30.00"_s;
        // A base of 25 at 12 % gives 3.00 VAT and 28.00 with VAT.
        QTest::newRow("base typed") << u"Cena1BezDPH"_s << u"25"_s << 12 << u"25.00/3.00/28.00"_s;
    }

    void pricesSplitIntoVat()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(int, percent);
        QFETCH(QString, split);
        // Cena1 or Cena2, so the same code reads either price's columns.
        const QString prefix = field.left(5);
        // Row 3's base, VAT and price with VAT are zeroed and the rate set in the column ending in
        // DPH alone.
        QVERIFY(ExecSQL(FormatSql(u"UPDATE tcenik SET %0:s = 0, %1:s = 0, %2:s = 0, %3:s = %4:d "
                                  "WHERE Cenik_Id = 3"_s,
                                  {TSqlFragment{prefix + u"BezDPH"_s},
                                   TSqlFragment{prefix + u"SazbaDPH"_s},
                                   TSqlFragment{prefix + u"VcetneDPH"_s},
                                   TSqlFragment{prefix + u"DPH"_s}, percent}))
                >= 0);
        TFormCiselniky window(m_all, m_prices, m_status);
        QVERIFY(window.OpenLists());
        QVERIFY(window.Lists().Query(TCiselniky::Kategorie)->Locate(u"Kategorie_Id"_s, 2));
        QVERIFY(window.Lists().Query(TCiselniky::KategChody)->Locate(u"Chod_Id"_s, 2));
        QVERIFY(window.Lists().Query(TCiselniky::Cenik)->Locate(u"Cenik_Id"_s, 3));
        auto *edit = qobject_cast<QLineEdit *>(window.Field(TCiselniky::Cenik, field));
        edit->setText(typed);
        // Emitted by hand, as setText does not emit editingFinished.
        emit edit->editingFinished();
        // Each amount rounded to two places: base/VAT/with VAT.
        QCOMPARE(TSQLFuncions().FirstText(FormatSql(
                     u"SELECT CONCAT(ROUND(%0:s, 2), '/', ROUND(%1:s, 2), '/', ROUND(%2:s, 2)) FROM tcenik WHERE Cenik_Id = 3"_s,
                     {TSqlFragment{prefix + u"BezDPH"_s}, TSqlFragment{prefix + u"SazbaDPH"_s},
                      TSqlFragment{prefix + u"VcetneDPH"_s}})),
                 split);
    }

    // A price row entered a minute ago, valid from today, may be deleted though orders of the
    // days to come fall within it: they are priced anew. Orders it priced in the past, or one
    // dispensed today, keep it.
    void priceRowOfDaysToCome()
    {
        // The canteen clock's day decides which orders lie in the past and which are to come.
        const QDate today = TCanteenClock::Today();
        // Price row 9 for category 2 and course 2 from today; boarder 2 has an undispensed order
        // today and one a week later.
        QVERIFY(ExecMulti(QStringList{
                    u"DELETE FROM tobjednavky"_s,
                    FormatSql(u"INSERT INTO tcenik (Cenik_Id, Kategorie_Id, Chod_Id, "
                              "PlatnostCenyOd, Cena1VcetneDPH) VALUES (9, 2, 2, '%0:s', 50)"_s,
                              {today}),
                    FormatSql(u"INSERT INTO tobjednavky (Stravnik_Id, Datum, Chod_Id, Vydejna_Id, "
                              "Kusu, VydanoKusu) VALUES (2, '%0:s', 2, 1, 1, 0), (2, '%1:s', 2, 1, "
                              "1, 0)"_s,
                              {today, today.addDays(7)})})
                >= 0);
        // Nothing dispensed: neither order counts as a use.
        QCOMPARE(TCiselniky::UsesOf(TCiselniky::Cenik, 9), QString());
        // Today's order dispensed: one use.
        QVERIFY(ExecSQL(FormatSql(u"UPDATE tobjednavky SET VydanoKusu = 1 WHERE Datum = '%0:s'"_s,
                                  {today}))
                == 1);
        QCOMPARE(TCiselniky::UsesOf(TCiselniky::Cenik, 9), u"objednávky (1)"_s);
        // Set back so the window may delete the row.
        QVERIFY(ExecSQL(u"UPDATE tobjednavky SET VydanoKusu = 0"_s) >= 0);

        TFormCiselniky window(m_all, m_prices, m_status);
        QVERIFY(window.OpenLists());
        QVERIFY(window.Lists().Query(TCiselniky::Kategorie)->Locate(u"Kategorie_Id"_s, 2));
        QVERIFY(window.Lists().Query(TCiselniky::KategChody)->Locate(u"Chod_Id"_s, 2));
        QVERIFY(window.Lists().Query(TCiselniky::Cenik)->Locate(u"Cenik_Id"_s, 9));
        TDialogScript script;
        script.Expect(u"Smazat záznam ?"_s, u"Ano"_s);
        QVERIFY(window.Lists().DeleteRow(TCiselniky::Cenik));
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        QCOMPARE(TSQLFuncions().FirstText(u"SELECT COUNT(*) FROM tcenik WHERE Cenik_Id = 9"_s),
                 u"0"_s);
        QVERIFY(ExecSQL(u"DELETE FROM tobjednavky"_s) >= 0);
    }

    // "Promítnout" asks before it changes periods that have ended, and counts them: "Ne" leaves
    // them, "Storno" changes nothing.
    void creditLimitEndedPeriods_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("expected"); // the ended period last
        // The ended period is 999, listed last; 7 with free unchecked gives 7:0.
        QTest::newRow("Ano changes them too") << u"Ano"_s << u"7:0,7:0,7:0"_s;
        QTest::newRow("Ne leaves them") << u"Ne"_s << u"7:0,7:0,5:1"_s;
        QTest::newRow("Storno changes nothing") << u"Storno"_s << u"5:1,5:1,5:1"_s;
    }

    void creditLimitEndedPeriods()
    {
        QFETCH(QString, answer);
        QFETCH(QString, expected);
        // Period 999 of boarder 2 in category 1 ended in 2021.
        QVERIFY(ExecMulti(QStringList{
                    u"UPDATE tstravnici SET LimitKr = 5, SimulaceKr = 1"_s,
                    u"INSERT INTO tstravnici (Stravnici_Id, Stravnik_Id, Kategorie_Id, PlatnostOd, PlatnostDo, LimitKr, SimulaceKr) "
                    "VALUES (999, 2, 1, '2020-09-01', '2021-06-30', 5, 1)"_s}) >= 0);
        TFormCiselniky window(m_all, m_prices, m_status);
        QVERIFY(window.OpenLists());
        QVERIFY(window.Lists().Query(TCiselniky::Kategorie)->Locate(u"Kategorie_Id"_s, 1));
        window.CreditLimit()->setText(u"7"_s);
        TDialogScript script;
        // The second question counts the one ended period.
        script.Expect(u"Skutečně promítnout nastavení pro kategorii \"Žáci 7-10 let\" ?"_s, u"Ano"_s)
            .Expect(u"Kategorie má již skončené platnosti (počet : 1)."_s, answer);
        // Storno ends the run without "Dokončeno".
        if (answer != u"Storno"_s)
            script.Expect(u"Dokončeno"_s, u"Ok"_s);
        window.ApplyLimitButton()->click();
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        // Stravnici_Id = 999 sorts false before true, putting the ended period last.
        QCOMPARE(TSQLFuncions().ColumnCommaText(
                     u"SELECT CONCAT(CAST(LimitKr AS CHAR), ':', SimulaceKr) FROM tstravnici "
                     "WHERE Kategorie_Id = 1 ORDER BY Stravnici_Id = 999, Stravnici_Id"_s),
                 expected);
        QVERIFY(ExecSQL(u"DELETE FROM tstravnici WHERE Stravnici_Id = 999"_s) >= 0);
    }

    // The order sources show Czech titles, none of the raw column names.
    void orderSourceTitles()
    {
        TFormCiselniky window(m_all, m_prices, m_status);
        QVERIFY(window.OpenLists());
        QStringList titles;
        for (const TDBGridColumn &column : window.Grid(TCiselniky::ZdrojeObj)->Columns())
            titles.append(column.title);
        QCOMPARE(titles, (QStringList{u"ID"_s, u"Zdroj"_s, u"1. týden"_s, u"2. týden"_s,
                                      u"Skupina"_s, u"Pořadí"_s, u"Data v terminálu"_s,
                                      u"Limit dat (s)"_s, u"Limit povelů (s)"_s,
                                      u"Limit dat fronty (s)"_s, u"Limit povelů fronty (s)"_s}));
    }

    // "Test" shows the number the selected method's format would give now, nothing stored; a
    // method without a format shows an empty box.
    void testFormat()
    {
        // Method 1 gets a counter-and-year format, every other method none, and all NextNum 42; at
        // least one row must change.
        QVERIFY(ExecSQL(u"UPDATE tzpusobplatby SET Format = IF(ZpusobPlatby_Id = 1, '%Nm1(0,6,L)/%RR', ''), NextNum = 42"_s) > 0);
        TFormCiselniky window(m_all, m_prices, m_status);
        QVERIFY(window.OpenLists());
        TADOQueryX *methods = window.Lists().Query(TCiselniky::ZpusobyPlatby);
        auto *test = window.findChild<QPushButton *>(u"Test"_s);
        QVERIFY(methods->Locate(u"ZpusobPlatby_Id"_s, 1));
        TDialogScript script;
        // The year is the run's own, two digits with a leading zero.
        const QString year = QString::number(QDate::currentDate().year() % 100).rightJustified(2, u'0');
        script.Expect(u"000042/"_s + year, u"Ok"_s);
        test->click();
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        QVERIFY(methods->Locate(u"ZpusobPlatby_Id"_s, 2));
        // A method with no format shows an empty message.
        script.Expect(QString(), u"Ok"_s);
        test->click();
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        QCOMPARE(script.LastRequest().message, QString());
        // NextNum is still 42: the test gives the number without moving the counter.
        QCOMPARE(TSQLFuncions().FirstText(u"SELECT NextNum FROM tzpusobplatby WHERE ZpusobPlatby_Id = 1"_s), u"42"_s);
    }

private:
    // Declared before m_prices, which is built from its main set file, so it is constructed first.
    TProgramDatabase m_db{u"ciselniky"_s};
    QTemporaryDir m_dir;
    // Main set file kept from initTestCase for the version steps.
    QString m_mainSet;
    // All rights, set in initTestCase.
    TRightsManager m_all;
    TGlobalStatus m_status;
    TDotCeny m_prices{m_db.MainSetFile()};
};

QTEST_MAIN(TstFormCiselniky)
#include "tst_formciselniky.moc"
