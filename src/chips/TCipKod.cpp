/*
 * Converts chip codes between notations. HexValue maps one character to its digit value, and
 * IsHex, built on it, gates Duha and Decimal, which return empty text for input that fails it;
 * FromDecimal does its own digit check, and ReversedPairs checks nothing.
 */
#include "TCipKod.h"

#include "base/TextRoutines.h"

using namespace Qt::StringLiterals;

namespace {

// Gives the value 0..15 for 0-9, A-F or a-f, and -1 for any other character, which IsHex reads as
// not hexadecimal.
int HexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}

} // namespace

bool TCipKod::IsHex(const QString &text)
{
    for (QChar c : text) {
        if (HexValue(c) < 0)
            return false;
    }
    // An empty text passes the loop untouched, so it is rejected here.
    return !text.isEmpty();
}

QString TCipKod::Duha(const QString &code)
{
    if (!IsHex(code))
        return {};
    // Indexed by the value HexValue gives, so each digit becomes the entry at its value.
    static const char16_t kReversed[] = u"084C2A6E195D3B7F";
    QString result;
    result.reserve(code.size());
    for (QChar c : code)
        result.append(QChar(kReversed[HexValue(c)]));
    return PadText(u"0"_s, result, 8, true);
}

QString TCipKod::Decimal(const QString &code)
{
    // Up to 16 digits fit the unsigned 64-bit value; a longer text is no chip code.
    if (!IsHex(code) || code.size() > 16)
        return {};
    bool ok = false;
    const quint64 value = code.toULongLong(&ok, 16);
    return ok ? QString::number(value) : QString();
}

std::optional<QString> TCipKod::FromDecimal(const QString &decimal)
{
    // Ten digits can still exceed 32 bits: "4294967295" gives "FFFFFFFF", "4294967296" gives
    // nothing.
    if (decimal.isEmpty() || decimal.size() > 10 || !IsDigits(decimal))
        return std::nullopt;
    const quint64 value = decimal.toULongLong();
    if (value > 0xFFFFFFFFull)
        return std::nullopt;
    return PadText(u"0"_s, QString::number(value, 16).toUpper(), 8, true);
}

QString TCipKod::ReversedPairs(const QString &code)
{
    QString result;
    result.reserve(code.size());
    // Walks from the end two characters at a time; an odd length leaves one character at the
    // front, so "12345" gives "45", "23", "1": "45231".
    for (qsizetype end = code.size(); end > 0; end -= 2)
        result.append(code.mid(qMax<qsizetype>(0, end - 2), end >= 2 ? 2 : end));
    return result;
}
