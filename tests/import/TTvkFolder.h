#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// A predecessor program's folder for the tests: its .dbf tables written with shapelib's own
// writer, texts in CP852 with the language-driver byte saying so.
class TTvkFolder
{
public:
    struct TField
    {
        const char *name;
        char type;
        int width;
    };

    // Writes the table; each row gives every field's text ("20260301" for a date, "T" or "F"
    // for a logical). False when shapelib could not write it.
    static bool WriteTable(const QString &fileName, const QList<TField> &fields,
                           const QList<QStringList> &rows);

    // The small folder the import tests share: three boarders (one bulk, one without orders),
    // their orders of February and March 2026, a carried balance "12,50", the chip stock and
    // the payment journal. Names as the predecessor wrote them (IDnum.dbf, Pdenik.dbf).
    static bool WriteSample(const QString &folder);
};
