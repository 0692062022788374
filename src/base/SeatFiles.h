#pragma once

#include <QString>

// Where the seat's files are: beside the program unless a name is absolute.

// A file name as it stands when absolute, else in the program folder.
QString InProgramFolder(const QString &fileName);
QString LocalSetFileName();
QString MainSetFileName();
QString SetIniFileName();

