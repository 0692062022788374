/*
 * Builds the mail's bytes: Compose writes each header from a field, passing free text through
 * OneLine so it stays one line, the sender's name and the subject through EncodedWords, and the
 * body through QuotedPrintable, after the MIME headers and the blank line that ends the head.
 */
#include "TMailMessage.h"

#include <QLocale>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

// True only for printable ASCII (space to tilde) without "=?", which a reader would take for the
// start of an encoded word; an empty text counts as plain.
bool PlainAscii(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    }
    return !text.contains(u"=?"_s);
}

// A header line's value may carry no line break of its own: a name or subject with one could
// add headers.
QString OneLine(const QString &text)
{
    QString line = text;
    line.replace(u'\r', u' ').replace(u'\n', u' ');
    return line.simplified();
}

} // namespace

QByteArray TMailMessage::EncodedWords(const QString &text)
{
    if (PlainAscii(text))
        return text.toLatin1();
    // 45 bytes give 60 characters of base64, so each word stays within 75; a character's
    // bytes are never split between two words.
    QList<QByteArray> words;
    QByteArray chunk;
    for (qsizetype i = 0; i < text.size();) {
        // A surrogate pair is taken as one character so its four UTF-8 bytes stay in one word; a
        // lone high surrogate at the end is taken alone.
        const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QByteArray bytes = text.mid(i, length).toUtf8();
        // The chunk is closed before it would pass 45 bytes: with two-byte letters 22 fit (44
        // bytes) and the 23rd starts a new word.
        if (chunk.size() + bytes.size() > 45) {
            words.append("=?UTF-8?B?" + chunk.toBase64() + "?=");
            chunk.clear();
        }
        chunk += bytes;
        i += length;
    }
    if (!chunk.isEmpty())
        words.append("=?UTF-8?B?" + chunk.toBase64() + "?=");
    return words.join("\r\n ");
}

QByteArray TMailMessage::QuotedPrintable(const QString &text)
{
    QByteArray out;
    const QStringList lines = QString(text).remove(u'\r').split(u'\n');
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const QByteArray bytes = lines.at(n).toUtf8();
        QByteArray line;
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            const uchar c = uchar(bytes.at(i));
            const bool last = i == bytes.size() - 1;
            QByteArray piece;
            // A space or tab last on a line is encoded, since blanks at a line end may be dropped
            // in transport; "é" (bytes C3 A9) becomes "=C3=A9".
            if ((c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !last))
                piece = QByteArray(1, char(c));
            else
                piece = '=' + QByteArray::number(c, 16).toUpper().rightJustified(2, '0');
            // A soft break keeps every line within 76 characters with its "=".
            if (line.size() + piece.size() > 75) {
                out += line + "=\r\n";
                line.clear();
            }
            line += piece;
        }
        out += line;
        if (n + 1 < lines.size())
            out += "\r\n";
    }
    return out;
}

QByteArray TMailMessage::Compose() const
{
    const QLocale c = QLocale::c();
    // Minutes east of UTC: 7200 seconds give 120 and the zone "+0200", an offset of -90 minutes
    // gives "-0130".
    const int offset = date.offsetFromUtc() / 60;
    const QByteArray zone = (offset < 0 ? "-" : "+")
                            + QByteArray::number(qAbs(offset) / 60).rightJustified(2, '0')
                            + QByteArray::number(qAbs(offset) % 60).rightJustified(2, '0');
    QByteArray mail;
    mail += "From: " + EncodedWords(OneLine(fromName)) + " <" + OneLine(fromAddress).toUtf8()
            + ">\r\n";
    mail += "To: <" + OneLine(to).toUtf8() + ">\r\n";
    mail += "Subject: " + EncodedWords(OneLine(subject)) + "\r\n";
    // The C locale gives the English day and month names the Date header needs, whatever the
    // program's locale.
    mail += "Date: " + c.toString(date, u"ddd, dd MMM yyyy HH:mm:ss"_s).toLatin1() + ' ' + zone
            + "\r\n";
    if (!messageId.isEmpty())
        mail += "Message-ID: " + OneLine(messageId).toUtf8() + "\r\n";
    if (!unsubscribe.isEmpty())
        mail += "List-Unsubscribe: <" + OneLine(unsubscribe).toUtf8() + ">\r\n";
    mail += "MIME-Version: 1.0\r\n"
            "Content-Type: text/plain; charset=UTF-8\r\n"
            "Content-Transfer-Encoding: quoted-printable\r\n"
            "\r\n";
    // QuotedPrintable ends without a line break, so the last body line gets its CR LF here.
    mail += QuotedPrintable(body) + "\r\n";
    return mail;
}
