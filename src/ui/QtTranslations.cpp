/*
 * Sets the program's locale as Qt's default and installs Qt's own Czech translation from Qt's
 * translations folder, ignoring whether that load succeeds.
 */
#include "QtTranslations.h"

#include "base/ProgramLocale.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

bool InstallQtTranslations()
{
    // The application owns the translator for its whole life.
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral("qtbase_cs"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        // A translator that failed to load is freed at once, so nothing is installed.
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

void InstallCzechQt()
{
    QLocale::setDefault(ProgramLocale());
    InstallQtTranslations();
}
