#pragma once

#include <QString>

// How invoice numbers and variable symbols are built: prefix, the counter filled on the left
// to a length, suffix ("F" 7 "0" 5 "/24" gives F00007/24).
struct TNumberPattern
{
    QString prefix;
    QString suffix;
    int counter = 0;
    // The fill character as stored; only its first character counts, and an empty one fills
    // with "0".
    QString fill = QStringLiteral("0");
    int length = 0;

    // A counter as long as the length or longer is used unchanged; line breaks of the prefix
    // and suffix are left out.
    QString Number() const;
    QChar FillChar() const;
};
