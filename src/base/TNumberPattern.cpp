#include "TNumberPattern.h"

namespace {

// The stored prefix and suffix were edited in multi-line fields; a stray line break must not
// end up inside a number.
QString WithoutLineBreaks(QString text)
{
    text.remove(u'\r');
    text.remove(u'\n');
    return text;
}

} // namespace

QChar TNumberPattern::FillChar() const
{
    return fill.isEmpty() ? QChar(u'0') : fill.front();
}

QString TNumberPattern::Number() const
{
    return WithoutLineBreaks(prefix) + QString::number(counter).rightJustified(length, FillChar())
           + WithoutLineBreaks(suffix);
}
