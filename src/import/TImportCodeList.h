#pragma once

#include "TImportRunner.h"

#include <QHash>
#include <QString>

// A code list the imports find items of by text, appending an item when the text is missing.
// Texts compare as the table's collation does: case and trailing blanks ignored.
class TImportCodeList
{
public:
    TImportCodeList(const QString &table, const QString &idColumn, const QString &textColumn);

    // Reads the list's items; false with the runner's error set.
    bool Load(TImportRunner &runner);
    // The item of the text, added when missing; 0 when the insert failed (runner's error set).
    qint64 Id(TImportRunner &runner, const QString &text);

    // The key a text is found by: trimmed, lower case.
    static QString TextKey(const QString &text) { return text.trimmed().toLower(); }

    static TImportCodeList Skupiny();
    static TImportCodeList Tridy();
    static TImportCodeList Kategorie();

private:
    QString m_table;
    QString m_idColumn;
    QString m_textColumn;
    QHash<QString, qint64> m_ids;
};
