#include "base/ProgramLocale.h"
#include "base/TProgram.h"
#include "base/TVersionInfo.h"
#include "ui/QtTranslations.h"
#include "ui/TStartup.h"
#include "ui/TWidgetDialogPresenter.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Obrisk"));
    QApplication::setOrganizationName(QStringLiteral("TorvikSQL"));
    QApplication::setApplicationVersion(TVersionInfo::OfProgram().Text());
    QLocale::setDefault(ProgramLocale());
    InstallQtTranslations();
    TWidgetDialogPresenter dialogs;
    SetDialogPresenter(&dialogs);

    TStartup startup(QApplication::arguments());
    if (!startup.Run() || TProgram::QuitRequested())
        return 0;
    return QApplication::exec();
}
