// dbsetup: brings a database to the program's structure and fills the default rows, as the
// program's first start does, without a window: for the run script (before demo data are
// loaded) and for service technicians.
#include "app/TDialogs.h"
#include "app/TVersionInfo.h"
#include "data/TDbConnection.h"
#include "schema/TVersionSteps.h"

#include <QApplication>
#include <QFile>
#include <QTextStream>

namespace {

// Messages go to the standard error output; questions are answered with their first button.
class TConsoleDialogs : public TDialogPresenter
{
public:
    TDialogAnswer Message(const TDialogRequest &request) override
    {
        QTextStream(stderr) << request.caption << ": " << request.message << Qt::endl;
        return {ButtonResult(request.buttons.value(0, TMsgDlgBtn::Ok)),
                request.buttonCaptions.value(0), false};
    }
    std::optional<QString> Input(const QString &, const QString &, QChar, const QString &) override
    {
        return std::nullopt;
    }
    QString Folder(const QString &, const QString &, const QString &) override { return {}; }
    QString File(const TFileRequest &) override { return {}; }
};

int Usage()
{
    QTextStream(stderr) << "Usage: dbsetup DATA_SOURCE MAINSET_FILE\n"
                           "Creates or upgrades the program's tables and fills the default rows.\n";
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() != 3 || args.at(1) == QLatin1String("--help"))
        return Usage();
    TConsoleDialogs dialogs;
    SetDialogPresenter(&dialogs);

    if (!QFile::exists(args.at(2))) {
        QTextStream(stderr) << "dbsetup: " << args.at(2) << " does not exist\n";
        return 1;
    }
    TDbConnection connection;
    if (!connection.Open(args.at(1))) {
        QTextStream(stderr) << "dbsetup: " << connection.LastError() << Qt::endl;
        return 1;
    }
    TDbConnection::SetProgram(&connection);
    TVersionSteps steps(args.at(2), TVersionInfo::OfProgram().Text());
    steps.RunStructureSteps();
    steps.RunDefaultSteps();
    TDbConnection::SetProgram(nullptr);
    return 0;
}
