#include "base/ProgramLocale.h"
#include "base/SeatFolder.h"
#include "base/TDialogs.h"
#include "base/TProgram.h"
#include "base/TVersionInfo.h"
#include "ui/QtTranslations.h"
#include "ui/TStartup.h"
#include "ui/TWidgetDialogPresenter.h"

#include <QApplication>
#include <QIcon>

#include <cstdio>
#include <cstring>

int main(int argc, char *argv[])
{
    // Asked by the updater and by publishing, on machines without a display: answered before
    // anything else starts. Four numbers, so that the flags of a build never change the answer.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        const TVersionInfo version = TVersionInfo::OfProgram();
        std::printf("Obrisk %d.%d.%d.%d\n", version.Major, version.Minor, version.Release,
                    version.Build);
        return 0;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Obrisk"));
    QApplication::setOrganizationName(QStringLiteral("TorvikSQL"));
    QApplication::setApplicationVersion(TVersionInfo::OfProgram().Text());
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/cz.velimo.Obrisk.svg")));
    QGuiApplication::setDesktopFileName(QStringLiteral("cz.velimo.Obrisk"));
    InstallCzechQt();
    TWidgetDialogPresenter dialogs;
    SetDialogPresenter(&dialogs);

    // The seat's files go to --seat, the program's own folder or the operator's data folder,
    // never into an install folder.
    QStringList arguments = QApplication::arguments();
    QString seat;
    if (!TakeSeatSwitch(arguments, &seat)) {
        ShowError(QStringLiteral("Volbě --seat chybí složka."));
        return 2;
    }
    const TSeatFolderChoice folder = ChooseSeatFolder(seat, QApplication::applicationDirPath());
    if (!folder.error.isEmpty()) {
        ShowError(folder.error);
        return 2;
    }
    TProgram::SetFolder(folder.folder);

    TStartup startup(arguments);
    if (!startup.Run() || TProgram::QuitRequested())
        return 0;
    return QApplication::exec();
}
