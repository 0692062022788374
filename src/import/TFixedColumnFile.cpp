/*
 * Splits OEM-decoded text into lines without carriage returns and cuts fields by inclusive 1-based
 * positions.
 */
#include "TFixedColumnFile.h"

#include "base/TextRoutines.h"

QStringList TFixedColumnFile::Lines(const QByteArray &bytes)
{
    QStringList lines = OemToAnsi(bytes).split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QString &line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
    return lines;
}

QString TFixedColumnFile::Field(const QString &line, int from, int to)
{
    // Positions 3 to 7 become mid(2, 5).
    return line.mid(from - 1, to - from + 1).trimmed();
}
