#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

// A table of the predecessor program (a dBASE ".dbf" file), read whole and read-only into neutral
// rows: texts trimmed on the right, numbers as double, dates as QDate, logicals as bool, an empty
// value as a null QVariant; deleted records are left out. The header is checked before the file
// is handed to shapelib, so a damaged or hostile file is refused with a message instead of read.
class TDbfTable
{
public:
    // The code page of the texts: the one named by the header's language-driver byte (CP852
    // when it names none), or the one the operator chose.
    enum class TCodePage { FromHeader, Cp852, Cp1250 };

    struct TField
    {
        QString name;
        char type = 'C';
        int width = 0;
        int decimals = 0;
    };

    // Opens and reads the table; false with Error() set when it is refused.
    bool Open(const QString &fileName, TCodePage codePage = TCodePage::FromHeader);
    const QString &Error() const { return m_error; }

    const QList<TField> &Fields() const { return m_fields; }
    const QList<QVariantList> &Rows() const { return m_rows; }
    // The code page the texts were decoded with.
    TCodePage UsedCodePage() const { return m_codePage; }
    // The position of the field, the name compared ignoring case; -1 when there is none.
    int FieldIndex(const QString &name) const;
    // The value of the named field in a row; a null QVariant when the field does not exist.
    QVariant Value(int row, const QString &field) const;
    QString Text(int row, const QString &field) const { return Value(row, field).toString(); }

    // The file of that name in the folder, the name compared ignoring case; empty when the
    // folder holds none.
    static QString FindFile(const QString &folder, const QString &name);

private:
    QString CheckHeader(const QByteArray &header, qint64 fileSize);

    QString m_error;
    QList<TField> m_fields;
    QList<QVariantList> m_rows;
    TCodePage m_codePage = TCodePage::Cp852;
};
