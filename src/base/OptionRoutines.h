#pragma once

#include "DataFileRoutines.h"
#include "RegistryStore.h"

#include <QString>

// Single-call routines on the option stores of a seat: the file names, Set.ini, the registry and
// the named SQL texts of MainSet.dat. Each call opens its store, does one thing and closes it.

// A file name as it stands when absolute, else in the program folder.
QString InProgramFolder(const QString &fileName);
QString LocalSetFileName();
QString MainSetFileName();
QString SetIniFileName();
// The registry key of the legacy connection string, under the current user.
QString TorvikRegistryKey();

// Set.ini; a missing file or key gives the default, and the first write creates the file.
QString ReadSetIniString(const QString &section, const QString &key,
                         const QString &defaultValue = {});
bool WriteSetIniString(const QString &section, const QString &key, const QString &value);
int ReadSetIniInteger(const QString &section, const QString &key, int defaultValue = 0);
double ReadSetIniFloat(const QString &section, const QString &key, double defaultValue);
bool WriteSetIniInteger(const QString &section, const QString &key, int value);

// One text value of the key, which is created when missing; empty when the key cannot be
// opened or has no such value.
QString ReadRegistryString(TRegistryRoot root, const QString &key, const QString &name);

// How a named SQL text is read: lower-cased, except the texts that carry values whose case
// matters (the default table contents of section "Default", "Faktury"/"ZadaniPlateb", the
// period writing-out statements "c_tmp_sabl", "RozpisSabl", "RozpisSablDEL" and "ImportBDE"),
// which are read unchanged. Names compare ignoring case, as the settings file does.
TTextCase NamedTextCase(const QString &section, const QString &key);
// The named text of the settings file (a name in the program folder or a path) with its case
// rule; empty when the file or the entry is missing.
QString ReadNamedText(const QString &fileName, const QString &section, const QString &key);
// The same from MainSet.dat.
QString ReadNamedText(const QString &section, const QString &key);
// The key of a statement that has a variant for work without subsidies: name + "_C1" when
// subsidies are off.
QString NamedTextVariant(const QString &name, bool bezDotace);
