#include "reports/forms/FormParts.h"

#include "reports/TReportNumber.h"

#include <QDate>

using namespace Qt::StringLiterals;

TReportColumn TextColumn(const QString &heading, const QString &field, double widthMm)
{
    TReportColumn c;
    c.heading = heading;
    c.field = field;
    c.widthMm = widthMm;
    return c;
}

TReportColumn NumberColumn(const QString &heading, const QString &field, const QString &format,
                           double widthMm, TTotalKind total)
{
    TReportColumn c = TextColumn(heading, field, widthMm);
    c.format = format;
    c.type = TReportNumberFormat::Parse(format, 0).decimals > 0 ? TColumnType::Decimal
                                                                : TColumnType::Whole;
    c.align = TColumnAlign::Right;
    c.total = total;
    return c;
}

TReportColumn DateColumn(const QString &heading, const QString &field, double widthMm)
{
    TReportColumn c = TextColumn(heading, field, widthMm);
    c.type = TColumnType::Date;
    return c;
}

void AddJoinedField(TReportDataSet &set, const QString &field, const QStringList &fields,
                    const QString &separator)
{
    QVector<int> indexes;
    for (const QString &f : fields)
        indexes << set.FieldIndex(f);
    set.fields << field;
    for (QVector<QVariant> &row : set.rows) {
        QStringList texts;
        for (const int i : indexes)
            texts << (i >= 0 && i < row.size() ? row.at(i).toString() : QString());
        row.resize(set.fields.size() - 1);
        row << texts.join(separator);
    }
}

void AddDateText(TReportDataSet &set, const QString &field, const QString &dateField)
{
    const int index = set.FieldIndex(dateField);
    set.fields << field;
    for (QVector<QVariant> &row : set.rows) {
        const QDate date = index >= 0 && index < row.size() ? row.at(index).toDate() : QDate();
        row.resize(set.fields.size() - 1);
        row << (date.isValid() ? date.toString(u"d.M.yyyy") : QString());
    }
}

double PrintedSum(const TReportDataSet &set, const QString &field, int decimals)
{
    const int index = set.FieldIndex(field);
    qint64 units = 0;
    for (int r = 0; r < set.rows.size(); ++r)
        units += TReportNumber::ToUnits(set.Value(r, index), decimals);
    double scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    return double(units) / scale;
}

TReportDataSet LabelledLines(const QStringList &valueFields,
                             const QVector<QPair<QString, QVector<QVariant>>> &lines)
{
    TReportDataSet set;
    set.fields << u"Popis"_s << valueFields;
    for (const auto &line : lines) {
        QVector<QVariant> row{line.first};
        row << line.second;
        row.resize(set.fields.size());
        set.rows << row;
    }
    return set;
}

TReportItem ItemLabel(double x, double y, double w, const QString &text, bool bold)
{
    TReportItem item;
    item.kind = TReportItem::Label;
    item.xMm = x;
    item.yMm = y;
    item.wMm = w;
    item.text = text;
    item.bold = bold;
    return item;
}

TReportItem ItemField(double x, double y, double w, const QString &field, bool bold,
                      TColumnType type, const QString &format)
{
    TReportItem item = ItemLabel(x, y, w, {}, bold);
    item.kind = TReportItem::Field;
    item.field = field;
    item.type = type;
    item.format = format;
    return item;
}
