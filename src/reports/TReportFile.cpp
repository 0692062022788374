#include "reports/TReportFile.h"

#include <QDataStream>
#include <QFile>
#include <QSaveFile>

using namespace Qt::StringLiterals;

static constexpr quint32 Magic = 0x56534553; // "VSES"
static constexpr quint32 Version = 3;

// A list as Qt streams it (a 32-bit count, then the items), read without Qt's reserve of the
// count: a crafted count must not allocate before its items are there. Every item takes bytes of
// the file, so a count beyond them ends in a read past the end.
template <typename T>
static void ReadList(QDataStream &in, QVector<T> &list)
{
    list.clear();
    quint32 count = 0;
    in >> count;
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        T item;
        in >> item;
        if (in.status() == QDataStream::Ok)
            list.append(std::move(item));
    }
}

// The streaming of the model's parts; found by the container streaming through the global
// namespace.
static QDataStream &operator<<(QDataStream &out, const TPageItem &item)
{
    return out << qint32(item.kind) << qint32(item.x) << qint32(item.y) << qint32(item.w)
               << qint32(item.h) << qint32(item.role) << qint32(item.align) << item.text
               << item.clip;
}

static QDataStream &operator>>(QDataStream &in, TPageItem &item)
{
    qint32 kind, x, y, w, h, role, align;
    in >> kind >> x >> y >> w >> h >> role >> align >> item.text >> item.clip;
    if (kind < TPageItem::Text || kind > TPageItem::QrCode || role < 0
        || role > int(TFontRole::ShrunkBold))
        in.setStatus(QDataStream::ReadCorruptData);
    item.kind = TPageItem::Kind(kind);
    item.x = x;
    item.y = y;
    item.w = w;
    item.h = h;
    item.role = TFontRole(role);
    item.align = align;
    return in;
}

static QDataStream &operator<<(QDataStream &out, const TReportPage &page)
{
    return out << page.items;
}

static QDataStream &operator>>(QDataStream &in, TReportPage &page)
{
    ReadList(in, page.items);
    return in;
}

static QDataStream &operator<<(QDataStream &out, const TSheetCell &cell)
{
    return out << qint32(cell.type) << cell.text << cell.units << qint32(cell.decimals)
               << cell.numberFormat << cell.date;
}

static QDataStream &operator>>(QDataStream &in, TSheetCell &cell)
{
    qint32 type, decimals;
    in >> type >> cell.text >> cell.units >> decimals >> cell.numberFormat >> cell.date;
    if (type < TSheetCell::Empty || type > TSheetCell::Date || decimals < 0 || decimals > 9)
        in.setStatus(QDataStream::ReadCorruptData);
    cell.type = TSheetCell::Type(type);
    cell.decimals = decimals;
    return in;
}

// Files of version 1 have no group depth: their rows read with none. Files before version 3
// are upright.
static quint32 g_readingVersion = Version;

static QDataStream &operator<<(QDataStream &out, const TSheetRow &row)
{
    return out << qint32(row.kind) << row.cells << qint32(row.level);
}

static QDataStream &operator>>(QDataStream &in, TSheetRow &row)
{
    qint32 kind;
    in >> kind;
    ReadList(in, row.cells);
    qint32 level = -1;
    if (g_readingVersion >= 2)
        in >> level;
    if (kind < TSheetRow::Heading || kind > TSheetRow::Note || level < -1)
        in.setStatus(QDataStream::ReadCorruptData);
    row.kind = TSheetRow::Kind(kind);
    row.level = level;
    return in;
}

QString TReportFile::Save(const QString &fileName, const TBuiltReport &report,
                          const TReportTexts &texts)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return u"Soubor %1 nelze zapsat: %2"_s.arg(fileName, file.errorString());
    QDataStream out(&file);
    out.setVersion(QDataStream::Qt_6_4);
    out << Magic << Version << report.title << report.pages << report.sheetWidths
        << report.sheetRows << texts.dateFrom << texts.dateTo << texts.filter << texts.info
        << texts.address << texts.printed << texts.version << report.landscape;
    if (out.status() != QDataStream::Ok || !file.commit())
        return u"Soubor %1 nelze zapsat: %2"_s.arg(fileName, file.errorString());
    return {};
}

QString TReportFile::Open(const QString &fileName, TBuiltReport &report, TReportTexts &texts)
{
    const QString foreign = u"Soubor %1 není uložená sestava tohoto programu."_s.arg(fileName);
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return foreign;
    QDataStream in(&file);
    in.setVersion(QDataStream::Qt_6_4);
    quint32 magic = 0;
    quint32 version = 0;
    in >> magic >> version;
    if (in.status() != QDataStream::Ok || magic != Magic || version < 1 || version > Version)
        return foreign;
    g_readingVersion = version;
    TBuiltReport read;
    TReportTexts readTexts;
    in >> read.title;
    ReadList(in, read.pages);
    ReadList(in, read.sheetWidths);
    ReadList(in, read.sheetRows);
    in >> readTexts.dateFrom >> readTexts.dateTo >> readTexts.filter >> readTexts.info >> readTexts.address
        >> readTexts.printed >> readTexts.version;
    if (version >= 3)
        in >> read.landscape;
    if (in.status() != QDataStream::Ok || !in.atEnd())
        return foreign;
    report = std::move(read);
    texts = std::move(readTexts);
    return {};
}
