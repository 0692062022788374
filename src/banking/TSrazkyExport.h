#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

#include <optional>

// The payroll file of the deductions, without a database: each boarder's value from his row,
// his line in the employer's format and the whole file (CP1250, CR LF after every line). Every
// refusal names what is wrong; a refused file writes nothing.
class TSrazkyExport
{
public:
    // Where the rows come from: 1 the customer overview "tarmo", 2 "KeltoExp", 3 "RastExp".
    enum class TFormat { Nugget, Vema, Fonda, Pelvo, Sirbo };

    struct TRow
    {
        int boarderId = 0;
        QString name; // source 1 only
        QString varSymbol;
        double amount = 0; // Castka or Srazka as read
    };

    // Set.ini section Tarmo.
    struct TTarmo
    {
        double castka = 50;
        double dot = 22.5;
        int neg = 1;
        int pos = 1;
    };

    // The fields of the page shown.
    struct TPage
    {
        QString company;   // "Podnik :"
        QString period;    // "Období (mmrrrr) :"
        QString component; // "Mzdová složka :"
        QString number;    // "Číslo podniku :"
    };

    // A boarder's deduction as his line writes it: what the booking credits him.
    struct TDeducted
    {
        int boarderId = 0;
        QString varSymbol;
        QString name;
        qint64 hellers = 0;
    };

    struct TFile
    {
        QByteArray bytes;
        int lines = 0;
        QList<TDeducted> deducted; // one per line, in the file's order
        qint64 hellers = 0;        // their sum
        QString refusal; // an error: nothing to write
        QString warning; // the negative deduction: nothing to write
        bool Ok() const { return refusal.isEmpty() && warning.isEmpty(); }
    };

    static const QString VemaHeader;

    // The value of a row before the format's own rounding: source 1 amount ÷ Castka × Dot by
    // the rounding modes (a positive value by the mode of Neg, a negative one by that of Pos),
    // source 2 the amount, source 3 the amount rounded to hellers. `exact` receives the value
    // before rounding, whose sign decides.
    static double Value(int source, double amount, const TTarmo &tarmo, double *exact = nullptr);

    // The line of one row with its value v > 0, or nothing when v rounds to 0 in the format;
    // `refusal` receives why a line cannot be written.
    static std::optional<QString> Line(TFormat format, const TPage &page, int source,
                                       const TRow &row, double v, QString *refusal);

    // A refusal of the page fields for the format, else empty.
    static QString CheckPage(TFormat format, const TPage &page);

    // The whole file of the rows in their order.
    static TFile Assemble(TFormat format, const TPage &page, int source, const QList<TRow> &rows,
                          const TTarmo &tarmo);
    // The file of rows whose amounts are the values already (a stored booking read back).
    static TFile AssembleValues(TFormat format, const TPage &page, int source,
                                const QList<TRow> &rows);
    // The value a line of the format writes, in hellers.
    static qint64 WrittenHellers(TFormat format, double v);

    // The name the save dialog proposes, with its extension.
    static QString ProposedName(TFormat format, const QDate &today);

    // A value in units of its last decimal written with the separator, "-0,45" for -45 and 2.
    static QString FixedText(qint64 units, int decimals, QChar separator);
};
