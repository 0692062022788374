// Neuvo: installs an update archive of Obrisk over the folder it stands in, then starts Obrisk.
//   Neuvo [--seat DIR] ARCHIVE   the update (the seat is handed to the restarted Obrisk)
//   Neuvo --rollback             the previous version put back
//   Neuvo --check ARCHIVE        whether the archive may be installed here: exit 0, or 1 with
//                                the reason on standard output (the program asks before offering)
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

    if (arguments.value(0) == u"--check"_s && arguments.size() == 2) {
        TNeuvoArchive archive(arguments.at(1), TNeuvoInstall::TrustIn(folder));
        if (archive.Verify())
            return 0;
        QTextStream(stdout) << archive.Error() << Qt::endl;
        return 1;
    }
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
