/*
 * Writes dBASE tables for the import tests through shapelib. WriteTable creates the file with a
 * language-driver mark, adds the fields in order, then encodes each cell to IBM852, cuts it to its
 * field's width and writes the raw bytes. WriteSample calls WriteTable once for each of the five
 * tables of the shared sample folder and stops at the first table that fails.
 */
#include "TTvkFolder.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>

#include <shapefil.h>

using namespace Qt::StringLiterals;

bool TTvkFolder::WriteTable(const QString &fileName, const QList<TField> &fields,
                            const QList<QStringList> &rows)
{
    // The second argument sets the language-driver mark named in the header; a null handle means
    // the file could not be created.
    DBFHandle dbf = DBFCreateEx(QFile::encodeName(fileName).constData(), "LDID/100");
    if (!dbf)
        return false;
    // Every field gets 0 decimals, and the one-letter type is passed through as given ('N', 'C',
    // 'D' or 'L').
    for (const TField &field : fields)
        DBFAddNativeFieldType(dbf, field.name, field.type, field.width, 0);
    // One encoder serves every cell of the table.
    QStringEncoder encoder("IBM852");
    bool ok = true;
    for (int i = 0; i < rows.size(); ++i) {
        for (int f = 0; f < fields.size(); ++f) {
            // QStringList::value gives an empty string past a row's end, so a short row writes
            // empty values into its remaining fields.
            QByteArray bytes = encoder.encode(rows.at(i).value(f));
            // Cut after encoding, so the limit applies to bytes, matching the field width given to
            // DBFAddNativeFieldType.
            bytes.truncate(fields.at(f).width);
            // The write comes before && so every cell is still written after a failure, while ok
            // remembers that failure.
            ok = DBFWriteAttributeDirectly(dbf, i, f, bytes.data()) && ok;
        }
    }
    // The table is closed even when a cell failed to write.
    DBFClose(dbf);
    return ok;
}

bool TTvkFolder::WriteSample(const QString &folder)
{
    // Each table is written under its own file name inside this folder.
    const QDir dir(folder);
    // March 2026: day 1 "1", day 2 "*", day 3 "a", the rest nothing.
    const QString march = u"1*a"_s + QString(28, u'.');
    // The && chain stops at the first table that fails and leaves the rest unwritten. The march
    // text has 3 + 28 = 31 characters, one per day, which is exactly PRIHL's width. Payment
    // journal row 999 names no boarder in SezStrav, and boarder 101's CIP 0A000101 is also listed
    // in IDnum.
    return WriteTable(dir.filePath(u"SezStrav.dbf"_s),
                      {{"OSCIS", 'N', 6}, {"PRIJM", 'C', 20}, {"JMENO", 'C', 15},
                       {"KATEG", 'C', 15}, {"SKUP", 'C', 10}, {"UCET", 'C', 20}, {"PSC", 'C', 6},
                       {"ULICE", 'C', 30}, {"OBEC", 'C', 30}, {"CIP", 'C', 10}, {"PCIP", 'C', 8},
                       {"TYPPL", 'C', 15}, {"SSYMB", 'C', 10}, {"RCIS", 'C', 10}, {"KODB", 'C', 4},
                       {"DATNAR", 'D', 8}, {"TELEFON", 'C', 15}, {"HROMAD", 'L', 1}},
                      {{u"101"_s, u"Šťastný"_s, u"Žofie"_s, u"Dospělí"_s, u"1.A"_s, u"123456"_s,
                        u"11000"_s, u"Dlouhá 1"_s, u"Praha"_s, u"0A000101"_s, u"101"_s,
                        u"Hotovost"_s, u"77"_s, u"9101"_s, u"0100"_s, u"19800101"_s, u"777"_s,
                        u"F"_s},
                       {u"102"_s, u"Kuchyně"_s, u"Závod"_s, u"Firmy"_s, u"2.B"_s, {}, {}, {}, {},
                        {}, {}, u"Převodem"_s, {}, u"9102"_s, {}, {}, {}, u"T"_s},
                       {u"103"_s, u"O\"Brien"_s, u"Jan"_s, u"Dospělí"_s, u"1.A"_s, {}, {}, {},
                        {}, {}, {}, u"Hotovost"_s, {}, u"9103"_s, {}, {}, {}, u"F"_s}})
           && WriteTable(dir.filePath(u"Prihl.dbf"_s),
                         {{"OSCIS", 'N', 6}, {"OBDOBI", 'C', 4}, {"CHOD", 'C', 4},
                          {"PRIHL", 'C', 31}, {"PRIHLH", 'C', 31}},
                         {{u"101"_s, u"0226"_s, u"O"_s, QString(28, u'1'), {}},
                          {u"101"_s, u"0326"_s, u"O"_s, march, {}},
                          {u"101"_s, u"0326"_s, u"V"_s, u"1"_s, {}},
                          {u"102"_s, u"0326"_s, u"S"_s, u"2"_s, u"("_s}})
           && WriteTable(dir.filePath(u"UStrav.dbf"_s),
                         {{"OSCIS", 'N', 6}, {"OBDOBI", 'C', 4}, {"PREV", 'C', 10},
                          {"PLATBAS", 'C', 10}},
                         {{u"101"_s, u"0226"_s, u"99"_s, {}},
                          {u"101"_s, u"0326"_s, u"12,50"_s, {}},
                          {u"102"_s, u"0326"_s, u"0"_s, {}}})
           && WriteTable(dir.filePath(u"IDnum.dbf"_s),
                         {{"IDNUM", 'C', 10}, {"NUM", 'C', 8}, {"S", 'C', 1}},
                         {{u"0A000101"_s, u"101"_s, u"b"_s},
                          {u"0A000200"_s, u"200"_s, u"V"_s},
                          {u"0A000201"_s, u"201"_s, u"X"_s}})
           && WriteTable(dir.filePath(u"Pdenik.dbf"_s),
                         {{"OSCIS", 'N', 6}, {"DATUM", 'D', 8}, {"TYP", 'C', 2}, {"ZPUS", 'C', 2},
                          {"CASTKA", 'C', 10}},
                         {{u"101"_s, u"20260201"_s, u"S"_s, u"H"_s, u"500"_s},
                          {u"101"_s, u"20260305"_s, u"S"_s, u"DS"_s, u"100,50"_s},
                          {u"999"_s, u"20260306"_s, u"S"_s, u"H"_s, u"50"_s},
                          {u"101"_s, u"20260307"_s, u"C"_s, u"H"_s, u"0"_s}});
}
