#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// A list printed by a DOS program into a text file: the table's lines begin with "|" and every
// field stands at fixed positions, counted from 1 as the operator counts them. The bytes are the
// OEM code page (CP852), one character each, so positions hold after decoding.
class TFixedColumnFile
{
public:
    // The file's lines, decoded; a last line break adds no line.
    static QStringList Lines(const QByteArray &bytes);
    static bool IsTableLine(const QString &line) { return line.startsWith(u'|'); }
    // Positions `from` to `to` of the line, trimmed; empty beyond its end.
    static QString Field(const QString &line, int from, int to);
};
