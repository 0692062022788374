// Neuvo: installs an update archive of Obrisk over the folder it stands in, then starts Obrisk.
//   Neuvo [--seat DIR] ARCHIVE   the update (the seat is handed to the restarted Obrisk)
//   Neuvo --rollback             the previous version put back
#include "TNeuvoInstall.h"
#include "TfMain.h"

#include <QApplication>
#include <QTextStream>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QStringList arguments = QApplication::arguments().mid(1);
    const QString folder = QApplication::applicationDirPath();

    if (arguments.value(0) == u"--rollback"_s) {
        TNeuvoInstall::TOptions options;
        options.folder = folder;
        TNeuvoInstall install(options);
        if (install.Rollback())
            return 0;
        QTextStream(stderr) << "Neuvo: " << install.Error() << Qt::endl;
        return 1;
    }
    QStringList programArguments;
    if (arguments.value(0) == u"--seat"_s && arguments.size() >= 2) {
        programArguments << arguments.takeFirst();
        programArguments << arguments.takeFirst();
    }
    if (arguments.isEmpty() || arguments.first().isEmpty()) {
        ShowEmptyParameterBox();
        return 0;
    }
    TNeuvoInstall::TOptions options;
    options.folder = folder;
    options.archive = arguments.first();
    options.programArguments = programArguments;
    TfMain window(options);
    QObject::connect(&window, &TfMain::Finished, &app, [&app] { app.quit(); });
    window.show();
    return QApplication::exec();
}
