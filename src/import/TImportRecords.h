#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include <array>
#include <optional>

// The neutral records the import parsers give and the writer takes: no database, no widget.

// A line the parser will not take, as the operator is told: the line as he counts it (from 1),
// the field's heading as the window shows it and a Czech sentence.
struct TImportRefusal
{
    int line = 0;
    QString field; // empty when the whole line is meant
    QString text;

    // "Řádek 12, pole "Kód": "12A4" není desítkové číslo."
    QString Message() const
    {
        if (field.isEmpty())
            return QStringLiteral("Řádek %1: %2").arg(line).arg(text);
        return QStringLiteral("Řádek %1, pole \"%2\": %3").arg(line).arg(field, text);
    }
};

// The twenty fields of the column map, in the map's order.
enum class TImportField {
    Jmeno, Prijmeni, VarSymbol, CisloCipu, KodCipu, Kategorie, Skupina, Trida, ZpusobPlatby, EvCislo,
    Zustatek, DatumNarozeni, Ulice, Psc, Mesto, Telefon, Predcisli, CisloUctu, SpecSymbol, Vydejna
};
inline constexpr int kImportFieldCount = 20;

// The five fields that map onto code lists, in the order of their lists.
enum class TCodeList { Kategorie, Skupina, Trida, ZpusobPlatby, Vydejna };
inline constexpr int kCodeListCount = 5;

// One data line of a delimited file as the preview shows it.
struct TImportRow
{
    int line = 0;                                  // in the file, from 1
    std::array<QString, kImportFieldCount> values; // by TImportField; empty when not mapped
    QDate birthDate;                               // 1 January 1900 when empty or unreadable
    bool birthDateUnreadable = false;              // a text was there but no date
    std::optional<double> balance;                 // in hellers' precision; none when empty

    const QString &Value(TImportField field) const { return values.at(int(field)); }
};
