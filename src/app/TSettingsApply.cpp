/*
 * Applies saved settings in three steps that each run whatever the previous one met: the
 * connection string, the terminal settings and the chip reader kind.
 */
#include "TSettingsApply.h"

#include "TConnectionSetup.h"
#include "TMainVars.h"
#include "base/SetIni.h"
#include "base/TDialogs.h"
#include "data/TDbConnection.h"

using namespace Qt::StringLiterals;

const QString TSettingsApply::NoConnectionString =
    u"Nebyl nalezen připojovací řetězec. Proveďte nastavení pripojení."_s;

QString TSettingsApply::Run(TMainVars &vars, const QString &connectionField,
                            const TChipReader &chipReader)
{
    QString live;
    TDbConnection *program = TDbConnection::Program();
    if (connectionField.trimmed().isEmpty()) {
        ShowInfo(NoConnectionString);
        if (program)
            live = TConnectionSetup::ConnectionStringOf(program->Source().section(u';', 0, 0));
    } else if (program && !program->IsOpen()) {
        // Opens only a closed connection; an open one is left as it is even if the field differs.
        program->Open(TConnectionSetup::OdbcSourceOf(connectionField));
    }
    vars.ApplyTerminalSettings();
    // The reader kind is read from Set.ini only when a callback is given.
    if (chipReader)
        chipReader(ReadSetIniInteger(u"System"_s, u"KlavCtecka"_s));
    return live;
}
