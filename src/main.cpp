#include "app/ProgramLocale.h"
#include "app/TProgram.h"
#include "app/TVersionInfo.h"
#include "ui/TStartup.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Obrisk"));
    QApplication::setOrganizationName(QStringLiteral("TorvikSQL"));
    QApplication::setApplicationVersion(TVersionInfo::OfProgram().Text());
    QLocale::setDefault(ProgramLocale());

    TStartup startup(QApplication::arguments());
    if (!startup.Run() || TProgram::QuitRequested())
        return 0;
    return QApplication::exec();
}
