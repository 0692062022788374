/*
 * Builds settings-file bytes by hand: little-endian integers, an 80-byte header (4 + 36 + 36 + 4)
 * and the key scrambling that the file applies per block.
 */
#include "SettingsFileBytes.h"

namespace SettingsFileBytes {

QByteArray Xored(QByteArray block)
{
    const QByteArray key = "QkTvnAbWemPoyJcXLgrFtNeKaM8zi";
    // The loop starts at 1, so byte 0 is left as it is. The key index wraps, so byte key.size()+1
    // reuses the first key byte.
    for (qsizetype i = 1; i < block.size(); ++i)
        block[i] = char(block[i] ^ key[(i - 1) % key.size()]);
    return block;
}

QByteArray Int32Le(qint32 value)
{
    const quint32 v = quint32(value);
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = char((v >> (8 * i)) & 0xff);
    return bytes;
}

QByteArray Entry(const QByteArray &section, const QByteArray &key, const QByteArray &data,
                 qint32 tag)
{
    // Section and key are padded with zero bytes to 36. The header and the data are scrambled
    // separately, so each starts its key at offset 0.
    const QByteArray header = Int32Le(tag) + section.leftJustified(36, '\0')
                              + key.leftJustified(36, '\0') + Int32Le(qint32(data.size()));
    return Xored(header) + Xored(data);
}

} // namespace SettingsFileBytes
