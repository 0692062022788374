#include "import/TChipBoarderFile.h"
#include "import/TDelimitedImport.h"
#include "import/TImportMapping.h"
#include "TestPaths.h"

#include <QFile>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QByteArray Fixture(const QString &name)
{
    QFile file(TestPath(FIXTURES "import/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The fixture's columns: Jméno, Příjmení, VS, Číslo čipu, Kód čipu, Kategorie, Skupina, Třída,
// Způsob platby, Zůstatek, Datum narození.
TDelimitedImport::TOptions FixtureOptions()
{
    TDelimitedImport::TOptions options;
    using F = TImportField;
    const QList<std::pair<F, int>> map{{F::Jmeno, 1},     {F::Prijmeni, 2}, {F::VarSymbol, 3},
                                       {F::CisloCipu, 4}, {F::KodCipu, 5},  {F::Kategorie, 6},
                                       {F::Skupina, 7},   {F::Trida, 8},    {F::ZpusobPlatby, 9},
                                       {F::Zustatek, 10}, {F::DatumNarozeni, 11}};
    for (const auto &[field, column] : map)
        options.columns[int(field)] = column;
    return options;
}

QString Rows(const TDelimitedImport::TResult &result)
{
    QStringList rows;
    for (const TImportRow &row : result.rows)
        rows.append(QString::number(row.line) + u':' + result.Cells(row).join(u'|'));
    return rows.join(u'\n');
}

QString Refusals(const QList<TImportRefusal> &refusals)
{
    QStringList texts;
    for (const TImportRefusal &refusal : refusals)
        texts.append(refusal.Message());
    return texts.join(u'\n');
}

} // namespace

// The parsers of the boarder import files and the code-list mappings: no database.
class TstImportParsers : public QObject
{
    Q_OBJECT

private slots:
    // The fixture in three encodings gives the same preview, in the grid's heading order.
    void encodings_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("CP1250") << u"boarders_cp1250.txt"_s;
        QTest::newRow("UTF-8") << u"boarders_utf8.txt"_s;
        QTest::newRow("UTF-16LE") << u"boarders_utf16.txt"_s;
    }
    void encodings()
    {
        QFETCH(QString, file);
        const TDelimitedImport::TResult result
            = TDelimitedImport::Parse(Fixture(file), FixtureOptions());
        QCOMPARE(result.headings,
                 (QStringList{u"Jméno"_s, u"Příjmení"_s, u"Datum narození"_s, u"VS"_s,
                              u"Zůstatek"_s, u"Číslo"_s, u"Kód"_s, u"Kategorie"_s, u"Skupina"_s,
                              u"Třída"_s, u"Zpus.pl."_s}));
        // Quotes stay text; the line of blanks and separators is skipped; a short line gives
        // empty cells.
        QCOMPARE(Rows(result),
                 u"1:Jan|Novák|3.4.2010|1001|150,5|12345678|1234|Dospělí|A|1.A|Hotově\n"
                 "2:Eva|Dvořáková||1002||77|0A0B0C0D|Děti|B|2.B|Převodem\n"
                 "3:\"Petr\"|O'Neil|2011-05-06|1003|0|||Dospělí|A|1.A|Hotově\n"
                 "5:Jana|Malá|||||||||"_s);
        QCOMPARE(result.codeTexts[int(TCodeList::Kategorie)],
                 (QStringList{u"Dospělí"_s, u"Děti"_s, QString()}));
        QCOMPARE(result.codeTexts[int(TCodeList::ZpusobPlatby)],
                 (QStringList{u"Hotově"_s, u"Převodem"_s, QString()}));
        QCOMPARE(result.rows.at(0).balance, std::optional<double>(150.5));
        QCOMPARE(result.rows.at(0).birthDate, QDate(2010, 4, 3));
        QCOMPARE(result.rows.at(1).balance, std::optional<double>());
        QCOMPARE(result.rows.at(1).birthDate, QDate(1900, 1, 1));
        QCOMPARE(result.rows.at(2).birthDate, QDate(2011, 5, 6));
        QVERIFY(result.refusals.isEmpty());
    }

    void chipValues_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("conversion");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("code"); // "!" + the sentence when refused
        using C = TDelimitedImport::TCodeConversion;
        QTest::newRow("1:1") << u"1234"_s << int(C::OneToOne) << 1 << u"1234"_s << u"1234"_s;
        QTest::newRow("Dec - Hex") << u"1234"_s << int(C::DecHex) << 1 << u"1234"_s << u"000004D2"_s;
        QTest::newRow("Duha - Alcor") << u"1234"_s << int(C::DuhaAlcor) << 1 << u"1234"_s
                                      << u"000084C2"_s;
        QTest::newRow("last eight") << u"AB-0012345678"_s << int(C::OneToOne) << 1
                                    << u"12345678"_s << u"12345678"_s;
        QTest::newRow("eight from the left") << u"0A0B0C0D0E"_s << int(C::OneToOne) << -1
                                             << u"00000"_s << u"0A0B0C0D"_s;
        QTest::newRow("largest 32 bits") << u"4294967295"_s << int(C::DecHex) << 1 << u"94967295"_s
                                         << u"FFFFFFFF"_s;
        QTest::newRow("33 bits") << u"4294967296"_s << int(C::DecHex) << 1 << u"94967296"_s
                                 << u"!\"4294967296\" je větší než největší kód čipu (4294967295)."_s;
        QTest::newRow("not decimal") << u"12A4"_s << int(C::DecHex) << 1 << u"124"_s
                                     << u"!\"12A4\" není desítkové číslo."_s;
        QTest::newRow("Duha not hexadecimal") << u"12G4"_s << int(C::DuhaAlcor) << 1 << u"124"_s
                                              << u"!\"12G4\" není šestnáctkové číslo."_s;
    }
    void chipValues()
    {
        QFETCH(QString, text);
        QFETCH(int, conversion);
        QFETCH(int, position);
        QFETCH(QString, number);
        QFETCH(QString, code);
        TDelimitedImport::TOptions options;
        options.conversion = TDelimitedImport::TCodeConversion(conversion);
        options.codePosition = position;
        options.numberPosition = position;
        QCOMPARE(TDelimitedImport::ChipNumber(text, options), number);
        QString error;
        const std::optional<QString> read = TDelimitedImport::ChipCode(text, options, &error);
        QCOMPARE(read ? *read : u'!' + error, code);
    }

    void amounts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("amount"); // -1: not an amount
        QTest::newRow("decimal comma") << u"150,5"_s << 150.5;
        QTest::newRow("decimal point") << u"150.50"_s << 150.5;
        QTest::newRow("thousands blank") << u"1 250,00"_s << 1250.0;
        QTest::newRow("negative") << u"-20"_s << -20.0;
        QTest::newRow("zero") << u"0"_s << 0.0;
        QTest::newRow("letters") << u"15O"_s << -1.0;
        QTest::newRow("two commas") << u"1,2,3"_s << -1.0;
    }
    void amounts()
    {
        QFETCH(QString, text);
        QFETCH(double, amount);
        QCOMPARE(TDelimitedImport::Amount(text).value_or(-1.0), amount);
    }

    // Each refusal names its line as the operator counts it and the field as the grid heads it.
    void refusals_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("conversion");
        QTest::addColumn<QString>("refusals");
        using C = TDelimitedImport::TCodeConversion;
        QTest::newRow("surname of 26 characters")
            << u"Jan;Novák\nJan;Abcdefghijklmnopqrstuvwxyz\n"_s << int(C::OneToOne)
            << u"Řádek 2, pole \"Příjmení\": text je delší než 25 znaků."_s;
        QTest::newRow("non-decimal code")
            << u"a;b;;;1\n\na;b;;;12A4\n"_s << int(C::DecHex)
            << u"Řádek 3, pole \"Kód\": \"12A4\" není desítkové číslo."_s;
        QTest::newRow("33-bit code")
            << u"a;b;;;4294967296\n"_s << int(C::DecHex)
            << u"Řádek 1, pole \"Kód\": \"4294967296\" je větší než největší kód čipu (4294967295)."_s;
        QTest::newRow("bad balance") << u"a;b;;;;;;;;150 Kč\n"_s << int(C::OneToOne)
                                     << u"Řádek 1, pole \"Zůstatek\": \"150 Kč\" není částka."_s;
        QTest::newRow("symbol of 11 characters") << u"a;b;12345678901\n"_s << int(C::OneToOne)
                                                 << u"Řádek 1, pole \"VS\": text je delší než 10 znaků."_s;
    }
    void refusals()
    {
        QFETCH(QString, text);
        QFETCH(int, conversion);
        QFETCH(QString, refusals);
        TDelimitedImport::TOptions options = FixtureOptions();
        options.conversion = TDelimitedImport::TCodeConversion(conversion);
        const TDelimitedImport::TResult result = TDelimitedImport::Parse(text.toUtf8(), options);
        QCOMPARE(Refusals(result.refusals), refusals);
    }

    // An empty separator is a space; a non-numeric map entry leaves the field out.
    void separatorAndMap()
    {
        TDelimitedImport::TOptions options;
        options.separator.clear();
        options.columns = TDelimitedImport::Columns({u"2"_s, u"1"_s, u"x"_s, u""_s, u"0"_s});
        QCOMPARE(options.columns[2], 0);
        const TDelimitedImport::TResult result
            = TDelimitedImport::Parse(QByteArray("Novak Jan 1001\n"), options);
        QCOMPARE(result.headings, (QStringList{u"Jméno"_s, u"Příjmení"_s}));
        QCOMPARE(Rows(result), u"1:Jan|Novak"_s);
        // An unreadable birth date is kept as 1900 and marked.
        options.columns[int(TImportField::DatumNarozeni)] = 3;
        const TDelimitedImport::TResult dated
            = TDelimitedImport::Parse(QByteArray("Novak Jan 31.2.2010\n"), options);
        QCOMPARE(dated.rows.at(0).birthDate, QDate(1900, 1, 1));
        QVERIFY(dated.rows.at(0).birthDateUnreadable);
    }

    void mapping()
    {
        TImportMapping mapping;
        const TCodeList category = TCodeList::Kategorie;
        mapping.Map(category).codeList = {{4, u"Děti"_s}, {7, u" dospělí "_s}};
        mapping.SetFileTexts(category, {u"Dospělí"_s, u"Studenti"_s, u"Děti"_s}, true);
        QCOMPARE(mapping.Map(category).mode, int(TImportMapping::ByChoice));
        // Stored by the file's texts, only those mapped.
        mapping.SetId(category, 2, 4);
        QCOMPARE(mapping.SavedIds(category), u"D%C4%9Bti=4"_s);
        QCOMPARE(mapping.Resolve(category, u"Děti"_s).id, 4);
        QCOMPARE(mapping.Resolve(category, u"Dospělí"_s).id, 0);
        QCOMPARE(mapping.Resolve(category, u"jiný"_s).id, 0);
        // By text, case and outer blanks ignored; the texts without an item are given back.
        QCOMPARE(mapping.MapByText(category), QStringList{u"Studenti"_s});
        const QString saved = mapping.SavedIds(category);
        QCOMPARE(saved, u"Dosp%C4%9Bl%C3%AD=7,D%C4%9Bti=4"_s);
        // Loaded for a file with the texts in another order (and one it does not know): each
        // text gets its own item, the unknown one none and is named.
        mapping.SetFileTexts(category, {u"děti"_s, u"Učitelé"_s, u"Dospělí, noví"_s, u"Dospělí"_s},
                             true);
        QCOMPARE(mapping.LoadIds(category, saved),
                 (QStringList{u"Učitelé"_s, u"Dospělí, noví"_s}));
        QCOMPARE(mapping.Resolve(category, u"děti"_s).id, 4);
        QCOMPARE(mapping.Resolve(category, u"Dospělí"_s).id, 7);
        QCOMPARE(mapping.Resolve(category, u"Učitelé"_s).id, 0);
        // A mapping an older version saved by position knows no text.
        QCOMPARE(mapping.LoadIds(category, u"7,,4"_s).size(), 4);
        QCOMPARE(mapping.Resolve(category, u"Dospělí"_s).id, 0);
        // Mode 1 takes the selected item for every row, 0 when none is selected.
        mapping.Map(category).mode = TImportMapping::UseSelected;
        QCOMPARE(mapping.Resolve(category, u"Děti"_s).id, 0);
        mapping.Map(category).selectedId = 7;
        QCOMPARE(mapping.Resolve(category, u"Děti"_s).id, 7);
        // A column not in the file takes mode 1.
        mapping.SetFileTexts(TCodeList::Skupina, {}, false);
        QCOMPARE(mapping.Map(TCodeList::Skupina).mode, int(TImportMapping::UseSelected));
        // Mode 2: the item of that text, else the text to add.
        const TCodeList method = TCodeList::ZpusobPlatby;
        mapping.Map(method).codeList = {{2, u"Hotově"_s}};
        mapping.SetFileTexts(method, {u"hotově"_s, u"Kartou"_s}, true);
        mapping.Map(method).mode = TImportMapping::AddToList;
        QCOMPARE(mapping.Resolve(method, u"hotově"_s), (TImportMapping::TResolved{2, {}}));
        QCOMPARE(mapping.Resolve(method, u" Kartou"_s), (TImportMapping::TResolved{0, u"Kartou"_s}));
        QCOMPARE(mapping.Resolve(method, u""_s), (TImportMapping::TResolved{}));
    }

    void chipFile_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QList<int>>("errorLines");
        QTest::addColumn<int>("boarders");
        QTest::addColumn<QString>("refusals");
        QTest::newRow("with trailer") << u"chips_ok.txt"_s << QList<int>{} << 2 << QString();
        QTest::newRow("ending with ADDS1") << u"chips_no_trailer.txt"_s << QList<int>{} << 2
                                           << QString();
        QTest::newRow("wrong byte count")
            << u"chips_bad_trailer.txt"_s << QList<int>{6} << 2
            << u"Řádek 7, pole \"Velikost souboru\": \"9145\" neodpovídá velikosti souboru (146 B)."_s;
        QTest::newRow("seven-character code and category 0")
            << u"chips_bad_lines.txt"_s << QList<int>{3, 4} << 1
            << u"Řádek 4, pole \"Kód čipu\": kód čipu má mít právě 8 znaků.\n"
               "Řádek 5, pole \"Kategorie\": \"0\" není číslo kategorie."_s;
    }
    void chipFile()
    {
        QFETCH(QString, file);
        QFETCH(QList<int>, errorLines);
        QFETCH(int, boarders);
        QFETCH(QString, refusals);
        const QByteArray bytes = Fixture(file);
        const QStringList lines = TChipBoarderFile::Lines(bytes);
        const TChipBoarderFile::TCheck check
            = TChipBoarderFile::Check(lines, int(lines.size()), bytes.size());
        QCOMPARE(check.errorLines, errorLines);
        QCOMPARE(check.boarders.size(), boarders);
        QCOMPARE(Refusals(check.refusals), refusals);
        if (boarders == 2) {
            QCOMPARE(check.boarders.at(1).surname, u"Dvořáková"_s);
            QCOMPARE(check.boarders.at(1).from, QDate(2026, 9, 1));
        }
    }

    // A line deleted in the list still leaves the trailer proving the file as loaded.
    void chipFileEdited()
    {
        const QByteArray bytes = Fixture(u"chips_ok.txt"_s);
        QStringList lines = TChipBoarderFile::Lines(bytes);
        const int loaded = int(lines.size());
        lines.removeAt(4);
        const TChipBoarderFile::TCheck check = TChipBoarderFile::Check(lines, loaded, bytes.size());
        QVERIFY(check.Passed());
        lines[3] = u"ADDS1,Jan,Novák,0A0B0C01,1,1,1.9.2026,"_s;
        QCOMPARE(TChipBoarderFile::Check(lines, loaded, bytes.size()).errorLines, QList<int>{3});
        QCOMPARE(TChipBoarderFile::Check(lines.mid(0, 2), 2, 0).errorLines, QList<int>{1});
        lines[0] = u"INF0X,a,b,c"_s;
        QCOMPARE(TChipBoarderFile::Check(lines, loaded, bytes.size()).errorLines, (QList<int>{0, 3}));
    }
};

QTEST_GUILESS_MAIN(TstImportParsers)
#include "tst_importparsers.moc"
