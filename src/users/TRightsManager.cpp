/*
 * Answers rights questions against the stored text, decoding it again on each cache miss. The
 * static helpers turn a stored text of either form into plain "0"/"1" positions padded to 45.
 */
#include "TRightsManager.h"

#include <QStringList>

bool TRightsManager::HasRight(int code) const
{
    // One-entry cache. Asking for the same code twice in a row skips decoding. Since -1 is never a
    // valid code, the first question after SetRights always recomputes.
    if (code == m_lastCode)
        return m_lastAnswer;
    bool answer = false;
    if (code >= 1 && code <= RightCount) {
        const QString decoded = DecodeRights(m_rightsText);
        // A code outside 1..45 or past the decoded text is false, and that false is cached too.
        // For example, "101" normalizes to "101" followed by 42 zeros, so HasRight(3) is true and
        // HasRight(2) is false.
        answer = code <= decoded.size() && decoded.at(code - 1) == u'1';
    }
    m_lastCode = code;
    m_lastAnswer = answer;
    return answer;
}

void TRightsManager::SetRights(const QString &rightsText)
{
    m_rightsText = rightsText;
    m_lastCode = -1;
    m_lastAnswer = false;
}

QString TRightsManager::NormalizeRights(const QString &text)
{
    return text.size() >= RightCount ? text : text.leftJustified(RightCount, u'0');
}

QString TRightsManager::DecodeRights(const QString &text)
{
    // An empty text counts as plain, so it decodes to 45 zeros.
    const bool plain = std::all_of(text.begin(), text.end(),
                                   [](QChar c) { return c == u'0' || c == u'1'; });
    if (plain)
        return NormalizeRights(text);

    const QString error = QStringLiteral("<Error Decrypting>");
    QString rest = text;
    std::reverse(rest.begin(), rest.end());
    rest += u'O';
    QStringList parts = rest.split(u'O');
    // The last piece is what follows the separator appended above.
    parts.removeLast();
    if (parts.isEmpty())
        return error;
    bool ok = false;
    // The first piece, read as hex and divided by 63, is the starting key. Each later piece, read
    // as hex, gives one character and adds that character's code to the key.
    qint64 key = parts.takeFirst().toLongLong(&ok, 16) / 63;
    if (!ok || key < 500)
        return error;
    QString plainHex;
    // What remains after each removed part must be more than one character.
    QString remaining = parts.join(u'O') + u'O';
    while (remaining.size() > 1 && !parts.isEmpty()) {
        const qint64 value = parts.takeFirst().toLongLong(&ok, 16);
        if (!ok)
            return error;
        const qint64 quotient = (value + 32) / key;
        const QChar c = QChar(char16_t(quotient & 0xFF));
        plainHex += c;
        key += c.unicode();
        remaining = parts.isEmpty() ? QString() : parts.join(u'O') + u'O';
    }
    const qulonglong number = plainHex.toULongLong(&ok, 16);
    if (!ok)
        return error;
    // The collected hex characters form one number, and its binary digits, highest first, become
    // the positions. For example, "5" gives "101", which is then padded to 45.
    return NormalizeRights(QString::number(number, 2));
}
