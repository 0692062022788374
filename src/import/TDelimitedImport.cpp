/*
 * Turns the lines of a delimited file into import rows: each mapped field is taken from its
 * 1-based column, chip numbers and codes are reshaped by the options, texts longer than the
 * register's column are refused, birth dates and balances are parsed, and the distinct texts of
 * each mapped code-list field are collected. The name, heading and width tables are indexed by the
 * field's enum value, so they must follow the enum's order. Problems become refusals carrying the
 * file line; no row is dropped for them.
 */
#include "TDelimitedImport.h"

#include "base/CodePage.h"
#include "chips/TCipKod.h"

#include <QRegularExpression>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The field's text: fields beyond the end of the line are empty; quotes stay part of the text.
QString FieldAt(const QStringList &fields, int column)
{
    // Column 0 (an unmapped field) and any column past the line's last field both give an empty
    // text.
    return column >= 1 && column <= fields.size() ? fields.at(column - 1) : QString();
}

// Eight characters from position length + position - 8 (1-based); a position before the first
// character counts from the first, so a shorter text stays whole.
QString EightFrom(const QString &text, int position)
{
    // Example: "123456789012" with position 1 gives start 5 and the last eight characters
    // "56789012"; position 3 gives start 7 and "789012"; a five-character text gives start 1 and
    // stays whole.
    const qsizetype start = std::max<qsizetype>(1, text.size() + position - 8);
    return text.mid(start - 1, 8);
}

bool OnlyBlanksAndSeparators(const QString &line, QChar separator)
{
    // Lets Parse skip a line such as " ; ; " whose fields would all be blank.
    for (const QChar c : line) {
        if (!c.isSpace() && c != separator)
            return false;
    }
    return true;
}

} // namespace

const QList<TImportField> &TDelimitedImport::GridOrder()
{
    using F = TImportField;
    // The preview's column order, independent of the enum order the tables below follow.
    static const QList<TImportField> order{F::Jmeno,      F::Prijmeni,   F::DatumNarozeni, F::Ulice,
                                           F::Psc,        F::Mesto,      F::Telefon,       F::Predcisli,
                                           F::CisloUctu,  F::SpecSymbol, F::VarSymbol,     F::EvCislo,
                                           F::Zustatek,   F::CisloCipu,  F::KodCipu,       F::Kategorie,
                                           F::Skupina,    F::Trida,      F::ZpusobPlatby,  F::Vydejna};
    return order;
}

QString TDelimitedImport::MapName(TImportField field)
{
    static const QStringList names{
        u"Jméno"_s,       u"Příjmení"_s,     u"Var. symbol"_s,  u"Číslo čipu"_s, u"Kód čipu"_s,
        u"Kategorie"_s,   u"Skupina"_s,      u"Třída"_s,        u"Způsob platby"_s, u"Ev. číslo"_s,
        u"Zůstatek"_s,    u"Datum narození"_s, u"Ulice"_s,      u"PSČ"_s,        u"Město"_s,
        u"Telefon"_s,     u"Př. účtu"_s,     u"Č. účtu"_s,      u"Specifický symbol"_s, u"Výdejna"_s};
    return names.at(int(field));
}

QString TDelimitedImport::Heading(TImportField field)
{
    static const QStringList headings{
        u"Jméno"_s,     u"Příjmení"_s, u"VS"_s,       u"Číslo"_s, u"Kód"_s,
        u"Kategorie"_s, u"Skupina"_s,  u"Třída"_s,    u"Zpus.pl."_s, u"Ev. číslo"_s,
        u"Zůstatek"_s,  u"Datum narození"_s, u"Ulice"_s, u"PSČ"_s, u"Město"_s,
        u"Telefon"_s,   u"Předčíslí"_s, u"Č. účtu"_s, u"Specif. symbol"_s, u"Výdejna"_s};
    return headings.at(int(field));
}

int TDelimitedImport::Width(TImportField field)
{
    // The columns of tstravnicistat, tstravnici, tcipy and of the code lists' texts.
    static const std::array<int, kImportFieldCount> widths{25, 25, 10, 8,  10, 30, 30, 30, 30, 20,
                                                           0,  0,  35, 6,  35, 10, 6,  20, 10, 30};
    // A width of 0, at the slots the other tables give the balance and the birth date, turns off
    // the length check in Parse.
    return widths.at(int(field));
}

TImportField TDelimitedImport::FieldOf(TCodeList list)
{
    static const std::array<TImportField, kCodeListCount> fields{
        TImportField::Kategorie, TImportField::Skupina, TImportField::Trida,
        TImportField::ZpusobPlatby, TImportField::Vydejna};
    return fields.at(int(list));
}

std::array<int, kImportFieldCount> TDelimitedImport::Columns(const QStringList &texts)
{
    std::array<int, kImportFieldCount> columns{};
    // Missing texts leave their fields at 0, and texts beyond kImportFieldCount are ignored.
    // Example: "3", "", "x", "-2" give 3, 0, 0, 0.
    for (int i = 0; i < kImportFieldCount && i < texts.size(); ++i) {
        bool ok = false;
        const int column = texts.at(i).trimmed().toInt(&ok);
        columns[i] = ok && column > 0 ? column : 0;
    }
    return columns;
}

QString TDelimitedImport::ChipNumber(const QString &text, const TOptions &options)
{
    QString number = text;
    // With the option on, every non-digit is removed before positioning, so "12-34 56" becomes
    // "123456".
    if (options.ignoreCharacters && !number.isEmpty()) {
        static const QRegularExpression notDigits(u"[^0-9]"_s);
        number.remove(notDigits);
    }
    return EightFrom(number, options.numberPosition);
}

std::optional<QString> TDelimitedImport::ChipCode(const QString &text, const TOptions &options,
                                                  QString *error)
{
    // An empty code is returned empty under every conversion and is never refused.
    if (text.isEmpty())
        return QString();
    auto refuse = [error](const QString &sentence) -> std::optional<QString> {
        if (error)
            *error = sentence;
        return std::nullopt;
    };
    switch (options.conversion) {
    case TCodeConversion::DecHex: {
        static const QRegularExpression decimal(u"^[0-9]+$"_s);
        if (!decimal.match(text).hasMatch())
            return refuse(u"\"%1\" není desítkové číslo."_s.arg(text));
        const std::optional<QString> hex = TCipKod::FromDecimal(text);
        // FromDecimal giving nothing is reported as a value above the largest code.
        if (!hex)
            return refuse(u"\"%1\" je větší než největší kód čipu (4294967295)."_s.arg(text));
        return *hex;
    }
    case TCodeConversion::DuhaAlcor: {
        // The eight characters are cut first and only they are converted; an empty result from
        // Duha is reported as not hexadecimal.
        const QString part = EightFrom(text, options.codePosition);
        const QString alcor = TCipKod::Duha(part);
        if (alcor.isEmpty())
            return refuse(u"\"%1\" není šestnáctkové číslo."_s.arg(part));
        return alcor;
    }
    case TCodeConversion::OneToOne:
        break;
    }
    return EightFrom(text, options.codePosition);
}

std::optional<double> TDelimitedImport::Amount(const QString &text)
{
    QString plain = text;
    // Plain and no-break spaces are dropped and a decimal comma becomes a point: "1 250,00"
    // becomes "1250.00" and matches, while "1.250,00" becomes "1.250.00" and does not.
    plain.remove(u' ').remove(QChar(0x00A0)).replace(u',', u'.');
    static const QRegularExpression amount(u"^[-+]?[0-9]+(\\.[0-9]*)?$"_s);
    if (!amount.match(plain).hasMatch())
        return std::nullopt;
    // Rounded to cents: "3,456" gives 345.6, rounded to 346, so 3.46.
    return std::round(plain.toDouble() * 100.0) / 100.0;
}

QDate TDelimitedImport::Date(const QString &text)
{
    const QString trimmed = text.trimmed();
    for (const QString &format : {u"d.M.yyyy"_s, u"yyyy-MM-dd"_s}) {
        const QDate date = QDate::fromString(trimmed, format);
        if (date.isValid())
            return date;
    }
    return {};
}

TDelimitedImport::TResult TDelimitedImport::Parse(const QByteArray &bytes, const TOptions &options)
{
    // CRLF, LF and CR each end a line, so files from different systems split alike.
    QStringList lines = DecodeTextFile(bytes).split(QRegularExpression(u"\r\n|\n|\r"_s));
    // A final line break ends the last line; it does not start an empty one.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return Parse(lines, options);
}

TDelimitedImport::TResult TDelimitedImport::Parse(const QStringList &lines, const TOptions &options)
{
    TResult result;
    for (const TImportField field : GridOrder()) {
        if (options.Has(field)) {
            result.gridFields.append(field);
            result.headings.append(Heading(field));
        }
    }
    const QChar separator = options.separator.isEmpty() ? u' ' : options.separator.at(0);
    for (int i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        // A line of only blanks and separators would become a nameless boarder.
        if (OnlyBlanksAndSeparators(line, separator))
            continue;
        const QStringList fields = line.split(separator);
        TImportRow row;
        // Skipped blank lines still count, so row.line stays the line's 1-based position in the
        // file.
        row.line = i + 1;
        auto refuse = [&](TImportField field, const QString &text) {
            result.refusals.append({row.line, Heading(field), text});
        };
        for (const TImportField field : std::as_const(result.gridFields)) {
            QString value = FieldAt(fields, options.columns.at(int(field)));
            if (field == TImportField::CisloCipu) {
                value = ChipNumber(value, options);
            } else if (field == TImportField::KodCipu) {
                QString error;
                const std::optional<QString> code = ChipCode(value, options, &error);
                // A refused code keeps the file's own text in the row, so the preview shows what
                // the file holds.
                if (!code)
                    refuse(field, error);
                value = code.value_or(value);
            }
            const int width = Width(field);
            // Checked after reshaping, so a refused code can draw a second refusal for its length.
            if (width > 0 && value.size() > width)
                refuse(field, u"text je delší než %1 znaků."_s.arg(width));
            row.values[int(field)] = value;
        }
        // A row without a birth date gets 1 January 1900; an unreadable one keeps that date and is
        // flagged rather than refused.
        row.birthDate = QDate(1900, 1, 1);
        const QString birth = row.Value(TImportField::DatumNarozeni).trimmed();
        if (!birth.isEmpty()) {
            const QDate date = Date(birth);
            if (date.isValid())
                row.birthDate = date;
            else
                row.birthDateUnreadable = true;
        }
        const QString balance = row.Value(TImportField::Zustatek).trimmed();
        if (!balance.isEmpty()) {
            // An unreadable balance leaves row.balance empty and adds a refusal; a blank one adds
            // none.
            row.balance = Amount(balance);
            if (!row.balance)
                refuse(TImportField::Zustatek, u"\"%1\" není částka."_s.arg(balance));
        }
        for (int list = 0; list < kCodeListCount; ++list) {
            const TImportField field = FieldOf(TCodeList(list));
            if (!options.Has(field))
                continue;
            const QString &text = row.Value(field);
            // A blank cell is collected too, as an empty text, the first time it appears.
            if (!result.codeTexts[list].contains(text))
                result.codeTexts[list].append(text);
        }
        result.rows.append(row);
    }
    return result;
}

QStringList TDelimitedImport::TResult::Cells(const TImportRow &row) const
{
    QStringList cells;
    cells.reserve(gridFields.size());
    for (const TImportField field : gridFields)
        cells.append(row.Value(field));
    return cells;
}
