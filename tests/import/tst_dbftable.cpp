/*
 * Tests TDbfTable against dBASE files written with shapelib. WriteBoarders builds a five-field
 * table of three records, with the second marked deleted, in a chosen code page and language
 * driver. Each test reads it back through TDbfTable, sometimes after Patch has overwritten header
 * bytes or QFile::resize has cut the file. ReadsTypedRows checks the code page used and how each
 * field type comes back; RefusesDamagedHeader checks the exact error and that nothing stays
 * loaded; FindsNamesIgnoringCase checks file lookup in any letter case.
 */
#include "import/TDbfTable.h"

#include "base/CodePage.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <shapefil.h>

using namespace Qt::StringLiterals;

namespace {

// Written as the first record's surname and expected back unchanged, so its accented letters show
// whether decoding used the right code page.
const QString Name = u"Šťastný Žofie"_s;

// Cp1250 text goes through ToProgramCodePage; any other code page is encoded as IBM852, the form
// these tests use for Cp852.
QByteArray Encode(const QString &text, TDbfTable::TCodePage codePage)
{
    if (codePage == TDbfTable::TCodePage::Cp1250)
        return ToProgramCodePage(text);
    QStringEncoder encoder("IBM852");
    return encoder.encode(text);
}

// A predecessor boarder table as its program wrote it: a text, a number, a date and a logical,
// three records of which the second is deleted. languageDriver 0 names no code page.
QString WriteBoarders(const QString &fileName, int languageDriver,
                      TDbfTable::TCodePage textCodePage)
{
    // shapelib's DBFCreateEx takes the code page as a string, and the "LDID/n" form stores n in
    // the header's language driver byte, e.g. "LDID/100".
    const QByteArray ldid = "LDID/" + QByteArray::number(languageDriver);
    DBFHandle dbf = DBFCreateEx(QFile::encodeName(fileName).constData(), ldid.constData());
    if (!dbf)
        return fileName;
    // With the deletion flag the field widths make a 58-byte record: 1 + 8 + 30 + 8 + 1 + 10, the
    // sum RefusesDamagedHeader quotes.
    DBFAddField(dbf, "OSCIS", FTInteger, 8, 0);
    DBFAddField(dbf, "PRIJM", FTString, 30, 0);
    DBFAddNativeFieldType(dbf, "DATNAR", 'D', 8, 0);
    DBFAddNativeFieldType(dbf, "HROMAD", 'L', 1, 0);
    DBFAddField(dbf, "PREV", FTDouble, 10, 2);
    const QByteArray name = Encode(Name, textCodePage);
    struct TRecord
    {
        int oscis;
        QByteArray name;
        const char *date;
        char bulk;
        double prev;
    };
    // The third record has an empty date, which ReadsTypedRows expects to read as a null value.
    const QList<TRecord> records{{1001, name, "20010317", 'T', 12.5},
                                 {1002, Encode(u"Smazaný"_s, textCodePage), "20020101", 'F', 0},
                                 {1003, Encode(u"Novák"_s, textCodePage), "", 'F', -3.25}};
    for (int i = 0; i < records.size(); ++i) {
        const TRecord &r = records.at(i);
        DBFWriteIntegerAttribute(dbf, i, 0, r.oscis);
        DBFWriteStringAttribute(dbf, i, 1, r.name.constData());
        QByteArray date(r.date);
        // The eight date characters are stored as given, with no conversion by the library.
        DBFWriteAttributeDirectly(dbf, i, 2, date.data());
        DBFWriteLogicalAttribute(dbf, i, 3, r.bulk);
        DBFWriteDoubleAttribute(dbf, i, 4, r.prev);
    }
    // Record index 1, the one numbered 1002, is flagged deleted, so a reader should see only 1001
    // and 1003.
    DBFMarkRecordDeleted(dbf, 1, 1);
    DBFClose(dbf);
    return fileName;
}

// Overwrites bytes in place and leaves the file length unchanged. A failed check is recorded and
// returns from this helper only; the calling test goes on.
void Patch(const QString &fileName, qint64 offset, const QByteArray &bytes)
{
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.seek(offset));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Two bytes, low first, the order of the dBASE header's 16-bit lengths: Le16(225) gives 0xE1 0x00
// and Le16(60000) gives 0x60 0xEA.
QByteArray Le16(int value)
{
    return QByteArray(1, char(value & 0xFF)) + char((value >> 8) & 0xFF);
}

} // namespace

class tst_DbfTable : public QObject
{
    Q_OBJECT

private slots:
    void ReadsTypedRows_data();
    void ReadsTypedRows();
    void RefusesDamagedHeader_data();
    void RefusesDamagedHeader();
    void FindsNamesIgnoringCase();
};

// Each row gives the language driver written, the code page of the text, the one passed to Open
// and the one UsedCodePage must report. Driver 100 is expected to mean Cp852 and 200 Cp1250, no
// driver falls back to Cp852, and an explicit page wins over the header.
void tst_DbfTable::ReadsTypedRows_data()
{
    QTest::addColumn<int>("languageDriver");
    QTest::addColumn<TDbfTable::TCodePage>("written");
    QTest::addColumn<TDbfTable::TCodePage>("asked");
    QTest::addColumn<TDbfTable::TCodePage>("used");
    using C = TDbfTable::TCodePage;
    QTest::newRow("CP852 named") << 100 << C::Cp852 << C::FromHeader << C::Cp852;
    QTest::newRow("CP1250 named") << 200 << C::Cp1250 << C::FromHeader << C::Cp1250;
    QTest::newRow("none named: CP852") << 0 << C::Cp852 << C::FromHeader << C::Cp852;
    QTest::newRow("override to CP1250") << 0 << C::Cp1250 << C::Cp1250 << C::Cp1250;
    QTest::newRow("override to CP852") << 200 << C::Cp852 << C::Cp852 << C::Cp852;
}

void tst_DbfTable::ReadsTypedRows()
{
    QFETCH(int, languageDriver);
    QFETCH(TDbfTable::TCodePage, written);
    QFETCH(TDbfTable::TCodePage, asked);
    QFETCH(TDbfTable::TCodePage, used);
    QTemporaryDir dir;
    const QString fileName = WriteBoarders(dir.filePath(u"SezStrav.dbf"_s), languageDriver, written);
    // Byte 29 of a dBASE header is the language driver; zeroing it makes sure the header names no
    // code page.
    if (languageDriver == 0)
        Patch(fileName, 29, QByteArray(1, '\0'));

    TDbfTable table;
    QVERIFY2(table.Open(fileName, asked), qPrintable(table.Error()));
    QCOMPARE(table.UsedCodePage(), used);
    QCOMPARE(table.Fields().size(), 5);
    QCOMPARE(table.FieldIndex(u"Prijm"_s), 1);
    QCOMPARE(table.Rows().size(), 2); // the deleted record is left out

    // Row 0 is record 1001. Numbers come back as doubles, so the integer field equals 1001.0, and
    // field names match in any letter case.
    QCOMPARE(table.Value(0, u"oscis"_s), QVariant(1001.0));
    QCOMPARE(table.Text(0, u"Prijm"_s), Name); // decoded and trimmed on the right
    QCOMPARE(table.Value(0, u"DatNar"_s), QVariant(QDate(2001, 3, 17)));
    QCOMPARE(table.Value(0, u"Hromad"_s), QVariant(true));
    QCOMPARE(table.Value(0, u"Prev"_s).toDouble(), 12.5);

    // Row 1 is record 1003, because the deleted 1002 takes no row.
    QCOMPARE(table.Value(1, u"Oscis"_s).toInt(), 1003);
    QCOMPARE(table.Text(1, u"PRIJM"_s), u"Novák"_s);
    QVERIFY(table.Value(1, u"DatNar"_s).isNull()); // an empty date
    QCOMPARE(table.Value(1, u"Hromad"_s), QVariant(false));
    QCOMPARE(table.Value(1, u"Prev"_s).toDouble(), -3.25);
    // An unknown field name gives a null value rather than a failure.
    QVERIFY(table.Value(0, u"Neni"_s).isNull());
}

// Each row damages a valid file by writing bytes at an offset, cutting it to cutTo, or both, and
// gives the reason the error must end with. The header is 32 bytes plus 32 per field plus a
// terminator: 32 + 5 × 32 + 1 = 193, so 225 is one descriptor too long and offset 192 is the
// terminator.
void tst_DbfTable::RefusesDamagedHeader_data()
{
    QTest::addColumn<qint64>("offset");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("cutTo"); // -1: the length stays
    QTest::addColumn<QString>("reason");
    // Offset 4 holds the 32-bit record count; these bytes raise it past what the file holds.
    QTest::newRow("records past the end") << qint64(4) << QByteArray("\x10\x27\0\0", 4)
                                          << qint64(-1) << u"10000 záznamů přesahuje konec souboru"_s;
    // 200 bytes keep the 193-byte header but not the 3 × 58 = 174 bytes of records.
    QTest::newRow("truncated file") << qint64(0) << QByteArray() << qint64(200)
                                    << u"3 záznamů přesahuje konec souboru"_s;
    // Offset 10 holds the 16-bit record length; 0 and 50 both disagree with the 58 the fields add
    // up to.
    QTest::newRow("zero record length") << qint64(10) << Le16(0) << qint64(-1)
                                        << u"délka záznamu je nulová"_s;
    QTest::newRow("record length disagrees") << qint64(10) << Le16(50) << qint64(-1)
                                             << u"délka záznamu 50 nesouhlasí s délkami polí (58)"_s;
    // Offset 8 holds the 16-bit header length.
    QTest::newRow("header longer than its fields") << qint64(8) << Le16(225) << qint64(-1)
                                                   << u"délka hlavičky 225 nesouhlasí s popisem 5 polí"_s;
    QTest::newRow("header past the end") << qint64(8) << Le16(60000) << qint64(-1)
                                         << u"délka hlavičky 60000 neodpovídá souboru"_s;
    // Overwriting the terminator makes the field descriptors run on past the header length.
    QTest::newRow("no terminator") << qint64(192) << QByteArray("X") << qint64(-1)
                                   << u"popis polí přesahuje délku hlavičky"_s;
    // 20 bytes are fewer than the 32-byte fixed header.
    QTest::newRow("shorter than a header") << qint64(0) << QByteArray() << qint64(20)
                                           << u"soubor je kratší než hlavička tabulky"_s;
}

void tst_DbfTable::RefusesDamagedHeader()
{
    QFETCH(qint64, offset);
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, cutTo);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString fileName = WriteBoarders(dir.filePath(u"IdNum.dbf"_s), 100,
                                           TDbfTable::TCodePage::Cp852);
    if (!bytes.isEmpty())
        Patch(fileName, offset, bytes);
    if (cutTo >= 0)
        QVERIFY(QFile::resize(fileName, cutTo));

    TDbfTable table;
    // A failed Open must leave no rows or fields behind, and its error names the file and then the
    // reason.
    QVERIFY(!table.Open(fileName));
    QCOMPARE(table.Error(), u"Soubor %1 není platná tabulka dBASE: %2."_s.arg(fileName, reason));
    QVERIFY(table.Rows().isEmpty());
    QVERIFY(table.Fields().isEmpty());
}

// FindFile returns the path as the file is really spelled, whatever the case of the asked name,
// and an empty string when no file matches or the folder is missing.
void tst_DbfTable::FindsNamesIgnoringCase()
{
    QTemporaryDir dir;
    WriteBoarders(dir.filePath(u"IdNum.dbf"_s), 100, TDbfTable::TCodePage::Cp852);
    for (const QString &name : {u"IdNum.dbf"_s, u"IDnum.dbf"_s, u"Idnum.dbf"_s, u"IDNUM.DBF"_s})
        QCOMPARE(TDbfTable::FindFile(dir.path(), name), dir.filePath(u"IdNum.dbf"_s));
    QCOMPARE(TDbfTable::FindFile(dir.path(), u"Prihl.dbf"_s), QString());
    QCOMPARE(TDbfTable::FindFile(dir.filePath(u"chybi"_s), u"IdNum.dbf"_s), QString());
}

QTEST_GUILESS_MAIN(tst_DbfTable)
#include "tst_dbftable.moc"
