/*
 * Reads a dBASE table in two steps: CheckHeader validates the raw header bytes against the file
 * size before shapelib opens the file, and Open then checks shapelib's field widths against the
 * same record length before reading any record. Each record not flagged deleted becomes a row of
 * QVariants typed by its field's native type. Every refusal clears fields and rows and sets
 * m_error, so a false return leaves no partial table.
 */
#include "TDbfTable.h"

#include "base/CodePage.h"
#include "base/TextRoutines.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <shapefil.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int HeaderPrefix = 32;  // the table's own part before the field descriptors
constexpr int DescriptorSize = 32;
constexpr int MaxFields = 255;
constexpr int LanguageDriverOffset = 29;
constexpr unsigned char LanguageCp852 = 0x64;
constexpr unsigned char LanguageCp1250 = 0xC8;

// Builds the value byte by byte, so the result does not depend on the host's byte order; the
// caller must keep offset + 4 within the array.
quint32 Le32(const QByteArray &bytes, int offset)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData()) + offset;
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

quint16 Le16(const QByteArray &bytes, int offset)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData()) + offset;
    return quint16(p[0] | p[1] << 8);
}

// Fixed-width text is padded on the right with blanks or NULs; leading blanks are kept.
QString RightTrimmed(const QString &text)
{
    qsizetype end = text.size();
    while (end > 0 && (text.at(end - 1).isSpace() || text.at(end - 1).isNull()))
        --end;
    return text.left(end);
}

// Lets unique_ptr close the shapelib handle on every return from Open, the refusals included.
struct TDbfCloser
{
    void operator()(DBFInfo *handle) const { DBFClose(handle); }
};

} // namespace

QString TDbfTable::CheckHeader(const QByteArray &header, qint64 fileSize)
{
    if (header.size() < HeaderPrefix)
        return u"soubor je kratší než hlavička tabulky"_s;
    const quint32 records = Le32(header, 4);
    const int headerLength = Le16(header, 8);
    const int recordLength = Le16(header, 10);
    // The header length must leave room for a terminator and lie within the bytes actually read,
    // so the descriptor scan below never indexes past the array.
    if (headerLength < HeaderPrefix + 1 || headerLength > header.size())
        return u"délka hlavičky %1 neodpovídá souboru"_s.arg(headerLength);

    // The descriptors run up to the terminator 0x0D, each 32 bytes; the header must hold them.
    int fields = 0;
    int widths = 1; // the deletion flag before every record
    // Byte 16 of each descriptor is the field's width, summed here. Example: fields 10 and 8 wide
    // give widths = 19, and a 97-byte header gives (97 − 32) / 32 = 2 fields, matching the count.
    for (int offset = HeaderPrefix;; offset += DescriptorSize) {
        if (offset >= headerLength)
            return u"popis polí nemá ukončení"_s;
        if (header.at(offset) == '\r')
            break;
        if (offset + DescriptorSize > headerLength)
            return u"popis polí přesahuje délku hlavičky"_s;
        if (++fields > MaxFields)
            return u"tabulka má víc než %1 polí"_s.arg(MaxFields);
        widths += static_cast<unsigned char>(header.at(offset + 16));
    }
    if (fields == 0)
        return u"tabulka nemá žádné pole"_s;
    // shapelib counts the fields by the header length: both counts must agree.
    if ((headerLength - HeaderPrefix) / DescriptorSize != fields)
        return u"délka hlavičky %1 nesouhlasí s popisem %2 polí"_s.arg(headerLength).arg(fields);
    if (recordLength == 0)
        return u"délka záznamu je nulová"_s;
    if (recordLength != widths)
        return u"délka záznamu %1 nesouhlasí s délkami polí (%2)"_s.arg(recordLength).arg(widths);
    // Widened to 64 bits because 4294967295 records times a record length up to 65535 does not fit
    // in 32 bits.
    if (qint64(headerLength) + qint64(records) * recordLength > fileSize)
        return u"%1 záznamů přesahuje konec souboru"_s.arg(records);
    return {};
}

bool TDbfTable::Open(const QString &fileName, TCodePage codePage)
{
    m_error.clear();
    m_fields.clear();
    m_rows.clear();
    auto refuse = [&](const QString &reason) {
        m_error = u"Soubor %1 není platná tabulka dBASE: %2."_s.arg(
            QDir::toNativeSeparators(fileName), reason);
        m_fields.clear();
        m_rows.clear();
        return false;
    };

    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return refuse(u"nelze jej otevřít (%1)"_s.arg(file.errorString()));
    const qint64 fileSize = file.size();
    // Reads at most 32 + 32 × 256 + 1 bytes, enough for 255 descriptors and the terminator; a
    // shorter file gives a shorter array, which CheckHeader measures.
    const QByteArray header = file.read(HeaderPrefix + DescriptorSize * (MaxFields + 1) + 1);
    file.close();
    if (const QString reason = CheckHeader(header, fileSize); !reason.isEmpty())
        return refuse(reason);

    const auto language = static_cast<unsigned char>(header.at(LanguageDriverOffset));
    // An explicit choice wins; with FromHeader only the byte 0xC8 selects CP1250, and every other
    // byte, an unknown one included, gives CP852.
    m_codePage = codePage != TCodePage::FromHeader ? codePage
                 : language == LanguageCp1250       ? TCodePage::Cp1250
                                                    : TCodePage::Cp852;
    auto decode = [this](const QByteArray &bytes) {
        return m_codePage == TCodePage::Cp1250 ? FromProgramCodePage(bytes) : OemToAnsi(bytes);
    };

    const std::unique_ptr<DBFInfo, TDbfCloser> dbf(DBFOpen(QFile::encodeName(fileName).constData(), "rb"));
    if (!dbf)
        return refuse(u"knihovna tabulek jej nepřečetla"_s);
    const int fieldCount = DBFGetFieldCount(dbf.get());
    QList<int> offsets;
    // Offsets start at 1 because byte 0 of a record is the deletion flag; each field starts where
    // the previous one ended.
    int offset = 1;
    for (int i = 0; i < fieldCount; ++i) {
        char name[XBASE_FLDNAME_LEN_READ + 1] = {};
        int width = 0;
        int decimals = 0;
        DBFGetFieldInfo(dbf.get(), i, name, &width, &decimals);
        const char type = DBFGetNativeFieldType(dbf.get(), i);
        m_fields.append({QString::fromLatin1(name).trimmed(), type, width, decimals});
        offsets.append(offset);
        offset += width;
    }

    // Compares shapelib's own widths with the header's record length, so the byte ranges cut from
    // each tuple below stay inside the record.
    if (offset != Le16(header, 10))
        return refuse(u"délka záznamu nesouhlasí s délkami polí"_s);

    const int recordCount = DBFGetRecordCount(dbf.get());
    for (int record = 0; record < recordCount; ++record) {
        // Deleted records are skipped, so a row's index in m_rows is not its record number once an
        // earlier record is deleted.
        if (DBFIsRecordDeleted(dbf.get(), record))
            continue;
        const char *tuple = DBFReadTuple(dbf.get(), record);
        if (!tuple)
            return refuse(u"záznam %1 nelze přečíst"_s.arg(record + 1));
        QVariantList row;
        row.reserve(fieldCount);
        for (int i = 0; i < fieldCount; ++i) {
            const TField &field = m_fields.at(i);
            const QByteArray raw(tuple + offsets.at(i), field.width);
            switch (field.type) {
            case 'N':
            case 'F': {
                bool ok = false;
                const double number = raw.trimmed().toDouble(&ok);
                row.append(ok ? QVariant(number) : QVariant());
                break;
            }
            case 'D': {
                const QDate date = QDate::fromString(QString::fromLatin1(raw.trimmed()),
                                                     u"yyyyMMdd"_s);
                row.append(date.isValid() ? QVariant(date) : QVariant());
                break;
            }
            case 'L': {
                // A blank logical becomes '?', which is in neither set and yields null, as does
                // any other character.
                const char value = raw.trimmed().isEmpty() ? '?' : raw.trimmed().at(0);
                if (QByteArrayView("TtYy").contains(value))
                    row.append(true);
                else if (QByteArrayView("FfNn").contains(value))
                    row.append(false);
                else
                    row.append(QVariant());
                break;
            }
            default:
                row.append(RightTrimmed(decode(raw)));
                break;
            }
        }
        m_rows.append(row);
    }
    return true;
}

int TDbfTable::FieldIndex(const QString &name) const
{
    for (int i = 0; i < m_fields.size(); ++i) {
        if (m_fields.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QVariant TDbfTable::Value(int row, const QString &field) const
{
    const int index = FieldIndex(field);
    // An unknown field and a row outside the table both give a null QVariant, so Text returns an
    // empty string for them.
    if (index < 0 || row < 0 || row >= m_rows.size())
        return {};
    return m_rows.at(row).at(index);
}

QString TDbfTable::FindFile(const QString &folder, const QString &name)
{
    const QDir dir(folder);
    // Only plain files are listed; the first entry matching ignoring case wins, so "TABLE.DBF" is
    // found when "table.dbf" is asked for.
    for (const QString &entry : dir.entryList(QDir::Files)) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    }
    return {};
}
