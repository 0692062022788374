#include "CodePage.h"

#include <QStringDecoder>
#include <QStringEncoder>

QByteArray ToProgramCodePage(const QString &text)
{
    QStringEncoder encoder("windows-1250");
    return encoder.encode(text);
}

QString FromProgramCodePage(const QByteArray &bytes)
{
    QStringDecoder decoder("windows-1250");
    return decoder.decode(bytes);
}

bool FitsProgramCodePage(const QString &text)
{
    QStringEncoder encoder("windows-1250");
    const QByteArray bytes = encoder.encode(text);
    return !encoder.hasError() && FromProgramCodePage(bytes) == text;
}

QString DecodeTextFile(const QByteArray &bytes)
{
    if (bytes.startsWith("\xFF\xFE")) {
        QStringDecoder decoder(QStringDecoder::Utf16LE);
        return decoder.decode(bytes.mid(2));
    }
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        QStringDecoder decoder(QStringDecoder::Utf8);
        return decoder.decode(bytes.mid(3));
    }
    // Files of newer systems come as UTF-8 without a mark; CP1250 text with Czech letters is
    // practically never valid UTF-8, so the test does not mistake one for the other.
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return FromProgramCodePage(bytes);
}
