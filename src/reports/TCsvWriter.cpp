/*
 * Turns a built report's sheet rows into CSV lines and saves them to a file. Text first asks
 * GroupLevels how deep each part's groups go, then walks the rows once. A heading row starts a
 * part and writes the column names, with one "Skupina n" column per level. Group rows only update
 * the current keys. Detail, note and total rows become lines led by their mark, then the keys,
 * then the cells. Field quotes and guards every value, and Write encodes the joined text and saves
 * it through QSaveFile.
 */
#include "reports/TCsvWriter.h"

#include "base/CodePage.h"

#include <QSaveFile>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

// The first column "Řádek" says what each row is, so a reader can filter the rows it sums.
const QString kDetailMark = u"položka"_s;
// Each mark goes through Field like any text, so the first column is quoted only if a mark ever
// held the separator.
const QString kTotalMark = u"součet"_s;
const QString kNoteMark = u"poznámka"_s;

// Builds the decimal text from whole units without floating point. For example, units -5 with
// decimals 2 and separator ';' gives size 5. That is padded to "005", a comma goes in before the
// last two digits to make "0,05", and the result is "-0,05". The decimal mark is always the other
// of comma and point, so it never clashes with a comma separator.
QString NumberText(const TSheetCell &cell, QChar separator)
{
    const qint64 size = cell.units < 0 ? -cell.units : cell.units;
    QString text = QString::number(size);
    if (cell.decimals > 0) {
        text = text.rightJustified(cell.decimals + 1, u'0');
        text.insert(text.size() - cell.decimals, separator == u',' ? u'.' : u',');
    }
    return cell.units < 0 ? u'-' + text : text;
}

// Numbers and dates pass isText false, so a leading minus is not treated as a formula and gets no
// apostrophe. An empty cell yields an empty field, which keeps the later columns in place.
QString CellText(const TSheetCell &cell, QChar separator)
{
    switch (cell.type) {
    case TSheetCell::Empty:
        return QString();
    case TSheetCell::Number:
        return TCsvWriter::Field(NumberText(cell, separator), separator, false);
    case TSheetCell::Date:
        return TCsvWriter::Field(cell.date.toString(u"d.M.yyyy"_s), separator, false);
    case TSheetCell::Text:
        break;
    }
    return TCsvWriter::Field(cell.text, separator);
}

// How many group levels each part has, in the order of the parts.
QList<int> GroupLevels(const TBuiltReport &report)
{
    QList<int> levels;
    // A group at level 0 makes the depth 1, so a part's depth is its deepest group level plus one.
    // Rows before the first heading are skipped because the list is still empty. Negative levels,
    // as on a part's totals, add nothing.
    for (const TSheetRow &row : report.sheetRows) {
        if (row.kind == TSheetRow::Heading)
            levels.append(0);
        else if (!levels.isEmpty() && row.level >= 0)
            levels.last() = std::max(levels.last(), row.level + 1);
    }
    return levels;
}

} // namespace

// The apostrophe is added before quoting, so it ends up inside the quotes. For example, a"b with
// separator ';' becomes "a""b".
QString TCsvWriter::Field(const QString &text, QChar separator, bool isText)
{
    QString field = text;
    if (isText && !field.isEmpty()
        && (field.front() == u'=' || field.front() == u'+' || field.front() == u'-'
            || field.front() == u'@'))
        field.prepend(u'\'');
    if (field.contains(separator) || field.contains(u'"') || field.contains(u'\n')
        || field.contains(u'\r')) {
        field.replace(u"\""_s, u"\"\""_s);
        field = u'"' + field + u'"';
    }
    return field;
}

QString TCsvWriter::Text(const TBuiltReport &report, const TOptions &options)
{
    const QChar separator = options.separator;
    // The depths are counted in a first pass because a heading must write its group columns before
    // any of that part's group rows are seen.
    const QList<int> levels = GroupLevels(report);
    QStringList lines;
    // Starts at -1 so the first heading makes it 0. A part beyond the counted list gets depth 0
    // from value().
    int part = -1;
    int groupLevels = 0;
    QStringList keys;
    // Every data line carries exactly groupLevels key columns, with missing keys left empty by
    // value(), so it lines up with its heading.
    auto line = [&](const QString &mark, const QStringList &groupKeys, const TSheetRow &row) {
        QStringList fields{Field(mark, separator)};
        for (int level = 0; level < groupLevels; ++level)
            fields.append(Field(groupKeys.value(level), separator));
        for (const TSheetCell &cell : row.cells)
            fields.append(CellText(cell, separator));
        lines.append(fields.join(separator));
    };
    for (const TSheetRow &row : report.sheetRows) {
        switch (row.kind) {
        case TSheetRow::Heading: {
            ++part;
            groupLevels = levels.value(part);
            keys = QStringList(groupLevels, QString());
            QStringList fields{Field(u"Řádek"_s, separator)};
            for (int level = 0; level < groupLevels; ++level)
                fields.append(Field(u"Skupina %1"_s.arg(level + 1), separator));
            for (const TSheetCell &cell : row.cells)
                fields.append(Field(cell.text, separator));
            lines.append(fields.join(separator));
            break;
        }
        case TSheetRow::Group:
            // Setting a level's key clears the deeper ones, so a new outer group does not carry
            // the previous inner key onto its rows. A level outside the part's depth is ignored.
            if (row.level >= 0 && row.level < keys.size()) {
                keys[row.level] = row.cells.value(0).text;
                for (qsizetype deeper = row.level + 1; deeper < keys.size(); ++deeper)
                    keys[deeper].clear();
            }
            break;
        case TSheetRow::Detail:
            line(kDetailMark, keys, row);
            break;
        case TSheetRow::Note:
            line(kNoteMark, keys, row);
            break;
        case TSheetRow::Total:
            // A group's totals carry the keys down to its own level; the part's none.
            line(kTotalMark, row.level >= 0 ? keys.mid(0, row.level + 1) : QStringList(), row);
            break;
        }
    }
    // The last line also ends in CR LF; a report with no rows gives an empty text.
    return lines.join(u"\r\n"_s) + (lines.isEmpty() ? QString() : u"\r\n"_s);
}

QString TCsvWriter::Write(const TBuiltReport &report, const QString &fileName,
                          const TOptions &options)
{
    const QString text = Text(report, options);
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return u"Soubor %1 nelze zapsat: %2"_s.arg(fileName, file.errorString());
    // CP1250 goes through the program's code page; otherwise the text is UTF-8 led by the
    // byte-order mark.
    const QByteArray bytes = options.encoding == TEncoding::Cp1250
                                 ? ToProgramCodePage(text)
                                 : QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    // A short write or a failed commit leaves the target file as it was.
    if (file.write(bytes) != bytes.size() || !file.commit())
        return u"Soubor %1 nelze zapsat: %2"_s.arg(fileName, file.errorString());
    return {};
}
