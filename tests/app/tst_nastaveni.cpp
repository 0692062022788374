/*
 * Tests TNastaveni, TOrderDeadline and the options components against a test database opened as
 * the program, with the program folder and the registry store moved into a temporary directory.
 * initTestCase makes the three tables the tests touch. init removes the local settings file and
 * the set ini file and empties tnastaveni, so each test starts from defaults and with no row.
 * Local options are checked through the getters and through the raw entries of the settings file,
 * shared ones through SQL on tnastaveni, and failures through TDialogScript, which expects the
 * message box and answers it.
 */
#include "TDialogScript.h"
#include "TTestDatabase.h"
#include "app/OptionComponents.h"
#include "base/SeatFiles.h"
#include "base/SetIni.h"
#include "base/TDataFile.h"
#include "app/TNastaveni.h"
#include "base/TProgram.h"
#include "data/SqlRoutines.h"
#include "data/TADOQueryX.h"
#include "orders/TOrderDeadline.h"
#include "data/TDbConnection.h"
#include "data/TNastaveniX.h"
#include "base/RegistryStore.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Counts a table's rows: the name fills the %0:s slot as a TSqlFragment, and the count is read
// from the column aliased n.
int RowCount(const QString &table)
{
    return int(OpenFmtInteger(u"SELECT COUNT(*) AS n FROM %0:s"_s, u"n"_s, {TSqlFragment{table}}));
}

} // namespace

class TstNastaveni : public QObject
{
    Q_OBJECT

private slots:
    // The folders are set before the database is opened as the program. The columns and defaults,
    // such as WebUzaverka's '14:00;1', are what the tests below read, and each CREATE must give 0
    // from ExecSQL.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        TProgram::SetFolder(m_dir.path());
        RegistryStore::SetFolder(m_dir.filePath(u"config"_s));
        QVERIFY2(m_db.OpenAsProgram(), qPrintable(m_db.ErrorText()));
        QCOMPARE(ExecSQL(u"CREATE TABLE tnastaveni (Nastaveni_id INT AUTO_INCREMENT PRIMARY KEY, "
                         "TiskFilter VARCHAR(250), UctenkaTxtPart1 VARCHAR(250), "
                         "UctenkaTxtPart2 VARCHAR(250), UctenkaTxtPart3 VARCHAR(250), "
                         "openzadaniporadcisla TINYINT UNSIGNED NOT NULL DEFAULT 0, "
                         "openplatbacip TINYINT UNSIGNED NOT NULL DEFAULT 0, "
                         "WebUzaverka VARCHAR(16) DEFAULT '14:00;1', "
                         "WebKladnyZustatek SMALLINT NOT NULL DEFAULT 0, "
                         "WebTolerovanyDluh DECIMAL(10,2) NOT NULL DEFAULT 0)"_s),
                 0);
        QCOMPARE(ExecSQL(u"CREATE TABLE tstravnici (Stravnici_Id INT AUTO_INCREMENT PRIMARY KEY, "
                         "StravnikVarSymbol VARCHAR(10))"_s),
                 0);
        QCOMPARE(ExecSQL(u"CREATE TABLE bufpokladny (id INT PRIMARY KEY, nazev VARCHAR(40))"_s), 0);
    }

    void cleanupTestCase()
    {
        // Clears the program connection and both folders set in initTestCase, so that nothing
        // after the tests keeps pointing at the temporary directory.
        TDbConnection::SetProgram(nullptr);
        TProgram::SetFolder({});
        RegistryStore::SetFolder({});
    }

    void init()
    {
        // Deleting the files and the rows puts both the local and the shared settings back to
        // their defaults for each test; the DELETE may find no rows.
        QFile::remove(LocalSetFileName());
        QFile::remove(SetIniFileName());
        QVERIFY(ExecSQL(u"DELETE FROM tnastaveni"_s) >= 0);
    }

    // With no settings file every getter gives its default, including non-zero ones such as ZnakVS
    // "0" and the panel sizes, and reading alone does not create the file.
    void localOptionsDefaultWithoutTheFile()
    {
        TNastaveni n;
        QCOMPARE(n.BezDotace(), false);
        QCOMPARE(n.ParagonTisk(), 0);
        QCOMPARE(n.TextIO(), QString());
        QCOMPARE(n.ZnakVS(), u"0"_s);
        QCOMPARE(n.FakturaZnak(), u"0"_s);
        QCOMPARE(n.UdajePanel7Width(), 350);
        QCOMPARE(n.UdajeGroup3Height(), 127);
        QCOMPARE(n.UdajeGroup6Height(), 170);
        QCOMPARE(n.FakturaCounter(), 0);
        QVERIFY(!QFileInfo::exists(LocalSetFileName()));
    }

    // Each setter writes the entry of the catalogue (section, key, kind) that the getter and
    // other seats read; the entry is checked through the settings file directly.
    void localOptionsLandInTheirEntries_data()
    {
        // Each row gives a section and key, a value of the setter's kind (true, 4711, or a text
        // with quotes, CR LF and Czech letters) and lambdas made by the macros, which paste Set
        // before the method name for the setter. The Faktury rows show that a key need not match
        // the method name: SetFakturaPredpona writes Predpona.
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<std::function<void(TNastaveni &, const QVariant &)>>("set");
        QTest::addColumn<std::function<QVariant(const TNastaveni &)>>("get");
        using Set = std::function<void(TNastaveni &, const QVariant &)>;
        using Get = std::function<QVariant(const TNastaveni &)>;
#define BOOL_ROW(section, key, method)                                                             \
    QTest::newRow(key) << QString::fromLatin1(section) << QString::fromLatin1(key)                 \
                       << QVariant(true)                                                           \
                       << Set([](TNastaveni &n, const QVariant &v) { n.Set##method(v.toBool()); }) \
                       << Get([](const TNastaveni &n) { return QVariant(n.method()); })
#define INT_ROW(section, key, method)                                                              \
    QTest::newRow(key) << QString::fromLatin1(section) << QString::fromLatin1(key)                 \
                       << QVariant(4711)                                                           \
                       << Set([](TNastaveni &n, const QVariant &v) { n.Set##method(v.toInt()); })  \
                       << Get([](const TNastaveni &n) { return QVariant(n.method()); })
#define TEXT_ROW(section, key, method)                                                             \
    QTest::newRow(key) << QString::fromLatin1(section) << QString::fromLatin1(key)                 \
                       << QVariant(u"Žluť \"x\"\r\nřádek"_s)                                       \
                       << Set([](TNastaveni &n, const QVariant &v) {                               \
                              n.Set##method(v.toString());                                         \
                          })                                                                       \
                       << Get([](const TNastaveni &n) { return QVariant(n.method()); })
        BOOL_ROW("Options", "KodovaniTextu", KodovaniTextu);
        BOOL_ROW("Options", "BezDotace", BezDotace);
        BOOL_ROW("Options", "CentralUcet", CentralUcet);
        BOOL_ROW("Options", "AutoUctenka", AutoUctenka);
        TEXT_ROW("Options", "TextIO", TextIO);
        BOOL_ROW("Options", "NeblokovatCip", NeblokovatCip);
        BOOL_ROW("Options", "NenabizetZpPl", NenabizetZpPl);
        BOOL_ROW("Options", "ParagonPodporaDiak", ParagonPodporaDiak);
        BOOL_ROW("Options", "ParagonTiskEnabled", ParagonTiskEnabled);
        INT_ROW("Options", "ParagonTisk", ParagonTisk);
        INT_ROW("Options", "PokladnaID", PokladnaID);
        INT_ROW("Options", "Komunikace", Komunikace);
        BOOL_ROW("Options", "PouzitGenVS", PouzitGenVS);
        TEXT_ROW("Options", "PredponaVS", PredponaVS);
        TEXT_ROW("Options", "PriponaVS", PriponaVS);
        INT_ROW("Options", "CounterVS", CounterVS);
        TEXT_ROW("Options", "ZnakVS", ZnakVS);
        INT_ROW("Options", "DelkaVS", DelkaVS);
        INT_ROW("Options", "UdajePanel7Width", UdajePanel7Width);
        INT_ROW("Options", "UdajeGroup3Height", UdajeGroup3Height);
        INT_ROW("Options", "UdajeGroup6Height", UdajeGroup6Height);
        TEXT_ROW("Terminal", "GrouterPath1", GrouterPath1);
        INT_ROW("Terminal", "TimeOut", TimeOut);
        INT_ROW("Terminal", "TimeOutData", TimeOutData);
        TEXT_ROW("Faktury", "Predpona", FakturaPredpona);
        TEXT_ROW("Faktury", "Pripona", FakturaPripona);
        INT_ROW("Faktury", "Counter", FakturaCounter);
        TEXT_ROW("Faktury", "Znak", FakturaZnak);
        INT_ROW("Faktury", "Delka", FakturaDelka);
#undef BOOL_ROW
#undef INT_ROW
#undef TEXT_ROW
    }

    void localOptionsLandInTheirEntries()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        QFETCH(std::function<void(TNastaveni &, const QVariant &)>, set);
        QFETCH(std::function<QVariant(const TNastaveni &)>, get);
        TNastaveni n;
        set(n, value);
        QCOMPARE(get(n), value);
        // Opened read only: the entry must already be on disk once the setter returns.
        TDataFile file(LocalSetFileName(), TDataFile::TAccess::ReadOnly);
        // Upper-cased names: the file compares them ignoring case.
        QByteArray data;
        QVERIFY(file.ReadData(section.toUpper(), key.toUpper(), data) >= 0);
        // The raw data shows how each kind is stored: a bool is the one byte 1, an integer four
        // bytes, and a text ends with a NUL.
        switch (value.typeId()) {
        case QMetaType::Bool:
            QCOMPARE(data, QByteArray(1, '\1'));
            break;
        case QMetaType::Int:
            QCOMPARE(file.ReadInteger(section, key, -1), value.toInt());
            QCOMPARE(data.size(), 4);
            break;
        default:
            QCOMPARE(file.ReadString(section, key), value.toString());
            QVERIFY(data.endsWith('\0'));
            break;
        }
        // The section holds only one key, so the setter wrote nothing else there (init removed the
        // file); names are compared in lower case because the file ignores case.
        const QStringList keys = file.ReadSection(section);
        QCOMPARE(keys.size(), 1);
        QCOMPARE(keys.first().toLower(), key.toLower());
    }

    void invoiceNumberDefaultsToOneUntilStored()
    {
        TNastaveni n;
        n.SetFakturaPredpona(u"F"_s);
        n.SetFakturaPripona(u"/24"_s);
        // With nothing stored, the next number is F1/24: counter 1, no padding, between prefix and
        // suffix.
        QCOMPARE(n.NextFakturaNumber(), u"F1/24"_s);
        TNumberPattern pattern = n.FakturaPattern();
        pattern.counter = 7;
        pattern.length = 5;
        // An empty fill field stores an empty value, which fills with "0".
        pattern.fill.clear();
        n.SetFakturaPattern(pattern);
        QCOMPARE(n.FakturaZnak(), QString());
        // Counter 7 padded to length 5 puts 00007 between F and /24.
        QCOMPARE(n.NextFakturaNumber(), u"F00007/24"_s);
    }

    void variableSymbolKeepsStoredFillWhenFieldIsEmpty()
    {
        TNastaveni n;
        TNumberPattern pattern;
        pattern.prefix = u"8"_s;
        pattern.counter = 41;
        pattern.fill = u"9"_s;
        pattern.length = 6;
        n.SetVarSymbolPattern(pattern);
        // Prefix 8, fill 9 and length 6 pad 41 to 999941, giving 8999941.
        QCOMPARE(n.NextVarSymbol(), u"8999941"_s);
        pattern.fill.clear();
        pattern.counter = 5;
        n.SetVarSymbolPattern(pattern);
        // Unlike the invoice fill, an empty variable-symbol fill field keeps the stored 9.
        QCOMPARE(n.ZnakVS(), u"9"_s);
        n.AdvanceCounterVS();
        QCOMPARE(n.CounterVS(), 6);
        // Counter 5 advanced to 6 pads to 999996 after the prefix 8.
        QCOMPARE(n.NextVarSymbol(), u"8999996"_s);
    }

    void variableSymbolExists()
    {
        QVERIFY(ExecSQL(u"INSERT INTO tstravnici (StravnikVarSymbol) VALUES ('12\"3'), ('456')"_s)
                > 0);
        TNastaveni n;
        // The symbol is matched whole: 456 and the quoted 12"3 are found, 45 is not, and a text
        // made of quotes and OR finds no row.
        QVERIFY(n.VarSymbolExists(u"456"_s));
        QVERIFY(n.VarSymbolExists(u"12\"3"_s));
        QVERIFY(!n.VarSymbolExists(u"45"_s));
        QVERIFY(!n.VarSymbolExists(u"\" OR \"\" = \""_s));
    }

    void sqlVariantFollowsBezDotace()
    {
        TNastaveni n;
        QCOMPARE(n.SqlVariantName(u"RozpisObj"_s), u"RozpisObj"_s);
        n.SetBezDotace(true);
        // With BezDotace set the variant name gets the _C1 ending; without it the name comes back
        // as given.
        QCOMPARE(n.SqlVariantName(u"RozpisObj"_s), u"RozpisObj_C1"_s);
    }

    void firstReadOfAChipFlagCreatesTheRow_data()
    {
        QTest::addColumn<bool>("platbaCip");
        QTest::newRow("openplatbacip") << true;
        QTest::newRow("openzadaniporadcisla") << false;
    }

    void firstReadOfAChipFlagCreatesTheRow()
    {
        // Runs once for each flag. tnastaveni is empty after init, so the first read inserts the
        // single row, and later writes update that row rather than add one.
        QFETCH(bool, platbaCip);
        TNastaveni n;
        const auto get = [&] { return platbaCip ? n.OpenPlatbaCip() : n.OpenZadaniPoradCisla(); };
        const auto set
            = [&](bool v) { platbaCip ? n.SetOpenPlatbaCip(v) : n.SetOpenZadaniPoradCisla(v); };
        QCOMPARE(get(), false);
        QCOMPARE(RowCount(u"tnastaveni"_s), 1);
        set(true);
        QCOMPARE(get(), true);
        // The other flag is a column of its own.
        QCOMPARE(platbaCip ? n.OpenZadaniPoradCisla() : n.OpenPlatbaCip(), false);
        set(false);
        QCOMPARE(get(), false);
        QCOMPARE(RowCount(u"tnastaveni"_s), 1);
    }

    void receiptTextIsCutIntoThreeColumns_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<QList<int>>("parts");
        // The text goes into three columns of 250 characters. 600 fills two and puts 100 in the
        // third, anything past 750 is dropped, and a short text leaves the later parts empty.
        QTest::newRow("600") << 600 << QList<int>{250, 250, 100};
        QTest::newRow("750") << 750 << QList<int>{250, 250, 250};
        QTest::newRow("800 cut at 750") << 800 << QList<int>{250, 250, 250};
        QTest::newRow("short") << 10 << QList<int>{10, 0, 0};
    }

    // A database whose shared settings have no row yet keeps the template all the same.
    void receiptTextOnAnEmptyTable()
    {
        // Already empty after init: the setter must keep the text although no row exists to
        // update, and a second call replaces it.
        QVERIFY(ExecSQL(u"DELETE FROM tnastaveni"_s) >= 0);
        TNastaveni n;
        n.SetUctenkaText(u"%SPR#$E#%CSTKA"_s);
        QCOMPARE(n.UctenkaText(), u"%SPR#$E#%CSTKA"_s);
        n.SetUctenkaText(u"jiný"_s);
        QCOMPARE(n.UctenkaText(), u"jiný"_s);
    }

    void receiptTextIsCutIntoThreeColumns()
    {
        QFETCH(int, length);
        QFETCH(QList<int>, parts);
        TNastaveni n;
        n.OpenPlatbaCip(); // the row the update needs
        QString text;
        // Cycles through ř, a double quote, a backslash and x, so lengths count characters rather
        // than bytes and quoting characters must pass through unchanged; CHAR_LENGTH reads each
        // stored part's length.
        for (int i = 0; i < length; ++i)
            text += QStringLiteral("ř\"\\x").at(i % 4);
        n.SetUctenkaText(text);
        // The getter joins the parts back into the first 750 characters.
        QCOMPARE(n.UctenkaText(), text.left(750));
        TADOQueryX q;
        QVERIFY(
            q.OpenText(u"SELECT CHAR_LENGTH(UctenkaTxtPart1) AS a, CHAR_LENGTH(UctenkaTxtPart2) "
                       "AS b, CHAR_LENGTH(UctenkaTxtPart3) AS c FROM tnastaveni"_s));
        QCOMPARE((QList<int>{q.AsInteger(u"a"_s), q.AsInteger(u"b"_s), q.AsInteger(u"c"_s)}),
                 parts);
    }

    void failingStatementGivesTheDefault()
    {
        // With the table renamed the statement fails. The script expects a message box naming
        // tnastaveni and answers Ok, the getter falls back to false, and the table is renamed back
        // for the tests after.
        QCOMPARE(ExecSQL(u"RENAME TABLE tnastaveni TO tnastaveni_pryc"_s), 0);
        TDialogScript script;
        script.Expect(u"tnastaveni"_s, u"Ok"_s);
        TNastaveni n;
        QCOMPARE(n.OpenPlatbaCip(), false);
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        QCOMPARE(ExecSQL(u"RENAME TABLE tnastaveni_pryc TO tnastaveni"_s), 0);
    }

    // A database not yet brought to this program's structure: the deadline reads as the
    // default, and saving it says why it cannot.
    void deadlineOnAnOlderStructure()
    {
        QCOMPARE(ExecSQL(u"ALTER TABLE tnastaveni DROP COLUMN WebUzaverka"_s), 0);
        // Without the WebUzaverka column, Read gives a default-constructed TOrderDeadline and
        // Write refuses with the message the script expects.
        QCOMPARE(TOrderDeadline::Read(), TOrderDeadline{});
        {
            TDialogScript script;
            script.Expect(u"Uzávěrku objednávek přes internet nelze uložit"_s, u"Ok"_s);
            QVERIFY(!TOrderDeadline::Write({QTime(8, 0), 2}));
            QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        }
        // With the column added back, the same write succeeds and reads back as 8:00 with 2.
        QCOMPARE(ExecSQL(u"ALTER TABLE tnastaveni ADD COLUMN WebUzaverka VARCHAR(16) "
                         "DEFAULT '14:00;1'"_s),
                 0);
        QVERIFY(TOrderDeadline::Write({QTime(8, 0), 2}));
        QCOMPARE(TOrderDeadline::Read(), (TOrderDeadline{QTime(8, 0), 2}));
    }

    void systemSettingsRoundTrip()
    {
        // Two tills, 3 and 5, which ReadSystemSettings returns as pokladny with 3 first.
        QVERIFY(ExecSQL(u"INSERT INTO bufpokladny (id, nazev) VALUES (3, 'Výdej'), (5, 'Bufet')"_s)
                > 0);
        TNastaveni n;
        n.OpenPlatbaCip();
        TSystemSettings s;
        s.connString = u"Provider=MSDASQL.1;Data Source=velimo"_s;
        s.klavCtecka = 1;
        s.kodovaniTextu = true;
        s.timeOut = 30;
        s.timeOutData = 300;
        s.grouterPath = u"/opt/grouter"_s;
        s.komunikace = 2;
        s.faktura = {u"F"_s, u"/24"_s, 7, u"0"_s, 5};
        s.varSymbol = {u"8"_s, QString(), 41, u"1"_s, 6};
        s.pouzitGenVS = true;
        s.neblokovatCip = true;
        s.pokladnaId = 5;
        s.nenabizetZpPl = true;
        s.bezDotace = true;
        s.paragonTisk = 2;
        s.paragonTiskEnabled = true;
        s.paragonPodporaDiak = true;
        s.centralUcet = true;
        s.textIO = u"Login %0:s heslo %1:s"_s;
        s.openPlatbaCip = true;
        s.openZadaniPoradCisla = true;
        s.uctenkaText = u"Účtenka \"#castka#\""_s;
        s.webDeadline = {QTime(9, 0), 2};
        s.webCredit = {true, 150.5};
        // SaveSystemSettings also writes the set ini file: ConnString under Con and KlavCtecka
        // under System are read back from it directly below.
        n.SaveSystemSettings(s);

        const TSystemSettings r = n.ReadSystemSettings();
        QCOMPARE(r.connString, s.connString);
        QCOMPARE(ReadSetIniString(u"Con"_s, u"ConnString"_s), s.connString);
        QCOMPARE(r.klavCtecka, 1);
        QCOMPARE(ReadSetIniInteger(u"System"_s, u"KlavCtecka"_s), 1);
        QCOMPARE(r.kodovaniTextu, true);
        QCOMPARE(r.timeOut, 30);
        QCOMPARE(r.timeOutData, 300);
        // Saved without a trailing separator, the Grouter folder reads back with one added.
        QCOMPARE(r.grouterPath, u"/opt/grouter/"_s);
        QCOMPARE(r.komunikace, 2);
        QCOMPARE(r.webDeadline, s.webDeadline);
        QCOMPARE(r.webCredit, s.webCredit);
        // For the invoice, F, counter 7 padded to 5 with 0, and /24 give F00007/24. For the
        // variable symbol, 8 and 41 padded to 6 with 1 give 8111141.
        QCOMPARE(r.faktura.Number(), u"F00007/24"_s);
        QCOMPARE(r.varSymbol.Number(), u"8111141"_s);
        QCOMPARE(r.pouzitGenVS, true);
        QCOMPARE(r.neblokovatCip, true);
        QCOMPARE(r.pokladnaId, 5);
        QCOMPARE(r.nenabizetZpPl, true);
        QCOMPARE(r.bezDotace, true);
        QCOMPARE(r.paragonTisk, 2);
        QCOMPARE(r.paragonTiskEnabled, true);
        QCOMPARE(r.paragonPodporaDiak, true);
        QCOMPARE(r.centralUcet, true);
        QCOMPARE(r.textIO, s.textIO);
        QCOMPARE(r.openPlatbaCip, true);
        QCOMPARE(r.openZadaniPoradCisla, true);
        QCOMPARE(r.uctenkaText, s.uctenkaText);
        QCOMPARE(r.pokladny.size(), 2);
        QCOMPARE(r.pokladny.at(0).id, 3);
        QCOMPARE(r.pokladny.at(0).nazev, u"Výdej"_s);

        // A folder entered with its trailing separator is kept; an empty one stays empty.
        s.grouterPath = u"/opt/grouter/"_s;
        n.SaveSystemSettings(s);
        QCOMPARE(n.GrouterPath1(), u"/opt/grouter/"_s);
        s.grouterPath.clear();
        n.SaveSystemSettings(s);
        QCOMPARE(n.GrouterPath1(), QString());
    }

    // The options components and the typed getters and setters name the same entries.
    void catalogueComponentsReadWhatTheSettersWrote()
    {
        TNastaveniX main;
        DeclareMainVarsOptions(main, m_db.Program());
        // Loaded before anything is written, ParagonTisk reads -1 and NaslCislo 0.
        QVERIFY(main.LoadConf());
        QCOMPARE(main.AsInteger(u"ParagonTisk"_s), -1);
        QCOMPARE(main.AsInteger(u"NaslCislo"_s), 0);

        TNastaveni n;
        n.SetBezDotace(true);
        n.SetKomunikace(2);
        n.SetGrouterPath1(u"/opt/grouter/"_s);
        n.SetParagonPodporaDiak(true);
        n.SetParagonTisk(3);
        n.SetKodovaniTextu(true);
        // ConnString and KlavCtecka go straight into the set ini file and the others through the
        // TNastaveni setters; the component's reload must see all of them.
        QVERIFY(WriteSetIniString(u"Con"_s, u"ConnString"_s, u"Data Source=velimo"_s));
        QVERIFY(WriteSetIniInteger(u"System"_s, u"KlavCtecka"_s, 1));
        QVERIFY(main.LoadConf());
        QCOMPARE(main.AsString(u"ConnString"_s), u"Data Source=velimo"_s);
        QCOMPARE(main.AsBoolean(u"BezDotace"_s), true);
        QCOMPARE(main.AsInteger(u"Komunikace"_s), 2);
        QCOMPARE(main.AsInteger(u"KlavCtecka"_s), 1);
        QCOMPARE(main.AsString(u"GrouterPath1"_s), u"/opt/grouter/"_s);
        QCOMPARE(main.AsBoolean(u"ParagonpodporaDiak"_s), true);
        QCOMPARE(main.AsInteger(u"ParagonTisk"_s), 3);

        // A new chip takes the next ordinal number: the whole component is saved, which adds
        // the NaslCislo column to tnastaveni.
        main.SetAsInteger(u"NaslCislo"_s, 43);
        QVERIFY(main.SaveConf());
        QCOMPARE(OpenFmtInteger(u"SELECT NaslCislo FROM tnastaveni"_s, u"NaslCislo"_s, {}), 43);
        // ParagonTisk is changed through TNastaveni and NaslCislo is cleared in the component
        // only. LoadConf then brings back 43 from the table and 4 from the local settings.
        n.SetParagonTisk(4);
        main.SetAsInteger(u"NaslCislo"_s, 0);
        QVERIFY(main.LoadConf());
        QCOMPARE(main.AsInteger(u"NaslCislo"_s), 43);
        QCOMPARE(main.AsInteger(u"ParagonTisk"_s), 4);

        TNastaveniX tables;
        // The tables component reads the same KodovaniTextu and ConnString entries.
        DeclareTablesOptions(tables);
        QVERIFY(tables.LoadConf());
        QCOMPARE(tables.AsBoolean(u"KodovaniTextu"_s), true);
        QCOMPARE(tables.AsString(u"ConnString"_s), u"Data Source=velimo"_s);
        // None of these reads and writes created the registry store's file.
        QVERIFY(!QFileInfo::exists(RegistryStore::FileName()));
    }

private:
    // Holds the program folder and the config folder for the whole run.
    QTemporaryDir m_dir;
    TTestDatabase m_db{u"nastaveni"_s};
};

QTEST_GUILESS_MAIN(TstNastaveni)
#include "tst_nastaveni.moc"
