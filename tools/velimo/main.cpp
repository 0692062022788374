// velimo: the batch work of the canteen system without windows, for technicians working over SSH
// and for nightly jobs. See "velimo --help".
#include "TToolCommand.h"
#include "base/ProgramLocale.h"
#include "platform/Terminal.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLocale>

#include <cstring>
#include <memory>

int main(int argc, char *argv[])
{
    // Reports measure their text with the embedded fonts, which takes the Gui module: the
    // commands that print (reports, invoices) get it on the offscreen platform, so they still
    // need no display.
    bool reports = false;
    for (int i = 1; i < argc; ++i)
        reports = reports || std::strcmp(argv[i], "report") == 0
                  || std::strcmp(argv[i], "invoice") == 0;
    std::unique_ptr<QCoreApplication> app;
    if (reports) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication::setApplicationName(QStringLiteral("velimo"));
    QCoreApplication::setOrganizationName(QStringLiteral("TorvikSQL"));
    QLocale::setDefault(ProgramLocale());
    return RunTool(QCoreApplication::arguments(), ErrorOutputIsTerminal());
}
