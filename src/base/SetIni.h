#pragma once

#include <QString>

// Single-call access to the seat's Set.ini: each call opens the file, does one thing and closes
// it. A missing file or key gives the default, and the first write creates the file.
QString ReadSetIniString(const QString &section, const QString &key,
                         const QString &defaultValue = {});
bool WriteSetIniString(const QString &section, const QString &key, const QString &value);
int ReadSetIniInteger(const QString &section, const QString &key, int defaultValue = 0);
double ReadSetIniFloat(const QString &section, const QString &key, double defaultValue);
bool WriteSetIniInteger(const QString &section, const QString &key, int value);
