#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// One e-mail as the mail standards want it written: UTF-8 text, a subject in RFC 2047 encoded
// words when it is not plain ASCII, the body quoted-printable with lines of at most 76
// characters, CR LF line ends, and an unsubscribe link (List-Unsubscribe) when given.
class TMailMessage
{
public:
    QString fromName; // the canteen's name
    QString fromAddress;
    QString to;
    QString subject;
    QString body; // lines separated by "\n"
    QString unsubscribe; // address of the page that ends this kind of notice; may be empty
    QDateTime date;      // with its offset from UTC
    QString messageId;   // "<…@…>"; empty: none

    QByteArray Compose() const;

    // "=?UTF-8?B?…?=" words of at most 75 characters, folded with CR LF and a blank; plain
    // ASCII text as it is.
    static QByteArray EncodedWords(const QString &text);
    static QByteArray QuotedPrintable(const QString &text);
};
