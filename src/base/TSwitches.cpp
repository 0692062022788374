/*
 * Looks switches up in the argument list ignoring case; Value returns the argument after the first
 * match that has one.
 */
#include "TSwitches.h"

bool TSwitches::Has(const QString &name) const
{
    return m_arguments.contains(name, Qt::CaseInsensitive);
}

QString TSwitches::Value(const QString &name) const
{
    for (qsizetype i = 0; i + 1 < m_arguments.size(); ++i) {
        if (m_arguments.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return m_arguments.at(i + 1);
    }
    return {};
}
