#include "app/TVersionInfo.h"

#include <QApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Obrisk"));
    QApplication::setOrganizationName(QStringLiteral("TorvikSQL"));
    QApplication::setApplicationVersion(TVersionInfo::OfProgram().Text());

    // The start-up sequence (connection, structure upgrade, log-in, main window) is not built
    // yet; until it is, the program only reports its version and ends.
    QTextStream(stdout) << QApplication::applicationName() << u' '
                        << QApplication::applicationVersion() << Qt::endl;
    return 0;
}
