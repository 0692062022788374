/*
 * Builds the Czech locale once, without the digit-group separator, and hands the same object to
 * every caller.
 */
#include "ProgramLocale.h"

const QLocale &ProgramLocale()
{
    static const QLocale locale = [] {
        QLocale czech(QLocale::Czech, QLocale::Czechia);
        czech.setNumberOptions(QLocale::OmitGroupSeparator);
        return czech;
    }();
    return locale;
}
