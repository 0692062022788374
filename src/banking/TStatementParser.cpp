#include "TStatementParser.h"

#include <QStringDecoder>

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace {

// Positions of the formats' fields: 1-based first character and length.
struct TField
{
    int from;
    int length;
};

constexpr TField kKbStatementDate{19, 8};
constexpr TField kKbAccount{24, 16};
constexpr TField kKbBankCode{43, 4};
constexpr TField kKbDirection{47, 1};
constexpr TField kKbCrowns{51, 13};
constexpr TField kKbHundredths{64, 2};
constexpr TField kKbSymbol{118, 10};
constexpr TField kKbBookingDate{176, 8};
constexpr TField kKbText{440, 30};

constexpr TField kAboStatementDate{109, 6};
constexpr TField kAboOwnAccount{4, 16};
constexpr TField kAboOpening{46, 14};
constexpr TField kAboOpeningSign{60, 1};
constexpr TField kAboClosing{61, 14};
constexpr TField kAboClosingSign{75, 1};
constexpr TField kAboDebits{76, 14};
constexpr TField kAboDebitsSign{90, 1};
constexpr TField kAboCredits{91, 14};
constexpr TField kAboCreditsSign{105, 1};
constexpr TField kAboAccount{20, 16};
constexpr TField kAboReference{36, 13};
constexpr TField kAboCrowns{49, 10};
constexpr TField kAboHundredths{59, 2};
constexpr TField kAboCode{61, 1};
constexpr TField kAboSymbol{62, 10};
constexpr TField kAboBankCode{74, 4};
constexpr TField kAboText{98, 20};
constexpr TField kAboBookingDate{123, 6};

// What the line holds there, shorter or empty where the line ends earlier.
QString Piece(const QString &line, TField field)
{
    return line.mid(field.from - 1, field.length);
}

// The whole field, or nothing when the line ends inside it.
bool WholePiece(const QString &line, TField field, QString &out)
{
    out = Piece(line, field);
    return out.size() == field.length;
}

bool AllDigits(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

// "yyyymmdd"
QDate ReadLongDate(const QString &text)
{
    if (text.size() != 8 || !AllDigits(text))
        return {};
    return QDate(text.left(4).toInt(), text.mid(4, 2).toInt(), text.mid(6, 2).toInt());
}

// "ddmmyy"
QDate ReadShortDate(const QString &text, const QDate &today)
{
    if (text.size() != 6 || !AllDigits(text))
        return {};
    return QDate(TStatementParser::WindowedYear(text.mid(4, 2).toInt(), today),
                 text.mid(2, 2).toInt(), text.left(2).toInt());
}

const std::array<QChar, 256> &Cp1250Table()
{
    static const std::array<QChar, 256> table = [] {
        std::array<QChar, 256> t{};
        for (int b = 0; b < 256; ++b) {
            QStringDecoder decoder("windows-1250");
            const char byte = char(b);
            const QString one = decoder.decode(QByteArrayView(&byte, 1));
            // Bytes CP1250 leaves undefined keep their own value, so that positions never shift.
            t[size_t(b)] = (one.size() == 1 && one.at(0) != QChar::ReplacementCharacter)
                               ? one.at(0)
                               : QChar(char16_t(b));
        }
        return t;
    }();
    return table;
}

// An amount in hellers with its sign field ("-" negative, anything else positive); false when
// the digits are not all there.
bool ReadSignedHellers(const QString &line, TField digits, TField sign, qint64 &hellers)
{
    QString text;
    if (!WholePiece(line, digits, text) || !AllDigits(text))
        return false;
    hellers = text.toLongLong();
    if (Piece(line, sign) == u"-"_s)
        hellers = -hellers;
    return true;
}

// What an item's accounting code says: the side of the account it is booked on and whether it
// takes back an earlier item of that side. KB: 0 debit, 1 credit, 2 storno of a debit, 3 storno
// of a credit; ABO: 1 debit, 2 credit, 4 storno of a debit, 5 storno of a credit. Any other code
// counts as a credit, as the item's amount is then kept positive.
struct TBooking
{
    bool debitSide = false;
    bool storno = false;
};

TBooking ReadBooking(const QString &code, bool kb)
{
    if (code == (kb ? u"0"_s : u"1"_s))
        return {true, false};
    if (code == (kb ? u"2"_s : u"4"_s))
        return {true, true};
    if (code == (kb ? u"3"_s : u"5"_s))
        return {false, true};
    return {};
}

QString LineMessage(const QString &format, int line, const QString &text = {})
{
    QString message = format;
    message.replace(u"%1"_s, QString::number(line));
    message.replace(u"%2"_s, text);
    return message;
}

} // namespace

QList<QDate> TParsedStatement::StatementDates() const
{
    QList<QDate> dates;
    for (const TStatementLine &line : lines) {
        if (!dates.contains(line.vypisDatum))
            dates.append(line.vypisDatum);
    }
    return dates;
}

int TParsedStatement::ItemCount() const
{
    int count = 0;
    for (const TStatementLine &line : lines)
        count += line.item ? 1 : 0;
    return count;
}

qint64 TParsedStatement::ItemHellers() const
{
    qint64 sum = 0;
    for (const TStatementLine &line : lines)
        sum += line.hellers;
    return sum;
}

namespace TStatementParser {

QString DecodeStatementText(const QByteArray &bytes)
{
    // A file saved again by an editor or written by a web bank may come in UTF-8. CP1250 text
    // with Czech letters is hardly ever valid UTF-8, so valid UTF-8 with letters beyond ASCII is
    // read as such; the fields then lie at the same characters as in CP1250.
    const bool ascii
        = std::all_of(bytes.begin(), bytes.end(), [](char byte) { return uchar(byte) < 0x80; });
    if (!ascii) {
        QStringDecoder utf8(QStringDecoder::Utf8);
        QString text = utf8.decode(bytes);
        if (!utf8.hasError())
            return text;
    }
    const auto &table = Cp1250Table();
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (char byte : bytes)
        *out++ = table[uchar(byte)];
    return text;
}

QStringList SplitStatementLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < size && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < size)
        lines.append(text.mid(start));
    // A blank line after the trailer must not hide it.
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

namespace {

int DetectLines(const QStringList &lines)
{
    if (lines.isEmpty())
        return kBankaNeznamy;
    if (lines.first().startsWith(u"HO"_s) && lines.last().startsWith(u"TO"_s))
        return kBankaKbBest;
    if (lines.first().startsWith(u"074"_s))
        return kBankaCsobAbo;
    return kBankaNeznamy;
}

} // namespace

int DetectStatementFormat(const QByteArray &bytes)
{
    return DetectLines(SplitStatementLines(DecodeStatementText(bytes)));
}

bool ReadAboTotals(const QString &line, TStatementRecord &record)
{
    record.totals = WholePiece(line, kAboOwnAccount, record.account) && AllDigits(record.account)
                    && ReadSignedHellers(line, kAboOpening, kAboOpeningSign, record.opening)
                    && ReadSignedHellers(line, kAboClosing, kAboClosingSign, record.closing)
                    && ReadSignedHellers(line, kAboDebits, kAboDebitsSign, record.debits)
                    && ReadSignedHellers(line, kAboCredits, kAboCreditsSign, record.credits);
    // Turnovers are net of their stornos: a minus says the stornos outweigh, as the items do.
    // Some banks sign every debit turnover with a minus, meaning only that it is a debit: the
    // balances tell which reading the bank meant.
    if (record.totals && record.debits < 0
        && record.opening + record.credits - record.debits != record.closing
        && record.opening + record.credits + record.debits == record.closing)
        record.debits = -record.debits;
    return record.totals;
}

int WindowedYear(int twoDigits, const QDate &today)
{
    const int base = today.year() - 50;
    return base + ((twoDigits - base % 100) % 100 + 100) % 100;
}

TParsedStatement ParseStatement(const QByteArray &bytes, const QDate &today)
{
    TParsedStatement result;
    const QStringList lines = SplitStatementLines(DecodeStatementText(bytes));
    result.bankaId = DetectLines(lines);
    if (result.bankaId == kBankaNeznamy) {
        // A KB file without its trailer was cut in transfer: say so, so that the complete
        // file is fetched instead of the format being doubted.
        result.error = !lines.isEmpty() && lines.first().startsWith(u"HO"_s)
                           ? u"Soubor výpisu KB BEST je neúplný: chybí závěrečný záznam „TO“."_s
                           : u"Neznámý formát souboru."_s;
        return result;
    }
    const bool kb = result.bankaId == kBankaKbBest;
    const QString statementMark = kb ? u"51"_s : u"074"_s;
    const QString itemMark = kb ? u"52"_s : u"075"_s;
    const TField statementDateField = kb ? kKbStatementDate : kAboStatementDate;

    QDate firstStatementDate;
    QDate statementDate;
    result.lines.reserve(lines.size());
    for (int i = 0; i < lines.size(); ++i) {
        const QString &raw = lines.at(i);
        const int number = i + 1;
        if (raw.size() > kMaxLineLength) {
            result.error = LineMessage(u"Řádek %1 je delší než 1275 znaků."_s, number);
            return result;
        }
        TStatementLine line;
        line.lineNumber = number;
        line.bankaId = result.bankaId;
        line.raw = raw;
        if (raw.startsWith(statementMark)) {
            const QString dateText = Piece(raw, statementDateField);
            statementDate = kb ? ReadLongDate(dateText) : ReadShortDate(dateText, today);
            if (!statementDate.isValid()) {
                result.error = LineMessage(u"Řádek %1: chybné datum výpisu „%2“."_s, number,
                                           dateText);
                return result;
            }
            if (!firstStatementDate.isValid())
                firstStatementDate = statementDate;
            TStatementRecord record;
            record.lineIndex = int(result.lines.size());
            record.vypisDatum = statementDate;
            if (!kb) {
                // Without its balances and turnovers nothing shows a statement cut short.
                if (!ReadAboTotals(raw, record)) {
                    result.error = LineMessage(
                        u"Řádek %1: záznam výpisu nemá úplné zůstatky a obraty."_s, number);
                    return result;
                }
            }
            result.records.append(record);
        }
        line.vypisDatum = statementDate;
        if (raw.startsWith(itemMark)) {
            line.item = true;
            const TField crownsField = kb ? kKbCrowns : kAboCrowns;
            const TField hundredthsField = kb ? kKbHundredths : kAboHundredths;
            QString crowns;
            QString hundredths;
            if (!WholePiece(raw, crownsField, crowns) || !WholePiece(raw, hundredthsField, hundredths)
                || !AllDigits(crowns) || !AllDigits(hundredths)) {
                result.error = LineMessage(u"Řádek %1: položka nemá úplnou částku."_s, number);
                return result;
            }
            QString code;
            if (!WholePiece(raw, kb ? kKbDirection : kAboCode, code)) {
                result.error = LineMessage(u"Řádek %1: položce chybí kód zaúčtování."_s, number);
                return result;
            }
            // Debits and the stornos of credits lower the balance; a storno left positive
            // would credit the boarder a second time when paired.
            const TBooking booking = ReadBooking(code, kb);
            const bool negative = booking.debitSide != booking.storno;
            const QString dateText = Piece(raw, kb ? kKbBookingDate : kAboBookingDate);
            line.datum = kb ? ReadLongDate(dateText) : ReadShortDate(dateText, today);
            if (!line.datum.isValid()) {
                result.error = LineMessage(u"Řádek %1: chybné datum zaúčtování „%2“."_s, number,
                                           dateText);
                return result;
            }
            line.amountText = (negative ? u"-"_s : QString()) + crowns + u'.' + hundredths;
            line.hellers = crowns.toLongLong() * 100 + hundredths.toInt();
            if (negative)
                line.hellers = -line.hellers;
            line.ucet = Piece(raw, kb ? kKbAccount : kAboAccount);
            line.kodBanky = Piece(raw, kb ? kKbBankCode : kAboBankCode);
            line.variabilniSymbol = Piece(raw, kb ? kKbSymbol : kAboSymbol);
            line.text = Piece(raw, kb ? kKbText : kAboText);
            if (!kb)
                line.reference = Piece(raw, kAboReference).trimmed();
            if (!result.records.isEmpty()) {
                // The bank's turnovers net each storno against its own side: a storno of a
                // credit lowers the credit turnover, not raises the debit one.
                TStatementRecord &record = result.records.last();
                const qint64 amount = qAbs(line.hellers);
                (booking.debitSide ? record.itemDebits : record.itemCredits)
                    += booking.storno ? -amount : amount;
            }
        } else {
            line.amountText = u"0"_s;
        }
        result.lines.append(line);
    }
    if (!firstStatementDate.isValid()) {
        result.lines.clear();
        result.records.clear();
        result.error = u"Soubor výpisu neobsahuje záznam výpisu s datem výpisu."_s;
        return result;
    }
    // Lines before the first statement record (the file header) belong to it.
    for (TStatementLine &line : result.lines) {
        if (!line.vypisDatum.isValid())
            line.vypisDatum = firstStatementDate;
        if (!line.item)
            line.datum = line.vypisDatum;
    }
    return result;
}

} // namespace TStatementParser
