#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

// The statement formats, as `timportplatby.BankaID` stores them.
enum TBankaId : int { kBankaNeznamy = 0, kBankaKbBest = 1, kBankaCsobAbo = 2 };

// One line of a statement file as it goes into `timportplatby`.
struct TStatementLine
{
    int lineNumber = 0; // 1-based
    bool item = false;  // a payment item ("52" / "075"); otherwise any other line
    int bankaId = kBankaNeznamy;
    QDate vypisDatum; // the statement record's date in force on this line
    QDate datum;      // booking date; the statement date on other lines
    QString amountText; // "-0000001234.50"; "0" on other lines
    qint64 hellers = 0;
    QString ucet;
    QString kodBanky;
    QString variabilniSymbol;
    QString text;
    QString reference; // the bank's own reference of the item (ABO), trimmed; empty in KB
    QString raw;       // the whole line as read
};

// A statement record and what it says of itself, amounts in hellers. ABO ("074") records carry
// the account, both balances and both turnovers; KB BEST records carry none of it (`totals`).
struct TStatementRecord
{
    int lineIndex = 0; // into TParsedStatement::lines
    QDate vypisDatum;
    bool totals = false;
    QString account; // 16 digits as in the file
    qint64 opening = 0;
    qint64 closing = 0;
    // The turnovers as the bank counts them: debits less the stornos of debits, credits less
    // the stornos of credits; negative where the stornos outweigh.
    qint64 debits = 0;
    qint64 credits = 0;
    // The same of the items that follow the record up to the next one.
    qint64 itemDebits = 0;
    qint64 itemCredits = 0;
};

// A parsed file: its lines, or the Czech refusal that names the line at fault.
struct TParsedStatement
{
    int bankaId = kBankaNeznamy;
    QList<TStatementLine> lines;
    QList<TStatementRecord> records;
    QString error;

    bool Ok() const { return error.isEmpty(); }
    // The statement dates of the file, in file order, each once.
    QList<QDate> StatementDates() const;
    int ItemCount() const;
    qint64 ItemHellers() const;
};

// The readers of the KB BEST and ČSOB ABO statement files: no database, no window, no dialog.
namespace TStatementParser {

// The longest line kept whole by the five raw pieces of 255 characters.
inline constexpr int kMaxLineLength = 5 * 255;

// The bytes read in CP1250 whatever the machine's locale, one character per byte; the five bytes
// CP1250 leaves undefined become U+0081, U+0083, U+0088, U+0090 and U+0098. Valid UTF-8 with
// letters beyond ASCII is read as UTF-8 (a leading byte order mark left out).
QString DecodeStatementText(const QByteArray &bytes);
// Lines split at CR LF, lone CR or lone LF; the empty lines at the very end left out.
QStringList SplitStatementLines(const QString &text);
// kBankaKbBest, kBankaCsobAbo, or kBankaNeznamy (also for an empty file).
int DetectStatementFormat(const QByteArray &bytes);
// The whole file, or a refusal. `today` places the two-digit years of ABO dates.
TParsedStatement ParseStatement(const QByteArray &bytes, const QDate &today);
// Reads the account, balances and turnovers of an ABO statement record ("074"); false when one
// of them is not all there.
bool ReadAboTotals(const QString &line, TStatementRecord &record);
// The year ending in those two digits that lies within fifty years of `today`'s.
int WindowedYear(int twoDigits, const QDate &today);

} // namespace TStatementParser
