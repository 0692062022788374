#include "TDialogScript.h"
#include "TProgramDatabase.h"
#include "WhenReady.h"
#include "chips/TCipy.h"
#include "chips/TFormCipy.h"
#include "chips/TKlavCtecka.h"
#include "chips/TfCipyEdit.h"
#include "controls/TDBGridX.h"
#include "data/SqlRoutines.h"
#include "data/TADOQueryX.h"
#include "data/TDbConnection.h"
#include "data/TSQLFuncions.h"
#include "terminals/TAktualizaceStrav.h"
#include "users/RightsCatalogue.h"
#include "users/TRightsManager.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// Replaces the field's text as the operator would: select all, type.
void Retype(QLineEdit *field, const QString &text)
{
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, text);
}

// Feeds the keys of a control to the desk reader as the main window does, and counts the
// Enter keys that reach the control.
class TReaderFeed : public QObject
{
public:
    TReaderFeed(QWidget *control, TKlavCtecka &reader)
        : m_control(control)
        , m_reader(reader)
    {
        control->installEventFilter(this);
    }
    int Returns() const { return m_returns; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_control || event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if (m_reader.Key(key->key(), key->text(), key->nativeScanCode()))
            return true;
        if (key->key() == Qt::Key_Return)
            ++m_returns;
        return false;
    }

private:
    QWidget *m_control;
    TKlavCtecka &m_reader;
    int m_returns = 0;
};

} // namespace

// The free-chip window and the chip editor on a real database, and the editor opened from the
// boarder window.
class TstChipWindows : public QObject
{
    Q_OBJECT

private:
    static QString Text(const QString &sql) { return TSQLFuncions().FirstText(sql); }
    static QStringList Listed(TFormCipy &window)
    {
        return window.List()->Active() ? window.List()->ColumnValues(u"Cip_Id"_s)
                                       : QStringList{u"closed"_s};
    }
    QString Screenshot(QWidget &window, const QString &name)
    {
        window.show();
        QTest::qWait(50);
        const QString file = QCoreApplication::applicationDirPath() + u"/"_s + name;
        return window.grab().save(file) ? file : QString();
    }

    TCipyContext Context()
    {
        TCipyContext context;
        context.mainSetFile = m_db.MainSetFile();
        context.terminals = &m_terminals;
        return context;
    }

private slots:
    void initTestCase() { QVERIFY2(m_db.OpenWithTables(), qPrintable(m_db.ErrorText())); }

    void cleanupTestCase() { TDbConnection::SetProgram(nullptr); }

    // Chip 101 is handed out; 102 and 104 are in stock, 103 was taken back and stays blocked.
    void init()
    {
        m_rights.SetRights(QString(TRightsManager::RightCount, u'1'));
        QVERIFY(
            ExecMulti(QStringList{
                u"DELETE FROM tcipy"_s, u"DELETE FROM tstravnici"_s,
                u"DELETE FROM tstravnicistat"_s,
                u"INSERT INTO tstravnicistat (Stravnik_Id, StravnikPrijmeni, StravnikJmeno) VALUES "
                "(1, 'Novák', 'Jan'), (2, 'Malá', 'Eva')"_s,
                u"INSERT INTO tstravnici (Stravnici_Id, Stravnik_Id, PlatnostOd, Cip_Id) VALUES "
                "(11, 1, '2024-01-01', 101), (21, 2, '2024-01-01', 0)"_s,
                u"INSERT INTO tcipy (Cip_Id, CipKod, CipPoradCislo, CipStav) VALUES "
                "(101, 'B0000001', '0001', 0), (102, 'B0000002', '0002', 1), "
                "(103, 'B0000003', '0003', 2), (104, 'C0000004', '0104', 1)"_s})
            >= 0);
    }

    void freeChipList()
    {
        TCipy cipy(Context());
        TFormCipy window(cipy, [this](int right) { return m_rights.HasRight(right); });
        window.Open(21);
        QCOMPARE(window.windowTitle(), u"Seznam čipů"_s);
        QCOMPARE(window.List()->RecNo(), 1);
        QCOMPARE(Listed(window), QStringList({u"102"_s, u"103"_s, u"104"_s}));
        QStringList titles;
        for (const TDBGridColumn &column : window.Grid()->Columns())
            titles.append(column.title);
        QCOMPARE(titles, QStringList({u"ID"_s, u"Pořadové"_s, u"Kód čipu"_s, u"Stav"_s}));
        QCOMPARE(window.List()->ColumnValues(u"Stav"_s),
                 QStringList({u"Volný"_s, u"Zablokovaný"_s, u"Volný"_s}));
        QVERIFY(window.Button(u"Import čipů"_s)->isEnabled());
        QVERIFY(window.Button(u"Přiřadit čip"_s)->isDefault());
        window.List()->First();
        QVERIFY(!Screenshot(window, u"formcipy.png"_s).isEmpty());

        m_rights.SetRights(
            QString(TRightsManager::RightCount, u'1').replace(Right::ChipImport - 1, 1, u'0'));
        window.Open(21);
        QVERIFY(!window.Button(u"Import čipů"_s)->isEnabled());
    }

    // Typing in the list searches its selected column and shows the text; Esc first clears the
    // text, then closes; Enter clears it and assigns the chip found.
    void searchAndAssign()
    {
        TCipy cipy(Context());
        TFormCipy window(cipy, [this](int right) { return m_rights.HasRight(right); });
        window.Open(21);
        window.show();
        TDBGridX *grid = window.Grid();
        grid->setCurrentIndex(grid->model()->index(0, 1)); // "Pořadové"
        QTest::keyClicks(grid, u"010"_s);
        QCOMPARE(window.SearchLabel()->text(), u"010"_s);
        QCOMPARE(window.List()->AsInteger(u"Cip_Id"_s), 104);
        QTest::keyClick(grid, Qt::Key_Escape);
        QCOMPARE(window.SearchText(), QString());
        QVERIFY(window.isVisible());
        QTest::keyClicks(grid, u"0003"_s);
        QCOMPARE(window.List()->AsInteger(u"Cip_Id"_s), 103);
        TDialogScript script;
        script.Expect(u"Čip byl přidán."_s, u"Ok"_s);
        QTest::keyClick(grid, Qt::Key_Return);
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        QCOMPARE(window.SearchText(), QString());
        QVERIFY(window.Assigned());
        QCOMPARE(window.result(), int(QDialog::Accepted));
        QCOMPARE(Text(u"SELECT Cip_Id FROM tstravnici WHERE Stravnici_Id = 21"_s), u"103"_s);
        QCOMPARE(Text(u"SELECT CipStav FROM tcipy WHERE Cip_Id = 103"_s), u"0"_s);
    }

    // "Otevřená DB" keeps the list between uses, without the chip just handed out; otherwise
    // the list is closed when the window is.
    void keepListOpen_data()
    {
        QTest::addColumn<bool>("keep");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("kept") << true << QStringList({u"102"_s, u"104"_s});
        QTest::newRow("closed") << false << QStringList{u"closed"_s};
    }

    void keepListOpen()
    {
        QFETCH(bool, keep);
        QFETCH(QStringList, after);
        TCipy cipy(Context());
        TFormCipy window(cipy, [this](int right) { return m_rights.HasRight(right); });
        window.KeepOpenBox()->setChecked(keep);
        TDialogScript script;
        script.Expect(u"Čip byl přidán."_s, u"Ok"_s);
        WhenReady(
            this, [&window] { return window.isVisible(); },
            [&window] {
                window.List()->Locate(u"Cip_Id"_s, 103);
                window.Button(u"Přiřadit čip"_s)->click();
            });
        QVERIFY(window.ShowModal(21));
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        QCOMPARE(Listed(window), after);
        // "Zavrit" assigns nothing.
        WhenReady(
            this, [&window] { return window.isVisible(); },
            [&window] { window.Button(u"Zavrit"_s)->click(); });
        QVERIFY(!window.ShowModal(11));
    }

    // "Uvolnit": the chips are edited in place, their key never.
    void editInPlace()
    {
        TCipy cipy(Context());
        TFormCipy window(cipy, [this](int right) { return m_rights.HasRight(right); });
        window.Open(21);
        window.show();
        TDBGridX *grid = window.Grid();
        grid->setFocus();
        const QModelIndex key = grid->model()->index(2, 0);
        grid->setCurrentIndex(key);
        QTest::keyClick(grid, Qt::Key_F2);
        QVERIFY(!grid->indexWidget(key)); // read-only until "Uvolnit"
        window.EditBox()->setChecked(true);
        QTest::keyClick(grid, Qt::Key_F2);
        QVERIFY(!grid->indexWidget(key)); // the key column stays
        const QModelIndex code = grid->model()->index(2, 2);
        grid->setCurrentIndex(code);
        QTest::keyClick(grid, Qt::Key_F2);
        auto *editor = qobject_cast<QLineEdit *>(grid->indexWidget(code));
        QVERIFY(editor);
        editor->setText(u"C00000FF"_s);
        // Enter ends the editing and assigns nothing.
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE(Text(u"SELECT CipKod FROM tcipy WHERE Cip_Id = 104"_s), u"C00000FF"_s);
        QVERIFY(window.isVisible());
        QCOMPARE(Text(u"SELECT Cip_Id FROM tstravnici WHERE Stravnici_Id = 21"_s), u"0"_s);
    }

    void importFromTheList()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(u"cipy.txt"_s);
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("1,0201,D0000001\n2,0202,D0000002\n");
        out.close();
        TCipy cipy(Context());
        TFormCipy window(cipy, [this](int right) { return m_rights.HasRight(right); });
        window.Open(21);
        TDialogScript script;
        script.ExpectFile(u"Otevřít soubor čipů"_s, file);
        script.Expect(u"Soubor importu je v pořádku."_s, u"Ano"_s);
        script.Expect(u"Import čipů dokončen."_s, u"Ok"_s);
        window.ImportChips();
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        QCOMPARE(Listed(window).size(), 5); // the list was read again
    }

    // The editor shows the stored code in all three notations; the fields open only with
    // "Povolit změny"; each notation follows the one typed into.
    void editorNotations()
    {
        TfCipyEdit editor;
        QVERIFY(editor.Open(21, 102));
        QCOMPARE(editor.windowTitle(), u"Editace čipu"_s);
        QCOMPARE(editor.AlcorField()->text(), u"B0000002"_s);
        QCOMPARE(editor.DuhaField()->text(), u"D0000004"_s);
        QCOMPARE(editor.DecimalField()->text(), u"2952790018"_s);
        QCOMPARE(editor.NumberField()->text(), u"0002"_s);
        QCOMPARE(editor.StateBox()->currentText(), u"Volný"_s);
        for (QLineEdit *field :
             {editor.DuhaField(), editor.AlcorField(), editor.DecimalField(), editor.NumberField()})
            QVERIFY(!field->isEnabled());
        QVERIFY(editor.StateBox()->isEnabled());
        editor.show();
        QVERIFY(!Screenshot(editor, u"cipyedit.png"_s).isEmpty());
        editor.AllowChangesBox()->setChecked(true);
        QVERIFY(editor.AlcorField()->isEnabled());

        Retype(editor.AlcorField(), u"0000000a"_s);
        QCOMPARE(editor.AlcorField()->text(), u"0000000A"_s);
        QCOMPARE(editor.DuhaField()->text(), u"00000005"_s);
        QCOMPARE(editor.DecimalField()->text(), u"10"_s);

        Retype(editor.DuhaField(), u"00000001"_s);
        QCOMPARE(editor.AlcorField()->text(), u"00000008"_s);
        QCOMPARE(editor.DecimalField()->text(), u"8"_s);

        Retype(editor.DecimalField(), u"4294967295"_s);
        QCOMPARE(editor.AlcorField()->text(), u"FFFFFFFF"_s);
        QCOMPARE(editor.DuhaField()->text(), u"FFFFFFFF"_s);
        // One beyond 32 bits: the other two keep the value typed just before.
        Retype(editor.DecimalField(), u"4294967296"_s);
        QCOMPARE(editor.DecimalField()->text(), u"4294967296"_s);
        QCOMPARE(editor.AlcorField()->text(), u"19999999"_s); // 429496729
        QCOMPARE(editor.DuhaField()->text(), u"89999999"_s);
        // Letters beyond F are not taken.
        Retype(editor.AlcorField(), u"12G4"_s);
        QCOMPARE(editor.AlcorField()->text(), u"124"_s);
        QCOMPARE(editor.DuhaField()->text(), u"00000842"_s);

        Retype(editor.AlcorField(), u"B00000F2"_s);
        Retype(editor.NumberField(), u"0099"_s);
        editor.StateBox()->setCurrentIndex(TCipy::Poskozeny);
        TDialogScript script;
        QVERIFY(editor.Save());
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        QCOMPARE(editor.result(), int(QDialog::Accepted));
        QCOMPARE(
            Text(
                u"SELECT CONCAT_WS('|', CipKod, CipPoradCislo, CipStav) FROM tcipy WHERE Cip_Id = 102"_s),
            u"B00000F2|0099|5"_s);
    }

    // "Uložit" on empty fields creates nothing, and a notation that is not its length and digits
    // is refused: a short Duha code would otherwise be padded into another chip's code.
    void editorRefusesBadCodes_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty fields") << QString() << QString() << u"Zadejte kód čipu."_s;
        QTest::newRow("short Alcor") << u"alcor"_s << u"B00001"_s
                                     << u"Kód čipu musí mít 8 šestnáctkových číslic"_s;
        QTest::newRow("short Duha") << u"duha"_s << u"1234"_s
                                    << u"Kód čipu musí mít 8 šestnáctkových číslic"_s;
        QTest::newRow("decimal beyond 32 bits")
            << u"decimal"_s << u"4294967296"_s
            << u"Decimální kód čipu musí být číslo od 0 do 4294967295."_s;
    }

    void editorRefusesBadCodes()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        TfCipyEdit editor;
        QVERIFY(editor.Open(21, 0));
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        editor.AllowChangesBox()->setChecked(true);
        if (field == u"alcor"_s)
            Retype(editor.AlcorField(), typed);
        else if (field == u"duha"_s)
            Retype(editor.DuhaField(), typed);
        else if (field == u"decimal"_s)
            Retype(editor.DecimalField(), typed);
        TDialogScript script;
        script.Expect(message, u"Ok"_s);
        QVERIFY(!editor.Save());
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        QCOMPARE(Text(u"SELECT COUNT(*) FROM tcipy"_s), u"4"_s);
        QCOMPARE(Text(u"SELECT Cip_Id FROM tstravnici WHERE Stravnici_Id = 21"_s), u"0"_s);
    }

    // "Úprava čipu" needs the right to assign chips.
    void editorNeedsTheRight()
    {
        TCipyContext context = Context();
        context.hasRight = [this](int right) { return m_rights.HasRight(right); };
        TCipy cipy(context);
        TCipy::SetProgram(&cipy);
        m_rights.SetRights(
            QString(TRightsManager::RightCount, u'1').replace(Right::ChipAssign - 1, 1, u'0'));
        TfCipyEdit editor;
        TDialogScript script;
        script.Expect(u"Nemáte oprávnění k úpravě čipů."_s, u"Ok"_s);
        const int result = editor.ShowModal(21, 102);
        TCipy::SetProgram(nullptr);
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        QCOMPARE(result, int(QDialog::Rejected));
        QVERIFY(!editor.isVisible());
    }

    // The desk reader on a window as the main window feeds it: "úlehla" typed on a Czech
    // keyboard (whose "ú" is the bracket key) reaches the search field whole, and a chip typed
    // at reader speed right after it is still found without a character in the field.
    void readerGivesTypingBack()
    {
        QLineEdit search;
        TKlavCtecka reader;
        TReaderFeed feed(&search, reader);
        search.show();
        QVERIFY(QTest::qWaitForWindowExposed(&search));
        search.activateWindow();
        search.setFocus();
        QTRY_VERIFY(search.hasFocus());
        const auto press = [&search](int key, const QString &text, quint32 scanCode = 0) {
            QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, scanCode, 0, 0, text);
            QCoreApplication::sendEvent(&search, &event);
        };
        press(Qt::Key_Uacute, u"ú"_s, 34);
        for (const QChar c : u"lehla"_s)
            press(Qt::Key_A + (c.unicode() - u'a'), QString(c));
        QCOMPARE(search.text(), QString()); // held while it may still be a code
        QTRY_COMPARE_WITH_TIMEOUT(search.text(), u"úlehla"_s, 3000);

        press(Qt::Key_BracketLeft, u"["_s, 34);
        for (const QChar c : u"00B0000001"_s)
            press(c.isDigit() ? Qt::Key_0 + c.digitValue() : Qt::Key_B, QString(c));
        press(Qt::Key_Return, u"\r"_s);
        QVERIFY(reader.Complete());
        QCOMPARE(reader.Result(), 1);
        QCOMPARE(reader.CipId(), 101);
        QCOMPARE(search.text(), u"úlehla"_s);
        // A word ending in an Enter too early is given back; the Enter, which ended what looked
        // like a misread code, stays taken.
        press(Qt::Key_Uacute, u"ú"_s, 34);
        press(Qt::Key_L, u"l"_s);
        press(Qt::Key_Return, u"\r"_s);
        QCOMPARE(search.text(), u"úlehlaúl"_s);
        QCOMPARE(feed.Returns(), 0);
    }

private:
    TProgramDatabase m_db{u"chipwindows"_s};
    TAktualizaceStrav m_terminals;
    TRightsManager m_rights;
};

QTEST_MAIN(TstChipWindows)
#include "tst_chipwindows.moc"
