#pragma once

#include <QByteArray>

// Settings-file bytes built by hand, apart from the program's own class, so that a mistake the
// writer and the reader share cannot hide in the tests.
namespace SettingsFileBytes {

// The block scrambled with the file's key: byte 0 as it is, byte i with key character i-1.
QByteArray Xored(QByteArray block);
QByteArray Int32Le(qint32 value);
// One whole entry: the scrambled 80-byte header, then the scrambled data.
QByteArray Entry(const QByteArray &section, const QByteArray &key, const QByteArray &data,
                 qint32 tag = 274);

} // namespace SettingsFileBytes
