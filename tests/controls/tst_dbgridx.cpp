/*
 * Exercises the data grid TDBGridX and its query TADOQueryX against a six-row boarders table that
 * the test creates in its own database. Most cases open the query through OpenBoarders, attach it
 * with SetDataSet and give the five StandardColumns: a record-number column without a field, then
 * surname, first name, import flag and note. They then show the window before clicking, typing or
 * sending events to it. The grid and the query share the current record. Locating or sorting in
 * the query moves the grid's current row, and clicks or find-as-you-type in the grid move the
 * query, which the cases check through RecNo and currentIndex. Results are read back from the
 * grid's model, its cell looks and hints, its layout text and menus, and from the table itself.
 */
#include "TTestDatabase.h"
#include "controls/GridColors.h"
#include "controls/TDBGridModel.h"
#include "controls/TDBGridX.h"
#include "data/SqlRoutines.h"
#include "data/TADOQueryX.h"
#include "data/TDbConnection.h"
#include "data/TSQLFuncions.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

using namespace Qt::StringLiterals;

// The data grid over a real query: sorting by titles, the column layout text and menu,
// boolean columns written back to the table, find-as-you-type, colours, hints and the wheel.
class TstDBGridX : public QObject
{
    Q_OBJECT

    static constexpr int kPrijmeni = 1; // columns of StandardColumns()
    static constexpr int kJmeno = 2;
    static constexpr int kImport = 3;
    static constexpr int kPoznamka = 4;

    // Too wide for the 40-pixel note column, so it drives the fitting, cut-text and hint cases;
    // boarder 3 holds it.
    static QString LongNote()
    {
        return u"Velmi dlouhá poznámka, která se do úzkého sloupce nevejde"_s;
    }

    static QList<TDBGridColumn> StandardColumns()
    {
        // Each entry is field, title, width, visible. The first has no field, and the grid fills
        // that column with the record number in the shown order.
        return {{QString(), u"C"_s, 30, true},
                {u"StravnikPrijmeni"_s, u"Příjmení"_s, 90, true},
                {u"StravnikJmeno"_s, u"Jméno"_s, 70, true},
                {u"DoImport"_s, u"Import"_s, 50, true},
                {u"Poznamka"_s, u"Poznámka"_s, 40, true}};
    }

    static bool OpenBoarders(TADOQueryX &query)
    {
        // Stravnik_Id comes first because Ids reads column 0. Blokovan is selected though no
        // standard column shows it, so the row colour can read it.
        return query.OpenText(u"SELECT Stravnik_Id, StravnikPrijmeni, StravnikJmeno, DoImport, "
                              "Blokovan, Poznamka FROM tstravnicistat ORDER BY Stravnik_Id"_s);
    }

    static QList<int> Ids(const TADOQueryX &query)
    {
        QList<int> ids;
        // Rows come in the query's current order, so the list shows the effect of a sort.
        for (const QVariantList &row : query.Rows())
            ids.append(row.at(0).toInt());
        return ids;
    }

    static QStringList Texts(const TDBGridX &grid, int column)
    {
        QStringList texts;
        for (int row = 0; row < grid.GridModel()->rowCount(); ++row)
            texts.append(grid.GridModel()->DisplayText(row, column));
        return texts;
    }

    // Gives -1 for an absent id. The position counts from 0, while RecNo counts from 1.
    static int RowOf(const TADOQueryX &query, int id) { return int(Ids(query).indexOf(id)); }

    static void Show(TDBGridX &grid)
    {
        // QVERIFY in this helper returns only from the helper on failure; the calling case
        // continues and then fails on its own checks.
        grid.resize(420, 220);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
    }

    static void ClickTitle(TDBGridX &grid, int column)
    {
        QHeaderView *header = grid.horizontalHeader();
        // The middle of the section in header-viewport coordinates, which follow horizontal
        // scrolling.
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    }

    static void ClickCell(TDBGridX &grid, int row, int column)
    {
        // visualRect is in viewport coordinates, so the click goes to the viewport, not the grid.
        const QRect cell = grid.visualRect(grid.GridModel()->index(row, column));
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
    }

    static QAction *Action(QMenu *menu, const QString &text)
    {
        for (QAction *action : menu->actions()) {
            // The first action whose text matches exactly; null when none does.
            if (action->text() == text)
                return action;
        }
        return nullptr;
    }

    static QStringList ActionTexts(QMenu *menu)
    {
        QStringList texts;
        // Separators become "-" so that a menu's whole layout compares as one list.
        for (QAction *action : menu->actions())
            texts.append(action->isSeparator() ? u"-"_s : action->text());
        return texts;
    }

    static qint64 DoImportOf(int id)
    {
        // Reads the value straight from the table, not from the grid's query, so it shows whether
        // a write reached the database.
        return TSQLFuncions().FieldInteger(
            u"SELECT DoImport FROM tstravnicistat WHERE Stravnik_Id = %1"_s.arg(id), u"DoImport"_s);
    }

private slots:
    void initTestCase()
    {
        // This is an empty program database; the one table the cases use is created here.
        QVERIFY2(m_db.OpenAsProgram(), qPrintable(m_db.ErrorText()));
        QCOMPARE(
            ExecSQL(u"CREATE TABLE tstravnicistat (Stravnik_Id int primary key, "
                    "StravnikPrijmeni varchar(40), StravnikJmeno varchar(40), "
                    "DoImport tinyint NOT NULL DEFAULT 0, Blokovan tinyint NOT NULL DEFAULT 0, "
                    "Poznamka varchar(200) NULL)"_s),
            0);
    }

    void init()
    {
        QVERIFY(ExecSQL(u"DELETE FROM tstravnicistat"_s) >= 0);
        // Every case starts from the same six rows. The ids jump from 5 to 10 so that numeric
        // order differs from text order, and the notes cover NULL, empty, short and LongNote. The
        // insert must report 6 rows.
        QCOMPARE(ExecSQL(u"INSERT INTO tstravnicistat VALUES "
                         "(1, \"Horák\", \"Jan\", 0, 0, \"krátká\"), "
                         "(2, \"Čermák\", \"Petr\", 1, 0, NULL), "
                         "(3, \"Cibulka\", \"Eva\", 0, 1, \"%1\"), "
                         "(4, \"Adam\", \"Ota\", 0, 0, \"\"), "
                         "(5, \"Dvořák\", \"Aleš\", 1, 0, NULL), "
                         "(10, \"Chalupa\", \"Ivo\", 0, 0, \"x\")"_s.arg(LongNote())),
                 6);
    }

    void cleanupTestCase()
    {
        TDbConnection::SetProgram(nullptr);
    }

    void querySortKeepsTheCurrentRecord_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("descending");
        QTest::addColumn<QList<int>>("ids");
        // Czech order: "Č" after "C", "Ch" after "H".
        QTest::newRow("surnames") << u"StravnikPrijmeni"_s << false
                                  << QList<int>{4, 3, 2, 5, 1, 10};
        // A field name in lower case still sorts, so field names match regardless of case;
        // SortField is compared lower-cased below.
        QTest::newRow("surnames descending")
            << u"stravnikprijmeni"_s << true << QList<int>{10, 1, 5, 2, 3, 4};
        // Numbers as numbers, not as texts ("10" before "2").
        QTest::newRow("ids descending")
            << u"Stravnik_Id"_s << true << QList<int>{10, 5, 4, 3, 2, 1};
        // Empty values first when ascending, last when descending; equal ones keep their order.
        QTest::newRow("nulls first") << u"Poznamka"_s << false << QList<int>{2, 5, 4, 1, 3, 10};
        // The NULL ties 2 and 5 keep their order in both directions, so descending is not just the
        // ascending list reversed.
        QTest::newRow("nulls last") << u"Poznamka"_s << true << QList<int>{10, 3, 1, 4, 2, 5};
        // The DoImport 0 rows (1, 3, 4, 10) come first, then the 1 rows (2, 5), each group in its
        // original order.
        QTest::newRow("flags") << u"DoImport"_s << false << QList<int>{1, 3, 4, 10, 2, 5};
    }

    void querySortKeepsTheCurrentRecord()
    {
        QFETCH(QString, field);
        QFETCH(bool, descending);
        QFETCH(QList<int>, ids);
        TADOQueryX query;
        QVERIFY(OpenBoarders(query));
        // Boarder 3 is made current before sorting so that the case can check it is still current
        // afterwards.
        QVERIFY(query.Locate(u"Stravnik_Id"_s, 3));
        QVERIFY(query.Sort(field, descending));
        QCOMPARE(Ids(query), ids);
        QCOMPARE(query.AsInteger(u"Stravnik_Id"_s), 3);
        // RecNo follows the record to its new place, 1-based.
        QCOMPARE(query.RecNo(), RowOf(query, 3) + 1);
        QCOMPARE(query.SortField().toLower(), field.toLower());
        QCOMPARE(query.SortDescending(), descending);
    }

    void querySortHoldsUntilReopened()
    {
        TADOQueryX query;
        QVERIFY(OpenBoarders(query));
        // An unknown field refuses the sort and leaves no sort field.
        QVERIFY(!query.Sort(u"Neni"_s));
        QCOMPARE(query.SortField(), QString());
        QVERIFY(query.Sort(u"StravnikPrijmeni"_s));
        // Requery keeps the sort and moves to the first record.
        QVERIFY(query.Requery());
        QCOMPARE(Ids(query), (QList<int>{4, 3, 2, 5, 1, 10}));
        QCOMPARE(query.RecNo(), 1);
        // Opening with the text again drops the sort, and the rows return in the statement's ORDER
        // BY.
        QVERIFY(OpenBoarders(query));
        QCOMPARE(query.SortField(), QString());
        QCOMPARE(Ids(query), (QList<int>{1, 2, 3, 4, 5, 10}));
    }

    void titleClicksSortAscendingThenDescending()
    {
        TADOQueryX query;
        QVERIFY(OpenBoarders(query));
        TDBGridX grid;
        // The tester checks the model's rules through every change the case makes and fails the
        // test on a breach.
        QAbstractItemModelTester tester(grid.GridModel(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        grid.SetDataSet(&query);
        grid.SetColumns(StandardColumns());
        grid.SetXDMOptions(TDBGridX::xdmoTitleSort);
        Show(grid);
        QSignalSpy titles(&grid, &TDBGridX::TitleClick);
        // Boarder 2 is second in id order, so the grid's current row is 1.
        QVERIFY(query.Locate(u"Stravnik_Id"_s, 2));
        QCOMPARE(grid.currentIndex().row(), 1);

        // The first click sorts ascending in Czech order (Č after C, Ch after H), and boarder 2
        // stays the current record.
        ClickTitle(grid, kPrijmeni);
        QCOMPARE(Texts(grid, kPrijmeni), (QStringList{u"Adam"_s, u"Cibulka"_s, u"Čermák"_s,
                                                      u"Dvořák"_s, u"Horák"_s, u"Chalupa"_s}));
        QCOMPARE(query.AsInteger(u"Stravnik_Id"_s), 2);
        QCOMPARE(grid.currentIndex().row(), query.RecNo() - 1);
        QCOMPARE(grid.SortFld(), u"StravnikPrijmeni"_s);
        // The record number follows the shown order.
        QCOMPARE(Texts(grid, 0), (QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s}));

        // A second click on the same title turns the order descending and moves the header's sort
        // mark.
        ClickTitle(grid, kPrijmeni);
        QCOMPARE(Texts(grid, kPrijmeni).first(), u"Chalupa"_s);
        QCOMPARE(Texts(grid, kPrijmeni).last(), u"Adam"_s);
        QCOMPARE(query.AsInteger(u"Stravnik_Id"_s), 2);
        QCOMPARE(grid.currentIndex().row(), query.RecNo() - 1);
        QCOMPARE(grid.horizontalHeader()->sortIndicatorSection(), kPrijmeni);
        QCOMPARE(grid.horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);

        // A click on another column starts ascending again.
        ClickTitle(grid, kJmeno);
        QCOMPARE(Texts(grid, kJmeno).first(), u"Aleš"_s);
        QCOMPARE(grid.SortFld(), u"StravnikJmeno"_s);
        QVERIFY(!query.SortDescending());

        // The record number column has no field to sort by.
        ClickTitle(grid, 0);
        // A click on column 0 changes neither the sort field nor the mark, yet TitleClick still
        // fires with column 0: four clicks, four signals.
        QCOMPARE(grid.SortFld(), u"StravnikJmeno"_s);
        QCOMPARE(grid.horizontalHeader()->sortIndicatorSection(), kJmeno);
        QCOMPARE(titles.size(), 4);
        QCOMPARE(titles.last().at(0).toInt(), 0);
    }

    void layoutTextRoundTrip()
    {
        TADOQueryX query;
        QVERIFY(OpenBoarders(query));
        TDBGridX saved;
        saved.SetDataSet(&query);
        saved.SetColumns(StandardColumns());
        saved.setColumnWidth(kPrijmeni, 140); // as the operator drags it
        // Fixed widths are kept in the layout text; the restored grid below reads ColumnResize
        // false and Fixed mode from it.
        saved.SetColumnResize(false);
        QList<TDBGridColumn> columns = saved.Columns();
        columns[kJmeno].visible = false;
        saved.SetColumns(columns);
        QVERIFY(saved.isColumnHidden(kJmeno));
        // Each column appears as TitleN, FieldN, IndexN, WidthN and VisibleN with N counted from
        // 0, so Příjmení is 1; the text ends with FldCount=5 and Anchor=0.
        const QString text = saved.LayoutText();
        QVERIFY(text.contains(
            u"Title1=Příjmení,Field1=StravnikPrijmeni,Index1=1,Width1=140,Visible1=1"_s));
        QVERIFY(text.endsWith(u"FldCount=5,Anchor=0"_s));

        // The window defines its columns, then restores what the seat saved.
        TDBGridX restored;
        restored.SetDataSet(&query);
        restored.SetColumns(StandardColumns());
        // SetColumns comes first, and the text then overrides the widths and visibility of the
        // matching columns.
        restored.SetLayoutText(text);
        QCOMPARE(restored.Columns().size(), 5);
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(restored.Columns().at(i).title, saved.Columns().at(i).title);
            QCOMPARE(restored.Columns().at(i).field, saved.Columns().at(i).field);
            QCOMPARE(restored.Columns().at(i).width, saved.Columns().at(i).width);
            QCOMPARE(restored.Columns().at(i).visible, saved.Columns().at(i).visible);
        }
        QCOMPARE(restored.columnWidth(kPrijmeni), 140);
        QVERIFY(restored.isColumnHidden(kJmeno));
        QVERIFY(!restored.ColumnResize());
        QCOMPARE(restored.horizontalHeader()->sectionResizeMode(kPrijmeni), QHeaderView::Fixed);
        // The restored layout writes back exactly the text it was given.
        QCOMPARE(restored.LayoutText(), text);

        // The layout outlives reopening and posting, which rebuild the view's sections.
        QVERIFY(OpenBoarders(query));
        // Reopening the query keeps the restored width and the hidden column.
        QCOMPARE(restored.columnWidth(kPrijmeni), 140);
        QVERIFY(restored.isColumnHidden(kJmeno));

        TDBGridX missing;
        missing.SetDataSet(&query);
        // This grid had no SetColumns, and its text lacks Width1: the surname column gets 50,
        // while its title still comes from the text.
        missing.SetLayoutText(QString(text).remove(u"Width1=140,"_s));
        QCOMPARE(missing.columnWidth(kPrijmeni), 50);
        QCOMPARE(missing.Columns().at(kPrijmeni).title, u"Příjmení"_s);

        // A column the window gained since the text was saved stays as the window made it.
        TDBGridX grown;
        grown.SetDataSet(&query);
        // A sixth column that the saved text does not name.
        grown.SetColumns(StandardColumns() << TDBGridColumn{u"Blokovan"_s, u"B"_s, 20, true});
        grown.SetLayoutText(text);
        QCOMPARE(grown.Columns().size(), 6);
        QCOMPARE(grown.Columns().at(5).field, u"Blokovan"_s);
        // It keeps its own width of 20, while the saved hiding of Jméno still applies.
        QCOMPARE(grown.columnWidth(5), 20);
        QVERIFY(grown.isColumnHidden(kJmeno));
    }

    // Before its list is read (an empty database) every heading stays whole, the sort mark
    // beside it included: the columns take the header's own measure, not only the title's.
    void headingsWholeBeforeTheList()
    {
        // A query never opened, so the grid has no rows.
        TADOQueryX query;
        TDBGridX grid;
        grid.SetDataSet(&query);
        grid.horizontalHeader()->setSortIndicatorShown(true);
        grid.horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
        grid.SetColumns({{u"StravnikPrijmeni"_s, u"Příjmení"_s}, {u"StravnikJmeno"_s, u"Jméno"_s}});
        Show(grid);
        // Each width must be at least the header's size hint, which counts the sort mark as well
        // as the title.
        for (int column = 0; column < 2; ++column)
            QVERIFY2(grid.columnWidth(column) >= grid.horizontalHeader()->sectionSizeHint(column),
                     qPrintable(u"%1: %2 < %3"_s.arg(column)
                                    .arg(grid.columnWidth(column))
                                    .arg(grid.horizontalHeader()->sectionSizeHint(column))));
    }

    void doubleClickFitsTheColumn()
    {
        TADOQueryX query;
        QVERIFY(OpenBoarders(query));
        TDBGridX grid;
        grid.SetDataSet(&query);
        grid.SetColumns(StandardColumns());
        Show(grid);
        QHeaderView *header = grid.horizontalHeader();
        // A point inside the note title, 10 pixels from its left edge.
        const QPoint at(header->sectionViewportPosition(kPoznamka) + 10, header->height() / 2);
        QTest::mouseDClick(header->viewport(), Qt::LeftButton, {}, at);
        // The fitted width is LongNote in the grid's font plus 8, and the column list stores the
        // new width as well.
        QCOMPARE(grid.columnWidth(kPoznamka), grid.fontMetrics().horizontalAdvance(LongNote()) + 8);
        QCOMPARE(grid.Columns().at(kPoznamka).width, grid.columnWidth(kPoznamka));
    }

    // Where the selected cell is painted bold, a fitted column holds the text bold.
    void boldSelectionFitsAndCutTextEnds()
    {
        TADOQueryX query;
        QVERIFY(OpenBoarders(query));
        TDBGridX grid;
        grid.SetDataSet(&query);
        grid.SetColumns(StandardColumns());
        // With this option the selected cell is painted bold.
        grid.SetXDMOptions(TDBGridX::xdmoColorSel);
        Show(grid);
        grid.FitColumnWidth(kPoznamka);
        QFont bold = grid.font();
        bold.setBold(true);
        // The fitted column must hold LongNote in bold plus at least 4 pixels.
        QVERIFY(grid.columnWidth(kPoznamka) >= QFontMetrics(bold).horizontalAdvance(LongNote()) + 4);

        // A narrower cell names its whole text in its hint.
        grid.setColumnWidth(kPoznamka, 60);
        const QModelIndex cut = grid.GridModel()->index(RowOf(query, 3), kPoznamka);
        QCOMPARE(grid.CellHint(cut), LongNote());
    }

    void columnMenuShowsHidesAndAnchors()
    {
        TADOQueryX query;
        QVERIFY(OpenBoarders(query));
        TDBGridX grid;
        grid.SetDataSet(&query);
        grid.SetColumns(StandardColumns());
        grid.SetXDMOptions(TDBGridX::xdmoPopupMenu);
        Show(grid);

        // The menu of the first-name column: the all-fields submenu, show and restore entries for
        // this column, and anchor-all.
        QMenu *menu = grid.ColumnMenu(kJmeno);
        QCOMPARE(ActionTexts(menu),
                 (QStringList{u"Všechna pole"_s, u"-"_s, u"Zobrazit sloupec \"Jméno\""_s,
                              u"Obnovit sloupec \"Jméno\""_s, u"-"_s, u"Ukotvit vše"_s}));
        QMenu *all = Action(menu, u"Všechna pole"_s)->menu();
        QCOMPARE(ActionTexts(all),
                 (QStringList{u"C"_s, u"Příjmení"_s, u"Jméno"_s, u"Import"_s, u"Poznámka"_s, u"-"_s,
                              u"Zobrazit všecha pole"_s, u"Skrýt všecha pole"_s}));
        // Disabled here, with all five columns shown.
        QVERIFY(!Action(all, u"Skrýt všecha pole"_s)->isEnabled());
        QCOMPARE(ActionTexts(Action(all, u"Jméno"_s)->menu()),
                 (QStringList{u"Zobrazit"_s, u"Obnovit"_s}));
        QVERIFY(!Action(menu, u"Ukotvit vše"_s)->isChecked());

        // On a shown column the entry hides it, and the layout text records Visible2=0.
        Action(menu, u"Zobrazit sloupec \"Jméno\""_s)->trigger();
        QVERIFY(grid.isColumnHidden(kJmeno));
        QVERIFY(grid.LayoutText().contains(u"Visible2=0"_s));

        menu = grid.ColumnMenu(kPrijmeni);
        // In the all-fields submenu the Jméno entry is unchecked while the column is hidden;
        // triggering it shows the column again.
        QAction *show = Action(Action(Action(menu, u"Všechna pole"_s)->menu(), u"Jméno"_s)->menu(),
                               u"Zobrazit"_s);
        QVERIFY(!show->isChecked());
        show->trigger();
        QVERIFY(!grid.isColumnHidden(kJmeno));
        // "Obnovit" does nothing.
        Action(grid.ColumnMenu(kPrijmeni), u"Obnovit sloupec \"Příjmení\""_s)->trigger();
        QVERIFY(!grid.isColumnHidden(kPrijmeni));

        // Anchoring fixes every section and cuts the menu down to the single anchor entry, now
        // checked; triggering it again allows resizing.
        Action(grid.ColumnMenu(kPrijmeni), u"Ukotvit vše"_s)->trigger();
        QVERIFY(!grid.ColumnResize());
        QCOMPARE(grid.horizontalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
        menu = grid.ColumnMenu(kPrijmeni);
        QCOMPARE(ActionTexts(menu), QStringList{u"Ukotvit vše"_s});
        QVERIFY(Action(menu, u"Ukotvit vše"_s)->isChecked());
        Action(menu, u"Ukotvit vše"_s)->trigger();
        QVERIFY(grid.ColumnResize());

        // A right click on a title opens the menu there.
        QHeaderView *header = grid.horizontalHeader();
        const QPoint at(header->sectionViewportPosition(kJmeno) + 5, header->height() / 2);
        // Sent straight to the header viewport as a mouse context event; the opened menu is a
        // child of the grid, so findChild reaches it.
        QContextMenuEvent click(QContextMenuEvent::Mouse, at, header->viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(header->viewport(), &click);
        menu = grid.findChild<QMenu *>();
        QVERIFY(menu && menu->isVisible());
        QVERIFY(Action(menu, u"Zobrazit sloupec \"Jméno\""_s));
        menu->close();
    }

    void clicksAndTypingWriteTheRecord()
    {
        TADOQueryX query;
        QVERIFY(OpenBoarders(query));
        TDBGridX grid;
        grid.SetDataSet(&query);
        grid.SetColumns(StandardColumns());
        // Names DoImport with the values 1 and 0: boarder 2 (DoImport 1) reads checked, and
        // boarder 1 (0) reads unchecked.
        grid.SetBoolFields({u"DoImport,1,0"_s});
        Show(grid);
        const int horak = RowOf(query, 1);
        QVERIFY(!grid.CellLook(grid.GridModel()->index(horak, kImport)).checked);
        QVERIFY(grid.CellLook(grid.GridModel()->index(RowOf(query, 2), kImport)).checked);

        // One click flips the value, writes it to the table at once and makes that record current;
        // a second click writes 0 back.
        ClickCell(grid, horak, kImport);
        QCOMPARE(DoImportOf(1), 1);
        QVERIFY(grid.CellLook(grid.GridModel()->index(horak, kImport)).checked);
        QCOMPARE(query.AsInteger(u"Stravnik_Id"_s), 1);
        ClickCell(grid, horak, kImport);
        QCOMPARE(DoImportOf(1), 0);
        QVERIFY(!grid.CellLook(grid.GridModel()->index(horak, kImport)).checked);

        // No editor opens on a boolean column; other columns are typed into and posted.
        QTest::ignoreMessage(QtWarningMsg, "edit: editing failed");
        // The edit is refused, which QAbstractItemView reports with the warning ignored above, and
        // no line editor appears.
        grid.edit(grid.GridModel()->index(horak, kImport));
        QVERIFY(!grid.findChild<QLineEdit *>());
        // The width is set before editing so the case can check that posting the edit keeps it.
        grid.setColumnWidth(kJmeno, 133);
        grid.edit(grid.GridModel()->index(horak, kJmeno));
        auto *editor = grid.findChild<QLineEdit *>();
        QVERIFY(editor);
        editor->setText(u"Jenda"_s);
        QTest::keyClick(editor, Qt::Key_Return);
        // QTRY_COMPARE waits, since the write need not be done when keyClick returns.
        QTRY_COMPARE(TSQLFuncions().FirstText(
                         u"SELECT StravnikJmeno FROM tstravnicistat WHERE Stravnik_Id = 1"_s),
                     u"Jenda"_s);
        QCOMPARE(grid.GridModel()->DisplayText(horak, kJmeno), u"Jenda"_s);
        QCOMPARE(grid.columnWidth(kJmeno), 133);

        TDBGridX readOnly;
        readOnly.SetDataSet(&query);
        readOnly.SetColumns(StandardColumns());
        readOnly.SetBoolFields({u"DoImport,1,0"_s});
        // A read-only grid over the same query: a click on the check writes nothing.
        readOnly.SetReadOnly(true);
        Show(readOnly);
        ClickCell(readOnly, horak, kImport);
        QCOMPARE(DoImportOf(1), 0);
    }

    void findAsYouTypePositions()
    {
        TADOQueryX query;
        QVERIFY(OpenBoarders(query));
        TDBGridX grid;
        grid.SetDataSet(&query);
        grid.SetColumns(StandardColumns());
        grid.SetXDMOptions(TDBGridX::xdmoFindRec);
        Show(grid);
        // The search runs in the current column, here surnames; later, after a click, it runs in
        // first names.
        grid.setCurrentIndex(grid.GridModel()->index(0, kPrijmeni));

        // Typed letters build FindText and move to the first record starting with it; the found
        // cell is painted yellow, and no editor opens.
        QTest::keyClicks(&grid, u"Dv"_s);
        QCOMPARE(grid.FindText(), u"Dv"_s);
        QCOMPARE(query.AsInteger(u"Stravnik_Id"_s), 5);
        QCOMPARE(grid.currentIndex(), grid.GridModel()->index(RowOf(query, 5), kPrijmeni));
        QCOMPARE(grid.CellLook(grid.currentIndex()).background, QColor(255, 255, 0));
        QVERIFY(!grid.findChild<QLineEdit *>());

        // Escape clears the search text.
        QTest::keyClick(&grid, Qt::Key_Escape);
        QCOMPARE(grid.FindText(), QString());
        // The first record in the shown order, and "C" is not "Č".
        QTest::keyClicks(&grid, u"C"_s);
        QCOMPARE(query.AsInteger(u"Stravnik_Id"_s), 3);
        QTest::keyClicks(&grid, u"h"_s);
        QCOMPARE(query.AsInteger(u"Stravnik_Id"_s), 10);

        // A click clears the search text and moves to the first row.
        ClickCell(grid, 0, kJmeno);
        QCOMPARE(grid.FindText(), QString());
        QCOMPARE(query.RecNo(), 1);
        // Case is ignored, as in the main window's search: "ot" finds "Ot…".
        QTest::keyClicks(&grid, u"ot"_s);
        QCOMPARE(query.AsInteger(u"Stravnik_Id"_s), 4);
        QTest::keyClick(&grid, Qt::Key_Escape);
        // Nothing found leaves the record where it was.
        QTest::keyClicks(&grid, u"xq"_s);
        QCOMPARE(query.AsInteger(u"Stravnik_Id"_s), 4);
    }

    void rowAndSelectionColours()
    {
        TADOQueryX query;
        QVERIFY(OpenBoarders(query));
        TDBGridX grid;
        grid.SetDataSet(&query);
        grid.SetColumns(StandardColumns());
        grid.SetXDMOptions(TDBGridX::xdmoColorSel | TDBGridX::xdmoColorRow);
        // Rows with Blokovan true take the flag colour; only boarder 3 has it.
        grid.SetRowColorBoolField(u"Blokovan"_s);
        Show(grid);
        const int horak = RowOf(query, 1);
        const int cibulka = RowOf(query, 3);
        grid.setCurrentIndex(grid.GridModel()->index(horak, kPrijmeni));
        QCOMPARE(query.AsInteger(u"Stravnik_Id"_s), 1);

        const TDBGridX::TCellLook selected = grid.CellLook(grid.currentIndex());
        // The selected cell is navy with light yellow bold text; the other cells of the current
        // row are cyan.
        QCOMPARE(selected.background, QColor(0, 0, 128));
        QCOMPARE(selected.text, QColor(255, 255, 127));
        QVERIFY(selected.bold);
        QCOMPARE(grid.CellLook(grid.GridModel()->index(horak, kJmeno)).background,
                 QColor(0, 255, 255));
        // The flag colour is made from a BGR number, as ColorFromBgr reads it.
        const QColor flagged = ColorFromBgr(3524863);
        QCOMPARE(grid.CellLook(grid.GridModel()->index(cibulka, kJmeno)).background, flagged);
        QCOMPARE(grid.CellLook(grid.GridModel()->index(RowOf(query, 10), kJmeno)).background,
                 QColor(Qt::white));

        // The grab covers the whole grid, so each cell's point, 1 pixel inside its corner, is
        // mapped from the viewport to grid coordinates.
        QImage image = grid.grab().toImage();
        auto pixel = [&](int row, int column) {
            const QRect cell = grid.visualRect(grid.GridModel()->index(row, column));
            return image.pixelColor(grid.viewport()->mapTo(&grid, cell.topLeft() + QPoint(1, 1)));
        };
        QCOMPARE(pixel(horak, kPrijmeni), QColor(0, 0, 128));
        QCOMPARE(pixel(horak, kJmeno), QColor(0, 255, 255));
        QCOMPARE(pixel(cibulka, kJmeno), flagged);

        // While the grid has the focus its cells take the entering colour.
        grid.SetXDMOptions(grid.XDMOptions() | TDBGridX::xdmoColorOnEnter);
        const QModelIndex plain = grid.GridModel()->index(RowOf(query, 10), kJmeno);
        grid.activateWindow();
        grid.setFocus();
        QTRY_VERIFY(grid.hasFocus());
        // While the grid has focus, the plain cells take the entering colour; after clearFocus
        // they are white again.
        QCOMPARE(grid.CellLook(plain).background, QColor(255, 251, 240));
        grid.clearFocus();
        QCOMPARE(grid.CellLook(plain).background, QColor(Qt::white));
        grid.setFocus();
        // With focus asked for again but the grid read-only, the plain colour stays.
        grid.SetReadOnly(true);
        QCOMPARE(grid.CellLook(plain).background, QColor(Qt::white));

        // The selected cell of a flagged row: yellow text on black.
        query.Locate(u"Stravnik_Id"_s, 3);
        // Locating in the query moves the grid's current index to boarder 3, whose flagged row
        // makes the selection yellow on black.
        const TDBGridX::TCellLook onFlagged = grid.CellLook(grid.currentIndex());
        QCOMPARE(onFlagged.background, QColor(Qt::black));
        QCOMPARE(onFlagged.text, QColor(Qt::yellow));
        image = grid.grab().toImage();
        QCOMPARE(pixel(cibulka, kPrijmeni), QColor(Qt::black));
    }

    void hintsShowCutTexts()
    {
        TADOQueryX query;
        QVERIFY(OpenBoarders(query));
        TDBGridX grid;
        grid.SetDataSet(&query);
        grid.SetColumns(StandardColumns());
        grid.SetBoolFields({u"DoImport,1,0"_s});
        grid.SetXDMOptions(TDBGridX::xdmoHintCell);
        Show(grid);
        // Boarder 3's note is cut at width 40, so its hint is the whole text.
        const QModelIndex cut = grid.GridModel()->index(RowOf(query, 3), kPoznamka);
        QCOMPARE(grid.CellHint(cut), LongNote());
        // Boarder 10's short note fits and gets no hint; the check cell of a boolean column gets
        // none either.
        QCOMPARE(grid.CellHint(grid.GridModel()->index(RowOf(query, 10), kPoznamka)), QString());
        QCOMPARE(grid.CellHint(grid.GridModel()->index(0, kImport)), QString());

        const QRect cell = grid.visualRect(cut);
        // A tooltip event at the cut cell's centre shows the hint text as the tooltip.
        QHelpEvent help(QEvent::ToolTip, cell.center(),
                        grid.viewport()->mapToGlobal(cell.center()));
        QCoreApplication::sendEvent(grid.viewport(), &help);
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), LongNote());

        // At 600 pixels the note fits, so there is no hint, and the same event hides the tooltip.
        grid.setColumnWidth(kPoznamka, 600);
        QCOMPARE(grid.CellHint(cut), QString());
        QCoreApplication::sendEvent(grid.viewport(), &help);
        QTRY_VERIFY(!QToolTip::isVisible());
    }

    void wheelMovesOneRecord()
    {
        TADOQueryX query;
        QVERIFY(OpenBoarders(query));
        TDBGridX grid;
        grid.SetDataSet(&query);
        Show(grid);
        auto turn = [&grid](int delta) {
            const QPointF at(10, 10);
            QWheelEvent wheel(at, grid.viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(grid.viewport(), &wheel);
        };
        // One notch (-120) moves one record down, three notches in one event (-360) still move
        // only one, and +120 moves back up.
        turn(-120);
        QCOMPARE(query.RecNo(), 2);
        turn(-360);
        QCOMPARE(query.RecNo(), 3);
        turn(120);
        QCOMPARE(query.RecNo(), 2);
        QCOMPARE(grid.currentIndex().row(), 1);
        int handled = 0;
        // A handler that returns true takes the wheel over: the record stays put and the handler
        // counts one call.
        grid.OnMouseWheel = [&handled](QWheelEvent *) { return ++handled > 0; };
        turn(-120);
        QCOMPARE(query.RecNo(), 2);
        QCOMPARE(handled, 1);
    }

    void dataLinkSignals()
    {
        TADOQueryX query;
        QVERIFY(OpenBoarders(query));
        TDBGridX grid;
        QSignalSpy opened(&grid, &TDBGridX::AfterOpen);
        QSignalSpy closed(&grid, &TDBGridX::AfterClose);
        // Attaching an already open query emits AfterOpen at once.
        grid.SetDataSet(&query);
        QCOMPARE(opened.size(), 1);
        query.Close();
        // Closing emits AfterClose and empties the model.
        QCOMPARE(closed.size(), 1);
        QCOMPARE(grid.GridModel()->rowCount(), 0);
        QVERIFY(OpenBoarders(query));
        QCOMPARE(opened.size(), 2);
        // Default columns: one per field, titled by its name.
        QCOMPARE(grid.GridModel()->columnCount(), 6);
        QCOMPARE(grid.GridModel()->headerData(1, Qt::Horizontal).toString(), u"StravnikPrijmeni"_s);
    }

    void savesAPictureOfTheGrid()
    {
        TADOQueryX query;
        QVERIFY(OpenBoarders(query));
        TDBGridX grid;
        grid.SetDataSet(&query);
        QList<TDBGridColumn> columns = StandardColumns();
        columns[kPoznamka].width = 160;
        grid.SetColumns(columns);
        grid.SetBoolFields({u"DoImport,1,0"_s});
        grid.SetRowColorBoolField(u"Blokovan"_s);
        grid.SetXDMOptions(TDBGridX::xdmoColorSel | TDBGridX::xdmoColorRow
                           | TDBGridX::xdmoTitleSort);
        Show(grid);
        ClickTitle(grid, kPrijmeni);
        query.Locate(u"Stravnik_Id"_s, 2);
        grid.resize(480, 200);
        // Written to the working directory and left there after the run; its size must equal the
        // grid's.
        const QString path = QDir::current().absoluteFilePath(u"dbgridx.png"_s);
        QVERIFY(grid.grab().save(path));
        qInfo("Data grid picture: %s", qPrintable(path));
        QCOMPARE(QImage(path).size(), grid.size());
    }

private:
    // The case's database; the table is created in initTestCase.
    TTestDatabase m_db{u"dbgridx"_s};
};

// QTEST_MAIN, not the GUI-less form, because the cases create and show widgets.
QTEST_MAIN(TstDBGridX)
#include "tst_dbgridx.moc"
