#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>

// The default rows of one table as shipped in MainSet.dat: the first line defines the fields
// ("name:type[:size]", comma-separated, classic data-set type names such as ftString or
// ftInteger), every further line is one record as a comma text in field order.
class TDefaultContents
{
public:
    struct TField
    {
        QString name;
        QMetaType::Type type = QMetaType::UnknownType; // unknown: an unrecognised type name
        int size = 0;
        bool IsString() const { return type == QMetaType::QString; }
    };

    // False when the text has no field line; records of a wrong width are left out.
    bool Parse(const QString &text);

    const QList<TField> &Fields() const { return m_fields; }
    // The values of each record, typed by their fields (texts for string and unknown fields).
    const QList<QVariantList> &Records() const { return m_records; }

    // Copies every record, in order, into the table when it is empty: each field the table also
    // has gets the value. A record the server refuses is skipped. Returns the rows written, or
    // -1 when the table could not be opened or already had rows.
    int CopyIntoEmptyTable(const QString &table) const;

    // Mends the default texts of the table that a latin1 connection wrote into UTF-8 columns
    // ("Záloha za èip" for "Záloha za čip"): only values that are exactly such a default, so
    // an operator's own text is never touched. Returns the values mended, -1 on a failure.
    int RepairMisdecodedTexts(const QString &table) const;

    static QMetaType::Type TypeOfName(const QString &typeName);

private:
    QList<TField> m_fields;
    QList<QVariantList> m_records;
};
