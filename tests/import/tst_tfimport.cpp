/*
 * Drives the import window "Importy" end to end against a live test database and checks what each
 * page writes. initTestCase opens the main database, points the program folder at a temporary seat
 * and opens a second database. It then writes an ODBC data source to that second database into a
 * private copy of odbc.ini and creates the OBV_AKCE table there. init empties the boarder tables
 * and reseeds the code lists before every test. Each test queues the expected message boxes in a
 * TDialogScript and registers its steps with WhenReady before calling window.Run(), so the steps
 * run once the window is visible. The database checks come after Run returns, once a step has
 * called reject.
 */
#include "FittingTexts.h"
#include "TDialogScript.h"
#include "TProgramDatabase.h"
#include "TestPaths.h"
#include "WhenReady.h"
#include "base/TGlobalStatus.h"
#include "base/TProgram.h"
#include "data/SqlRoutines.h"
#include "data/TDbConnection.h"
#include "data/TSQLFuncions.h"
#include "TTvkFolder.h"
#include "import/TfImport.h"
#include "import/TfImportTvk.h"
#include "import/TfImportVis.h"
#include "import/TVisImport.h"
#include "platform/OdbcInstaller.h"
#include "schema/TDatabaseBackup.h"
#include "import/TfNahledImportu.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QSqlError>
#include <QSqlQuery>
#include <QDateEdit>
#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The window "Importy" as an operator uses it: the delimited file previewed, mapped, shown in
// "Náhled importu" and written; the chip-and-boarder file checked and painted; the migration
// page "TVK" with its questions and closing messages; the page "VIS" on a second database reached
// through a data source of its own.
class TstTfImport : public QObject
{
    Q_OBJECT

private:
    // Main database, opened with all its tables; its MainSetFile goes into every context that
    // Context() builds.
    TProgramDatabase m_db{u"tfimport"_s};
    // Second database, which the page "VIS" reaches only through the data source "velimo_vis_okno"
    // written in initTestCase.
    TTestDatabase m_vis{u"tfimportvis"_s};
    // Holds the copy of odbc.ini that ODBCINI is redirected to, so writing the data source changes
    // only that copy.
    QTemporaryDir m_odbc;
    QTemporaryDir m_seat;
    // Status object lent to every window through the context; it must outlive each TfImport built
    // in a test.
    TGlobalStatus m_status;
    // Counts calls of the context's listChanged callback; init zeroes it, so each test sees only
    // the notifications of its own imports.
    int m_listChanged = 0;

    // Every window gets the same user id 5, which is why the payment written in delimitedImport
    // carries U_id 5.
    TImportContext Context()
    {
        TImportContext context;
        context.mainSetFile = m_db.MainSetFile();
        context.userId = [] { return 5; };
        context.status = &m_status;
        context.listChanged = [this] { ++m_listChanged; };
        return context;
    }

    // The checks after Run compare the single value that a COUNT or GROUP_CONCAT query returns, as
    // text.
    static QString Text(const QString &sql) { return TSQLFuncions().FirstText(sql); }
    // Fixtures live in the "import/" subfolder of FIXTURES.
    static QString Fixture(const QString &name) { return TestPath(FIXTURES "import/") + name; }

    // Saves a PNG into "screenshots" under the working directory. The test fails if ClippedTexts
    // reports any text of the widget, and the reported texts joined by "; " are the failure
    // message.
    static void Screenshot(QWidget &widget, const QString &name)
    {
        QDir().mkpath(u"screenshots"_s);
        QVERIFY(widget.grab().save(u"screenshots/"_s + name + u".png"_s));
        QVERIFY2(ClippedTexts(&widget).isEmpty(), qPrintable(ClippedTexts(&widget).join(u"; "_s)));
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_db.OpenWithTables(), qPrintable(m_db.ErrorText()));
        // The seat's files and its backups stay with the test.
        TProgram::SetFolder(m_seat.path());
        QVERIFY2(m_vis.Open(), qPrintable(m_vis.ErrorText()));
        // The environment must already name an existing odbc.ini in ODBCINI; otherwise the copy
        // fails and so does the whole test case.
        QVERIFY(QFile::copy(qEnvironmentVariable("ODBCINI"), m_odbc.filePath(u"odbc.ini"_s)));
        // unixODBC reads user data sources from the file that ODBCINI names, so the user-scope
        // write below lands in the copy.
        qputenv("ODBCINI", QFile::encodeName(m_odbc.filePath(u"odbc.ini"_s)));
        OdbcInstaller::SetScope(OdbcInstaller::TScope::UserOnly);
        // Server, port, user and password are taken from the environment's data source string by
        // the keys SERVER, PORT, UID and PWD. Only the database name is switched to the second
        // database.
        const QString server = TTestDatabase::DataSourceFromEnvironment();
        QVERIFY(OdbcInstaller::WriteDataSource(
            u"velimo_vis_okno"_s, u"MariaDB Unicode"_s,
            {{u"Server"_s, OdbcInstaller::Setting(server, u"SERVER"_s)},
             {u"Port"_s, OdbcInstaller::Setting(server, u"PORT"_s)},
             {u"User"_s, OdbcInstaller::Setting(server, u"UID"_s)},
             {u"Password"_s, OdbcInstaller::Setting(server, u"PWD"_s)},
             {u"Database"_s, m_vis.DatabaseName()},
             {u"CHARSET"_s, u"utf8mb4"_s}}));
        // Both rows carry ev_cislo 101, which matches the boarder with StravnikCis 101 seeded in
        // visPage. Their kinds OB and VE are the two entries that visPage expects in its kind
        // list.
        QSqlDatabase source = m_vis.Connection();
        QSqlQuery query(source);
        for (const QString &statement :
             {u"CREATE TABLE OBV_AKCE (druh VARCHAR(10), ev_cislo VARCHAR(20), tyden VARCHAR(14), "
              "datum_od DATE, datum_do DATE)"_s,
              u"INSERT INTO OBV_AKCE (druh, ev_cislo, tyden) VALUES ('OB', '101', 'AANNL'), "
              "('VE', '101', 'A')"_s})
            QVERIFY2(query.exec(statement), qPrintable(query.lastError().text()));
    }
    // Clears the static program and folder settings so they do not outlive this test object.
    void cleanupTestCase()
    {
        TDbConnection::SetProgram(nullptr);
        TProgram::SetFolder({});
    }

    // Backup files of the main database in the default folder. Tests compare this list before and
    // after an import to count the backups it took.
    QStringList Backups() const
    {
        return TDatabaseBackup::Backups(TDatabaseBackup::DefaultFolder(), m_db.DatabaseName());
    }

    // Tables holding boarders, chips and payments are emptied before the code lists. The code
    // lists are then reseeded with fixed ids (categories 1 and 2, payment methods 1 and 3) that
    // later expectations rely on. ExecMulti must not return a negative result.
    void init()
    {
        m_listChanged = 0;
        QVERIFY(ExecMulti(QStringList{
                    u"DELETE FROM tstravnicistat"_s, u"DELETE FROM tstravnici"_s,
                    u"DELETE FROM tcipy"_s, u"DELETE FROM tplatby"_s, u"DELETE FROM tkategorie"_s,
                    u"DELETE FROM tskupiny"_s, u"DELETE FROM ttridy"_s,
                    u"DELETE FROM tzpusobplatby"_s, u"DELETE FROM tdruhplatby"_s,
                    u"INSERT INTO tkategorie (Kategorie_Id, KategorieTxt) VALUES (1, 'Dospělí'), "
                    "(2, 'Děti')"_s,
                    u"INSERT INTO tskupiny (Skupina_Id, SkupinaTxt) VALUES (1, 'A'), (2, 'B')"_s,
                    u"INSERT INTO ttridy (Trida_Id, TridaTxt) VALUES (1, '1.A'), (2, '2.B')"_s,
                    u"INSERT INTO tzpusobplatby (ZpusobPlatby_Id, ZpusobPlatbyTxt, "
                    "ZpusobPlabtyHotovost) VALUES (1, 'Hotově', 1), (3, 'Převodem', 3)"_s,
                    u"INSERT INTO tdruhplatby (DruhPlatby_Id, DruhPlatbyTxt, DruhPlatbyTyp) "
                    "VALUES (1, 'Stravné', 1)"_s}) >= 0);
    }

    // Every page, the preview dialog, the write and "fin"; the window fits 1024×768.
    void delimitedImport()
    {
        // The script answers the expected message boxes in order with the given button;
        // script.Done() after Run reports whether all of them came.
        TDialogScript script;
        script.Expect(u"fin"_s, u"Ok"_s);
        TfImport window(Context());
        QString previewText;
        QString firstRow;
        WhenReady(&window, [&window] { return window.isVisible(); }, [&] {
            using F = TImportField;
            // Columns are numbered from 1: Jmeno is mapped to column 1, yet the preview's header
            // at index 0 reads "Jméno".
            const QList<std::pair<F, int>> map{
                {F::Jmeno, 1},     {F::Prijmeni, 2}, {F::VarSymbol, 3}, {F::CisloCipu, 4},
                {F::KodCipu, 5},   {F::Kategorie, 6}, {F::Skupina, 7},  {F::Trida, 8},
                {F::ZpusobPlatby, 9}, {F::Zustatek, 10}, {F::DatumNarozeni, 11}};
            for (const auto &[field, column] : map)
                window.SetColumn(field, column);
            window.SetFile(Fixture(u"boarders_utf8.txt"_s));
            // The fixture yields four preview rows, the same four boarders that the summary
            // reports as added.
            QCOMPARE(window.PreviewModel()->rowCount(), 4);
            QCOMPARE(window.PreviewModel()->headerData(0, Qt::Horizontal).toString(), u"Jméno"_s);
            // The texts of the file and the choice of an item for one of them.
            QListWidget *files = window.FileList(TCodeList::Kategorie);
            // The category column of the fixture holds three distinct texts.
            QCOMPARE(files->count(), 3);
            files->setCurrentRow(0);
            // The code list is ordered by text, so "Děti" (id 2) sits at row 0 and "Dospělí" (id
            // 1) at row 1.
            window.CodeList(TCodeList::Kategorie)->setCurrentRow(1); // "Dospělí" (by text)
            files->setCurrentRow(1);
            window.CodeList(TCodeList::Kategorie)->setCurrentRow(0); // "Děti"
            // The saved mapping lists text=id pairs separated by commas, in the order the texts
            // were chosen: the first text maps to 1, the second to 2.
            QCOMPARE(window.Mapping().SavedIds(TCodeList::Kategorie),
                     u"Dosp%C4%9Bl%C3%AD=1,D%C4%9Bti=2"_s);
            // The "from" date starts on the first of a month. It is set to 1.9.2026, which then
            // shows as PlatnostOd for every written boarder.
            QCOMPARE(window.FromField()->date().day(), 1);
            window.FromField()->setDate(QDate(2026, 9, 1));
            QVERIFY(window.width() <= 1024 && window.height() <= 768);
            const QStringList pages{u"format"_s, u"rozdeleni"_s, u"rozdeleni2"_s,
                                    u"stravnici"_s, u"import"_s, u"souborTXT"_s};
            // Indices 0 to 5 are the six pages named above; each page is grabbed and checked for
            // clipped texts.
            for (int page = 0; page < pages.size(); ++page) {
                window.Pages()->setCurrentIndex(page);
                Screenshot(window, u"TfImport_"_s + pages.at(page));
            }
            // Page 4 is "import". The inner WhenReady is registered before StartImport, so its
            // step handles the modal preview that StartImport opens. Clicking "Importovat" there
            // lets the write go on up to "fin".
            window.Pages()->setCurrentIndex(4);
            WhenReady(&window,
                      [] { return qobject_cast<TfNahledImportu *>(QApplication::activeModalWidget()); },
                      [&] {
                          auto *preview = qobject_cast<TfNahledImportu *>(QApplication::activeModalWidget());
                          previewText = preview->Text();
                          // The first row with the category, group and class it gets.
                          QStringList cells;
                          for (int column = 0; column < preview->RowsModel()->columnCount(); ++column)
                              cells.append(preview->RowsModel()->item(0, column)->text());
                          firstRow = cells.join(u'|');
                          Screenshot(*preview, u"TfNahledImportu"_s);
                          preview->ImportButton()->click();
                      });
            window.StartImport();
            // Rejecting the window ends Run, after which the database checks below run.
            window.reject();
        });
        window.Run();
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        QVERIFY2(previewText.contains(u"Přidaní strávníci (4):"_s), qPrintable(previewText));
        // The row holds its number, the name, the action, the category chosen by mapping,
        // "(žádná)" for the unmapped group and class, and a last empty cell.
        QCOMPARE(firstRow, u"1|Novák Jan|přidat|Dospělí|(žádná)|(žádná)|"_s);
        QVERIFY(previewText.contains(u"Počáteční platby (1):"_s));
        // One write announces one changed list.
        QCOMPARE(m_listChanged, 1);
        QCOMPARE(Text(u"SELECT GROUP_CONCAT(tss.StravnikPrijmeni, ':', ts.Kategorie_Id, ':', "
                      "ts.PlatnostOd ORDER BY tss.Stravnik_Id) FROM tstravnicistat tss "
                      "JOIN tstravnici ts USING (Stravnik_Id)"_s),
                 u"Novák:1:2026-09-01,Dvořáková:2:2026-09-01,O'Neil:1:2026-09-01,Malá:0:2026-09-01"_s);
        // A single starting payment of 150.5 is written under the context's user id 5.
        QCOMPARE(Text(u"SELECT GROUP_CONCAT(Castka, ':', U_id) FROM tplatby"_s), u"150.5:5"_s);
    }

    // Update mode: a symbol twice in the file keeps "Importovat" disabled until the operator
    // leaves such rows out; then only the other rows are written and nobody is added for them.
    void previewLeavesOutBadKeys()
    {
        // An existing boarder with symbol 1001 and an empty street, so the first file row joins to
        // him by symbol.
        QVERIFY(ExecMulti(QStringList{
                    u"INSERT INTO tstravnicistat (Stravnik_Id, StravnikJmeno, StravnikPrijmeni) "
                    "VALUES (1, 'Jan', 'Novák')"_s,
                    u"INSERT INTO tstravnici (Stravnik_Id, PlatnostOd, StravnikVarSymbol, "
                    "StravnikUliceCislo) VALUES (1, '2026-01-01', '1001', '')"_s}) >= 0);
        QTemporaryDir dir;
        QFile file(dir.filePath(u"aktualizace.txt"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Rows 2 and 3 share symbol 1002, which is the duplicate key the preview refuses.
        file.write("Jan;Novák;1001;Dlouhá 1\nEva;Nová;1002;Krátká 2\nJana;Nová;1002;Široká 3\n");
        file.close();
        TDialogScript script;
        script.Expect(u"fin"_s, u"Ok"_s);
        TfImport window(Context());
        bool refusedFirst = false;
        WhenReady(&window, [&window] { return window.isVisible(); }, [&] {
            window.SetColumn(TImportField::Jmeno, 1);
            window.SetColumn(TImportField::Prijmeni, 2);
            window.SetColumn(TImportField::VarSymbol, 3);
            window.SetColumn(TImportField::Ulice, 4);
            window.SetFile(file.fileName());
            window.FromField()->setDate(QDate(2026, 9, 1));
            // With the incremental option unchecked the import runs in update mode. Rows are
            // joined by variable symbol, and only the street is updated.
            window.IncrementalField()->setChecked(false);
            window.JoinList()->item(TBoarderImport::JVarSymbol)->setCheckState(Qt::Checked);
            window.UpdateList()->item(TBoarderImport::UUlice)->setCheckState(Qt::Checked);
            WhenReady(&window,
                      [] { return qobject_cast<TfNahledImportu *>(QApplication::activeModalWidget()); },
                      [&] {
                          auto *preview = qobject_cast<TfNahledImportu *>(QApplication::activeModalWidget());
                          // The refusal is recorded here and checked after Run, so the preview is
                          // still switched and closed whichever way it turns out.
                          refusedFirst = !preview->ImportButton()->isEnabled()
                                         && preview->SkipBadKeysField()->isVisible()
                                         && preview->Text().contains(u"(řádky 2, 3)"_s);
                          preview->SkipBadKeysField()->setChecked(true);
                          QVERIFY(preview->ImportButton()->isEnabled());
                          Screenshot(*preview, u"TfNahledImportu_aktualizace"_s);
                          preview->ImportButton()->click();
                      });
            window.StartImport();
            window.reject();
        });
        window.Run();
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        QVERIFY(refusedFirst);
        // Only Novák remains: his street went from empty to "Dlouhá 1", and no boarder was added
        // for the left-out rows with symbol 1002.
        QCOMPARE(Text(u"SELECT GROUP_CONCAT(tss.StravnikPrijmeni, ':', ts.StravnikUliceCislo) "
                      "FROM tstravnici ts JOIN tstravnicistat tss USING (Stravnik_Id)"_s),
                 u"Novák:Dlouhá 1"_s);
    }

    // A failed check paints error lines red and the others lime; a good file is written.
    void chipFile()
    {
        TDialogScript script;
        // Expected in this order: the failed check with two bad lines, the question for the good
        // file answered "Ano", then the summary of two written rows.
        script.Expect(u"Nalezeny chyby v souboru importu.\r\n\r\nPočet chybných řádků : 2"_s, u"Ok"_s);
        script.Expect(u"Importní soubor je v pořádku. Opravdu spustit import ?"_s, u"Ano"_s);
        script.Expect(u"Počet chybných řádků (čip byl již zařazen v databázi): 0\r\nPočet "
                      "importovaných řádků řádků : 2"_s,
                      u"Ok"_s);
        TfImport window(Context());
        WhenReady(&window, [&window] { return window.isVisible(); }, [&] {
            // Page 5 is "souborTXT", where the chip file is opened and checked.
            window.Pages()->setCurrentIndex(5);
            window.OpenChipFile(Fixture(u"chips_bad_lines.txt"_s));
            window.ImportChipFile();
            QListWidget *list = window.ChipList();
            // Rows 3 and 4 of the bad file fail the check and are painted red; row 5 passes and is
            // painted lime.
            QCOMPARE(list->item(3)->background().color(), QColor(Qt::red));
            QCOMPARE(list->item(4)->background().color(), QColor(Qt::red));
            QCOMPARE(list->item(5)->background().color(), QColor(0, 255, 0));
            Screenshot(window, u"TfImport_souborTXT_chyby"_s);
            window.OpenChipFile(Fixture(u"chips_ok.txt"_s));
            window.ImportChipFile();
            window.reject();
        });
        window.Run();
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        // Only the good file wrote boarders, so there are two of them and a single list
        // notification.
        QCOMPARE(Text(u"SELECT GROUP_CONCAT(StravnikPrijmeni ORDER BY Stravnik_Id) FROM tstravnicistat"_s),
                 u"Novák,Dvořáková"_s);
        QCOMPARE(m_listChanged, 1);
    }

    // The predecessor's folder chosen, the joined rows shown, the boarders and the journal
    // imported with their questions and summaries; "Ne" leaves the table as it is.
    void tvkPage()
    {
        QTemporaryDir folder;
        QVERIFY(TTvkFolder::WriteSample(folder.path()));
        // Three courses, the third without a chosen symbol. A payment method of class 6 is added
        // because the journal's wage deductions need one.
        QVERIFY(ExecMulti(QStringList{
                    u"DELETE FROM tobjednavky"_s, u"DELETE FROM tchody"_s,
                    u"INSERT INTO tchody (Chod_Id, ChodTxt, ZkratkaChodu, CisloChodu, "
                    "SymbolTerminalu, VybranySymbol) VALUES (1, 'Oběd', 'OB', 1, 'O', 'a'), "
                    "(2, 'Večeře', 'VE', 1, 'V', 'b'), (3, 'Svačina', 'S', 1, 'H', NULL)"_s,
                    // The journal's deduction from wages needs a method of that class.
                    u"INSERT INTO tzpusobplatby (ZpusobPlatbyTxt, ZpusobPlabtyHotovost) VALUES "
                    "('Srážka ze mzdy', 6)"_s})
                >= 0);
        TDialogScript script;
        // The folder dialog is answered with the temporary folder holding the sample.
        script.ExpectFolder(u"Adresář programu TVK"_s, folder.path());
        script.Expect(u"Import strávníků dokončen...\n\nZapsaní strávníci: 3\nZapsané objednávky: 5"_s,
                      u"Ok"_s);
        script.Expect(u"Opravdu spustit import plateb ?"_s, u"Ano"_s);
        script.Expect(u"Import dokončen...\n\nZapsané platby: 1\nVynecháno: 1\nPlatba ze dne "
                      "6.3.2026 (50, osobní číslo 999): strávník v evidenci není."_s,
                      u"Ok"_s);
        script.Expect(u"Pokračovat s importem neobsazených čipů ?"_s, u"Ne"_s);
        script.Expect(u"Spustit přípravu převodu z TVK ?"_s, u"Ne"_s);
        // Backups taken before the window opens; the ones added later belong to this test.
        const QStringList before = Backups();
        TfImport window(Context());
        WhenReady(&window, [&window] { return window.isVisible(); }, [&] {
            window.Pages()->setCurrentIndex(6);
            QCOMPARE(window.Pages()->tabText(6), u"TVK"_s);
            TfImportTvk *page = window.TvkPage();
            // These dates are placeholders. Choosing the folder widens them to whole months:
            // 17.3.2026 becomes 1.3.2026 and 2.4.2026 becomes 30.4.2026.
            page->ImportFromField()->setDate(QDate(2026, 3, 17));
            page->ImportToField()->setDate(QDate(2026, 4, 2));
            page->ValidFromField()->setDate(QDate(2026, 3, 1));
            page->ReadSoc(); // no folder yet: nothing happens
            QCOMPARE(page->GridModel()->rowCount(), 0);
            page->ChooseFolder();
            QCOMPARE(page->ImportFromField()->date(), QDate(2026, 3, 1));
            QCOMPARE(page->ImportToField()->date(), QDate(2026, 4, 30));
            QVERIFY(page->Folder().endsWith(u'/'));
            // Boarders cannot be imported until the joined rows are read.
            QVERIFY(!page->BoardersButton()->isEnabled());
            page->ReadSoc();
            QCOMPARE(page->GridModel()->rowCount(), 4);
            QVERIFY(page->BoardersButton()->isEnabled());
            QVERIFY(!page->CancelButton()->isEnabled());
            QVERIFY(window.width() <= 1024 && window.height() <= 768);
            Screenshot(window, u"TfImport_TVK"_s);
            // Run in this order so each step's messages meet the script in sequence. Free chips
            // and the transfer preparation are both declined with "Ne".
            page->ImportBoarders();
            page->ImportPayments();
            page->ImportFreeChips();
            page->Prepare();
            window.reject();
        });
        window.Run();
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        QCOMPARE(Text(u"SELECT GROUP_CONCAT(StravnikPrijmeni ORDER BY Stravnik_Id) FROM tstravnicistat"_s),
                 u"Šťastný,Kuchyně,O\"Brien"_s);
        // Two payments: the carried balance brought by the boarders' import plus the one journal
        // payment written; the second journal payment was skipped.
        QCOMPARE(Text(u"SELECT COUNT(*) FROM tplatby"_s), u"2"_s);
        // The one chip comes from the boarders' import, since importing free chips was declined.
        QCOMPARE(Text(u"SELECT COUNT(*) FROM tcipy"_s), u"1"_s);
        // The boarders' and the payments' imports each announced a changed list.
        QCOMPARE(m_listChanged, 2);
        // Each import that wrote was backed up first: the boarders' before any boarder, the
        // payments' with the boarders and before any payment.
        const QStringList taken = Backups().mid(before.size());
        // One backup per import that wrote. The first was taken while tstravnicistat was still
        // empty, the second after the three boarders were written.
        QCOMPARE(taken.size(), 2);
        const TDatabaseBackup::TCheck boarders = TDatabaseBackup::Check(taken.at(0));
        const TDatabaseBackup::TCheck payments = TDatabaseBackup::Check(taken.at(1));
        QVERIFY2(boarders.ok && payments.ok, qPrintable(boarders.problem + payments.problem));
        QCOMPARE(boarders.header.rows.value(u"tstravnicistat"_s), 0);
        QCOMPARE(payments.header.rows.value(u"tstravnicistat"_s), 3);
        // The carried balance is the one payment the boarders brought.
        QCOMPARE(payments.header.rows.value(u"tplatby"_s), 1);
    }

    // The connection chosen from the computer's data sources, the kinds linked to courses and
    // a link removed by a double click; the warnings without a connection or a join field;
    // "Ne" leaves the templates, "Ano" replaces them.
    void visPage()
    {
        // Two courses, the boarder 7 with StravnikCis 101 and one existing template, which "Ne"
        // must keep and "Ano" must replace.
        QVERIFY(ExecMulti(QStringList{
                    u"DELETE FROM tsabl"_s, u"DELETE FROM tchody"_s, u"DELETE FROM tstravnici"_s,
                    u"INSERT INTO tchody (Chod_Id, ChodTxt, PoradiChodu) VALUES (1, 'Oběd', 1), "
                    "(2, 'Večeře', 2)"_s,
                    u"INSERT INTO tstravnici (Stravnik_Id, StravnikCis) VALUES (7, 101)"_s,
                    u"INSERT INTO tsabl (Stravnik_Id, CisloDne, Kusu, Chod_Id, Vydejna_Id) "
                    "VALUES (7, 6, 1, 2, 1)"_s})
                >= 0);
        // Stored links are cleared so links from an earlier run do not carry over.
        QVERIFY(TVisImport::SaveLinks({}));
        TDialogScript script;
        // The first two warnings come from ImportTemplates without a connection and then without a
        // join field; the same question is answered "Ne" and then "Ano".
        script.Expect(u"Vyberte připojení..."_s, u"Ok"_s);
        script.Expect(u"Vyberte spojovací pole..."_s, u"Ok"_s);
        script.Expect(u"Import šablon nahradí všechny šablony strávníků. Pokračovat ?"_s, u"Ne"_s);
        script.Expect(u"Import šablon nahradí všechny šablony strávníků. Pokračovat ?"_s, u"Ano"_s);
        script.Expect(u"Konec\n\nZapsáno řádků: 5\nDruh bez spojení s chodem: 1"_s, u"Ok"_s);
        const qsizetype before = Backups().size();
        TfImport window(Context());
        WhenReady(&window, [&window] { return window.isVisible(); }, [&] {
            window.Pages()->setCurrentIndex(7);
            QCOMPARE(window.Pages()->tabText(7), u"VIS"_s);
            TfImportVis *page = window.VisPage();
            // The data source written in initTestCase is offered among the computer's sources.
            QVERIFY(page->DataSourceField()->findText(u"velimo_vis_okno"_s) >= 0);
            page->ImportTemplates();
            page->Connect(u"velimo_vis_okno"_s);
            QCOMPARE(page->KindList()->count(), 2);
            QCOMPARE(page->CourseList()->count(), 2);
            page->KindList()->setCurrentRow(0);
            page->CourseList()->setCurrentRow(0);
            // Emitting itemClicked does what a click does and links the current kind to the
            // current course.
            emit page->CourseList()->itemClicked(page->CourseList()->item(0));
            page->KindList()->setCurrentRow(1);
            page->CourseList()->setCurrentRow(1);
            emit page->CourseList()->itemClicked(page->CourseList()->item(1));
            // Links are stored as course ids in kind order: OB to course 1, VE to course 2.
            QCOMPARE(TVisImport::LoadLinks(), (QStringList{u"1"_s, u"2"_s}));
            page->KindList()->setCurrentRow(0);
            QCOMPARE(page->CourseList()->currentRow(), 0); // the kind shows its course
            page->KindList()->setCurrentRow(1);
            // A double click removes the current kind's link, leaving only the first kind's course
            // id.
            emit page->CourseList()->itemDoubleClicked(page->CourseList()->item(1));
            QCOMPARE(TVisImport::LoadLinks(), QStringList{u"1"_s});
            page->ImportTemplates(); // no join field
            page->JoinList()->item(0)->setCheckState(Qt::Checked);
            page->ImportTemplates(); // "Ne"
            // Declining with "Ne" left the single old template in place.
            QCOMPARE(Text(u"SELECT COUNT(*) FROM tsabl"_s), u"1"_s);
            QVERIFY(window.width() <= 1024 && window.height() <= 768);
            Screenshot(window, u"TfImport_VIS"_s);
            // "Ano" writes five rows, all for course 1, and reports one kind without a course
            // because VE's link was removed.
            page->ImportTemplates(); // "Ano"
            page->RemoveAllLinks();
            // RemoveAllLinks leaves the stored list empty.
            QCOMPARE(TVisImport::LoadLinks(), QStringList());
            window.reject();
        });
        window.Run();
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        QCOMPARE(Text(u"SELECT GROUP_CONCAT(CisloDne, ':', Kusu, ':', Chod_Id ORDER BY CisloDne) FROM tsabl"_s),
                 u"1:1:1,2:1:1,3:0:1,4:0:1,5:1:1"_s);
        // Only the import that ran ("Ano") took a backup; the old template was in it.
        QCOMPARE(Backups().size(), before + 1);
        // The backup taken before "Ano" still holds the one old template row.
        QCOMPARE(TDatabaseBackup::Check(Backups().last()).header.rows.value(u"tsabl"_s), 1);
    }
};

// QTEST_MAIN builds a QApplication because QtWidgets is in use, and the moc include supplies the
// Q_OBJECT code for this class.
QTEST_MAIN(TstTfImport)
#include "tst_tfimport.moc"
