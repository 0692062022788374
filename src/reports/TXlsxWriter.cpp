#include "reports/TXlsxWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <cstdio>

using namespace Qt::StringLiterals;

QString TXlsxWriter::SheetName(const QString &title)
{
    QString name;
    for (const QChar c : title)
        if (!u"[]:*?/\\"_s.contains(c))
            name += c;
    name = name.trimmed().left(31).trimmed();
    // A sheet name may neither be empty nor begin or end with an apostrophe.
    while (name.startsWith(u'\''))
        name.remove(0, 1);
    while (name.endsWith(u'\''))
        name.chop(1);
    return name.isEmpty() ? u"Sestava"_s : name;
}

namespace {

class TWorkbook
{
public:
    explicit TWorkbook(const QByteArray &path, const QByteArray &tmpdir)
        : m_tmpdir(tmpdir)
    {
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        options.tmpdir = m_tmpdir.data();
        m_book = workbook_new_opt(path.constData(), &options);
    }
    ~TWorkbook()
    {
        Close();
    }
    TWorkbook(const TWorkbook &) = delete;
    TWorkbook &operator=(const TWorkbook &) = delete;

    lxw_workbook *Book() const { return m_book; }
    lxw_error Close()
    {
        if (!m_book)
            return LXW_NO_ERROR;
        const lxw_error error = workbook_close(m_book);
        m_book = nullptr;
        return error;
    }

    lxw_format *Format(const QString &numberFormat, bool bold)
    {
        const QString key = numberFormat + (bold ? u"|b"_s : u"|"_s);
        if (lxw_format *format = m_formats.value(key))
            return format;
        lxw_format *format = workbook_add_format(m_book);
        if (!numberFormat.isEmpty())
            format_set_num_format(format, numberFormat.toUtf8().constData());
        if (bold)
            format_set_bold(format);
        m_formats.insert(key, format);
        return format;
    }

private:
    QByteArray m_tmpdir;
    lxw_workbook *m_book = nullptr;
    QHash<QString, lxw_format *> m_formats;
};

} // namespace

QString TXlsxWriter::Write(const TBuiltReport &report, const TReportTexts &texts,
                           const QString &fileName)
{
    const QStringList filterLines =
        texts.FilterText().isEmpty() ? QStringList() : texts.FilterText().split(u'\n');
    const qsizetype headRows = 2 + filterLines.size() + 1;
    if (headRows + report.sheetRows.size() > MaxRows)
        return u"Soubor %1 nelze zapsat: %2"_s.arg(
            fileName, u"sestava má víc řádků, než sešit XLSX pojme (%1)."_s.arg(MaxRows));

    const QFileInfo target(fileName);
    QString temporaryName;
    {
        QTemporaryFile temporary(target.absolutePath() + u"/."_s + target.fileName()
                                 + u".XXXXXX"_s);
        if (!temporary.open())
            return u"Soubor %1 nelze zapsat: %2"_s.arg(fileName, temporary.errorString());
        temporary.setAutoRemove(false);
        temporaryName = temporary.fileName();
    }
    TWorkbook book(QFile::encodeName(temporaryName), QFile::encodeName(QDir::tempPath()));
    // A failure closes the workbook before the temporary file goes, so nothing is left behind.
    auto fail = [&](const QString &why) {
        book.Close();
        QFile::remove(temporaryName);
        return u"Soubor %1 nelze zapsat: %2"_s.arg(fileName, why);
    };
    if (!book.Book())
        return fail(u"sešit nelze založit."_s);
    lxw_worksheet *sheet =
        workbook_add_worksheet(book.Book(), SheetName(report.title).toUtf8().constData());
    if (!sheet)
        return fail(u"list nelze založit."_s);
    for (qsizetype c = 0; c < report.sheetWidths.size(); ++c)
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), report.sheetWidths.at(c) / 2.0,
                             nullptr);

    lxw_row_t row = 0;
    auto text = [&](lxw_row_t r, lxw_col_t c, const QString &value, lxw_format *format) {
        return worksheet_write_string(sheet, r, c, value.toUtf8().constData(), format);
    };
    lxw_error error = text(row++, 0, report.title, book.Format({}, true));
    if (error == LXW_NO_ERROR) {
        text(row, 0, u"Od : "_s + texts.dateFrom, nullptr);
        error = text(row++, 1, u"Do : "_s + texts.dateTo, nullptr);
    }
    for (const QString &line : filterLines)
        if (error == LXW_NO_ERROR)
            error = text(row++, 0, line, nullptr);
    ++row;
    bool frozen = false;
    for (const TSheetRow &sheetRow : report.sheetRows) {
        if (error != LXW_NO_ERROR)
            break;
        const bool bold = sheetRow.kind != TSheetRow::Detail && sheetRow.kind != TSheetRow::Note;
        if (sheetRow.kind == TSheetRow::Heading && !frozen) {
            worksheet_freeze_panes(sheet, row + 1, 0);
            frozen = true;
        }
        for (qsizetype c = 0; c < sheetRow.cells.size() && error == LXW_NO_ERROR; ++c) {
            const TSheetCell &cell = sheetRow.cells.at(c);
            const lxw_col_t col = lxw_col_t(c);
            switch (cell.type) {
            case TSheetCell::Empty:
                break;
            case TSheetCell::Text:
                error = text(row, col, cell.text, bold ? book.Format({}, true) : nullptr);
                break;
            case TSheetCell::Number:
                error = worksheet_write_number(sheet, row, col, cell.Value(),
                                               book.Format(cell.numberFormat, bold));
                break;
            case TSheetCell::Date: {
                lxw_datetime date{};
                date.year = cell.date.year();
                date.month = cell.date.month();
                date.day = cell.date.day();
                error = worksheet_write_datetime(sheet, row, col, &date,
                                                 book.Format(u"d.m.yyyy"_s, bold));
                break;
            }
            }
        }
        ++row;
    }
    if (error != LXW_NO_ERROR)
        return fail(QString::fromUtf8(lxw_strerror(error)));
    error = book.Close();
    if (error != LXW_NO_ERROR)
        return fail(QString::fromUtf8(lxw_strerror(error)));
    // The workbook library writes to a private temporary file (mode 0600); the target is
    // written through QSaveFile, which replaces it in one step (a reader sees the old file or
    // the new one) and gives a new file the user's usual permissions, as PDFs get.
    QFile written(temporaryName);
    QSaveFile saved(target.absoluteFilePath());
    if (!written.open(QIODevice::ReadOnly) || !saved.open(QIODevice::WriteOnly))
        return fail(saved.errorString());
    while (!written.atEnd()) {
        const QByteArray chunk = written.read(1 << 20);
        if (chunk.isEmpty() || saved.write(chunk) != chunk.size()) {
            saved.cancelWriting();
            return fail(saved.errorString());
        }
    }
    written.close();
    if (!saved.commit())
        return fail(saved.errorString());
    QFile::remove(temporaryName);
    return {};
}
