/*
 * Exports a data set as delimited text in the program's code page. Export resolves each column's
 * index and scale once, then turns every row's values into text with FieldText. If any item cannot
 * be encoded, it refuses the whole file. Otherwise it joins each record's items with DelimitedText
 * and saves all lines through QSaveFile. Headings, when set, are written first as an ordinary
 * record.
 */
#include "reports/TDataExports.h"

#include "base/CodePage.h"

#include <QDate>
#include <QSaveFile>

using namespace Qt::StringLiterals;

QString TDataExports::FieldText(const QVariant &value, int decimals)
{
    if (value.isNull() || !value.isValid())
        return {};
    QString text;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        text = value.toString();
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        // Without a scale, 'g' with 15 significant digits prints 0.1 as "0.1" and 2.50 as "2.5".
        text = decimals >= 0 ? QString::number(value.toDouble(), 'f', decimals)
                             : QString::number(value.toDouble(), 'g', 15);
        break;
    case QMetaType::QDate:
        text = value.toDate().toString(u"d.M.yyyy");
        break;
    case QMetaType::QDateTime:
        text = value.toDateTime().toString(u"d.M.yyyy H:mm:ss");
        break;
    // Other types, such as strings, are parsed after a comma becomes a point. With decimals 2,
    // "12,5" becomes "12.50". A text that does not parse stays as it is.
    default:
        text = value.toString();
        if (decimals >= 0) {
            bool ok = false;
            const double number = QString(text).replace(u',', u'.').toDouble(&ok);
            if (ok)
                text = QString::number(number, 'f', decimals);
        }
    }
    // Replaces commas in every kind of value, plain text included.
    return text.replace(u',', u'.');
}

QString TDataExports::DelimitedText(const QStringList &items, QChar delimiter)
{
    QStringList out;
    for (const QString &item : items) {
        bool quote = false;
        // For example, "Novák Jan" is quoted because of its blank.
        for (const QChar c : item)
            if (c == u' ' || c.unicode() < 32 || c == u'"' || c == delimiter)
                quote = true;
        out << (quote ? u'"' + QString(item).replace(u"\""_s, u"\"\""_s) + u'"' : item);
    }
    return out.join(delimiter);
}

QString TDataExports::Export(const TReportDataSet &set, const QString &fileName, QChar delimiter,
                             const QStringList &fields, const QHash<QString, int> &decimals) const
{
    QVector<int> indexes;
    QVector<int> scales;
    const QStringList names = fields.isEmpty() ? set.fields : fields;
    for (const QString &name : names) {
        indexes << set.FieldIndex(name);
        // The scale is matched to the field name without regard to case; -1 means no scale.
        int scale = -1;
        for (auto it = decimals.cbegin(); it != decimals.cend(); ++it)
            if (it.key().compare(name, Qt::CaseInsensitive) == 0)
                scale = it.value();
        scales << scale;
    }
    QList<QStringList> records;
    if (!Headings.isEmpty())
        records << Headings;
    for (int r = 0; r < set.rows.size(); ++r) {
        QStringList items;
        for (qsizetype i = 0; i < indexes.size(); ++i)
            items << FieldText(set.Value(r, indexes.at(i)), scales.at(i));
        records << items;
    }
    // With no headings and no rows, nothing is written and the empty result reports success.
    if (records.isEmpty())
        return {};
    QStringList lines;
    // Every item is checked before the file is opened, so a refused export leaves no file behind.
    for (const QStringList &items : std::as_const(records)) {
        // A character the code page lacks would become "?": the file is not written at all.
        for (const QString &item : items)
            if (!FitsProgramCodePage(item))
                return u"Text „%1“ nelze zapsat v kódování CP1250; soubor nebyl vytvořen."_s.arg(item);
        lines << DelimitedText(items, delimiter);
    }
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return u"Soubor %1 nelze zapsat: %2"_s.arg(fileName, file.errorString());
    // Only commit decides success; the target is replaced only then.
    file.write(ToProgramCodePage(lines.join(u"\r\n"_s) + u"\r\n"_s));
    if (!file.commit())
        return u"Soubor %1 nelze zapsat: %2"_s.arg(fileName, file.errorString());
    return {};
}
