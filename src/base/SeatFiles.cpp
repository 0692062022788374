/*
 * Builds the seat's file paths by appending fixed names, or a relative name, to
 * TProgram::Folder(); an absolute name is kept as it is.
 */
#include "SeatFiles.h"

#include "TProgram.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

QString InProgramFolder(const QString &fileName)
{
    return QFileInfo(fileName).isAbsolute() ? fileName : TProgram::Folder() + fileName;
}

QString LocalSetFileName()
{
    return TProgram::Folder() + u"LocalSet.dat"_s;
}

QString MainSetFileName()
{
    return TProgram::Folder() + u"MainSet.dat"_s;
}

QString SetIniFileName()
{
    return TProgram::Folder() + u"Set.ini"_s;
}
