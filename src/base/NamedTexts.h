#pragma once

#include "DataFileRoutines.h"

#include <QString>

// The named SQL texts of the settings file MainSet.dat (section and key).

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
