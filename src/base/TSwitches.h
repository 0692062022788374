#pragma once

#include <QStringList>

// The program's command-line switches: bare words, present when any argument (the program path
// included) equals them ignoring case; a switch with a value takes the argument after it.
class TSwitches
{
public:
    explicit TSwitches(const QStringList &arguments) : m_arguments(arguments) {}

    bool Has(const QString &name) const;
    // The argument after the switch; empty when the switch is absent or last.
    QString Value(const QString &name) const;

private:
    QStringList m_arguments;
};
