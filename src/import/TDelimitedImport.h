#pragma once

#include "TImportRecords.h"

#include <QByteArray>
#include <QChar>
#include <QStringList>

// The parser of a delimited boarder file (page " Formát "): bytes and options in, the preview's
// rows, the code-list texts of the file and the refusals out. No database, no dialog.
class TDelimitedImport
{
public:
    enum class TCodeConversion { OneToOne, DecHex, DuhaAlcor };

    struct TOptions
    {
        QString separator = QStringLiteral(";"); // its first character; empty means a space
        std::array<int, kImportFieldCount> columns{}; // 1-based file column per field, 0 absent
        int numberPosition = 1;                  // "Číslo čipu (+8) L"
        bool ignoreCharacters = true;            // "Ignorovat znaky"
        int codePosition = 1;                    // "Index čipu (+8) L"
        TCodeConversion conversion = TCodeConversion::OneToOne;

        bool Has(TImportField field) const { return columns.at(int(field)) > 0; }
    };

    struct TResult
    {
        QList<TImportField> gridFields;     // mapped fields in the grid's order
        QStringList headings;               // their headings
        QList<TImportRow> rows;
        // The distinct texts of each code-list column in order of first appearance.
        std::array<QStringList, kCodeListCount> codeTexts;
        QList<TImportRefusal> refusals;

        // The grid's cells of one row, in the grid's order.
        QStringList Cells(const TImportRow &row) const;
    };

    static TResult Parse(const QByteArray &bytes, const TOptions &options);
    static TResult Parse(const QStringList &lines, const TOptions &options);

    // The column map's texts ("3", "", "x" …) as numbers: anything not a positive number is 0.
    static std::array<int, kImportFieldCount> Columns(const QStringList &texts);

    // The field's name in the column map ("Var. symbol") and its heading in the grid ("VS").
    static QString MapName(TImportField field);
    static QString Heading(TImportField field);
    // All fields in the grid's order.
    static const QList<TImportField> &GridOrder();
    // The width of the field's column in the register; 0 when it is not a text column.
    static int Width(TImportField field);
    // The field of a code list.
    static TImportField FieldOf(TCodeList list);

    // The chip number and code as the options shape them; the code nothing when it cannot be
    // converted (with the refusal's sentence in `error`).
    static QString ChipNumber(const QString &text, const TOptions &options);
    static std::optional<QString> ChipCode(const QString &text, const TOptions &options,
                                           QString *error = nullptr);
    // An amount as operators type it ("150,5", "150.50", "1 250,00"); nothing when it is not one.
    static std::optional<double> Amount(const QString &text);
    // A date as d.M.yyyy, dd.MM.yyyy or yyyy-MM-dd; invalid when it is neither.
    static QDate Date(const QString &text);
};
