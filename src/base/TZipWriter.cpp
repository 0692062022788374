/*
 * Add collects entries in memory; Bytes then writes each as a local header followed by its data,
 * builds the matching central directory headers alongside with each entry's offset, and ends with
 * the end-of-central-directory record, giving a whole zip archive in one byte array.
 */
#include "TZipWriter.h"

#include <array>

namespace {

// Little-endian, as zip stores every number.
void Put16(QByteArray &out, quint32 value)
{
    out.append(char(value & 0xff));
    out.append(char((value >> 8) & 0xff));
}

void Put32(QByteArray &out, quint32 value)
{
    Put16(out, value & 0xffff);
    Put16(out, value >> 16);
}

// Raw deflate: Qt's zlib stream without its length prefix, header and checksum.
QByteArray Deflate(const QByteArray &data)
{
    const QByteArray zlib = qCompress(data, 9);
    if (zlib.size() < 4 + 2 + 4)
        return {};
    // qCompress puts a 4-byte length before the zlib stream, whose 2-byte header and 4-byte
    // Adler-32 checksum are cut too, leaving the raw deflate data zip stores.
    return zlib.mid(6, zlib.size() - 6 - 4);
}

} // namespace

quint32 TZipWriter::Crc32(const QByteArray &data)
{
    // The table of the reflected CRC-32 that zip uses, built once on first use.
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : data)
        crc = table[(crc ^ quint8(byte)) & 0xff] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

void TZipWriter::Add(const QString &name, const QByteArray &data, int unixMode)
{
    m_entries.append({name.toUtf8(), data, unixMode});
}

QByteArray TZipWriter::Bytes() const
{
    if (m_entries.size() > 0xffff)
        return {};
    QByteArray out;
    QByteArray central;
    // 1 January 1980, the format's earliest: the archive does not depend on the clock.
    constexpr quint32 dosTime = 0;
    // Year offset 0 from 1980, month 1, day 1: the value 33.
    constexpr quint32 dosDate = (0 << 9) | (1 << 5) | 1;
    for (const TEntry &entry : m_entries) {
        const QByteArray packed = Deflate(entry.data);
        // Data is stored uncompressed when deflating fails or does not make it smaller.
        const bool deflated = !packed.isEmpty() && packed.size() < entry.data.size();
        const QByteArray &stored = deflated ? packed : entry.data;
        // The checksum and the uncompressed size always describe the original data, whichever form
        // is stored.
        const quint32 crc = Crc32(entry.data);
        const qint64 offset = out.size();
        if (offset > 0xffffffffLL || entry.data.size() > 0xffffffffLL)
            return {};
        constexpr quint32 utf8Names = 1u << 11;
        Put32(out, 0x04034b50);
        Put16(out, 20);
        Put16(out, utf8Names);
        Put16(out, deflated ? 8 : 0);
        Put16(out, dosTime);
        Put16(out, dosDate);
        Put32(out, crc);
        Put32(out, quint32(stored.size()));
        Put32(out, quint32(entry.data.size()));
        Put16(out, quint32(entry.name.size()));
        Put16(out, 0);
        out += entry.name;
        out += stored;

        Put32(central, 0x02014b50);
        Put16(central, (3 << 8) | 20); // made on Unix: the rights below count
        Put16(central, 20);
        Put16(central, utf8Names);
        Put16(central, deflated ? 8 : 0);
        Put16(central, dosTime);
        Put16(central, dosDate);
        Put32(central, crc);
        Put32(central, quint32(stored.size()));
        Put32(central, quint32(entry.data.size()));
        Put16(central, quint32(entry.name.size()));
        Put16(central, 0);
        Put16(central, 0);
        Put16(central, 0);
        Put16(central, 0);
        // The Unix mode goes in the high half of the external attributes, marked as a regular file
        // (0100000) with the entry's permission bits; 0644 gives 0100644.
        Put32(central, quint32(0100000 | (entry.unixMode & 07777)) << 16);
        Put32(central, quint32(offset));
        central += entry.name;
    }
    const qint64 centralOffset = out.size();
    if (centralOffset > 0xffffffffLL)
        return {};
    out += central;
    Put32(out, 0x06054b50);
    Put16(out, 0);
    Put16(out, 0);
    // Entries on this disk and in total, the same in a single-part archive.
    Put16(out, quint32(m_entries.size()));
    Put16(out, quint32(m_entries.size()));
    Put32(out, quint32(central.size()));
    Put32(out, quint32(centralOffset));
    Put16(out, 0);
    return out;
}
