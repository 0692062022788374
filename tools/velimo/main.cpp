// velimo: the batch work of the canteen system without windows, for technicians working over SSH
// and for nightly jobs. See "velimo --help".
#include "TToolCommand.h"
#include "base/ProgramLocale.h"
#include "platform/Terminal.h"

#include <QCoreApplication>
#include <QLocale>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("velimo"));
    QCoreApplication::setOrganizationName(QStringLiteral("TorvikSQL"));
    QLocale::setDefault(ProgramLocale());
    return RunTool(QCoreApplication::arguments(), ErrorOutputIsTerminal());
}
