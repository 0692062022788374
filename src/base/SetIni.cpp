/*
 * Reads and writes single Set.ini values. Each call opens SetIniFileName() in a fresh TIniFile,
 * does one read or write and drops it, so every call sees what another writer last left in the
 * file.
 */
#include "SetIni.h"

#include "SeatFiles.h"
#include "TIniFile.h"

QString ReadSetIniString(const QString &section, const QString &key, const QString &defaultValue)
{
    return TIniFile(SetIniFileName()).ReadString(section, key, defaultValue);
}

bool WriteSetIniString(const QString &section, const QString &key, const QString &value)
{
    return TIniFile(SetIniFileName()).WriteString(section, key, value);
}

int ReadSetIniInteger(const QString &section, const QString &key, int defaultValue)
{
    return TIniFile(SetIniFileName()).ReadInteger(section, key, defaultValue);
}

double ReadSetIniFloat(const QString &section, const QString &key, double defaultValue)
{
    return TIniFile(SetIniFileName()).ReadFloat(section, key, defaultValue);
}

bool WriteSetIniInteger(const QString &section, const QString &key, int value)
{
    return TIniFile(SetIniFileName()).WriteInteger(section, key, value);
}
