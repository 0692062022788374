#pragma once

#include <QString>
#include <QStringList>

// Which folder holds the seat's files (Set.ini, LocalSet.dat, MainSet.dat, Log/, LOGS/): the one
// named by --seat; otherwise the program's own folder when the operator may write it and it is
// not an installed program's (a build folder, a copied program folder: as always); otherwise
// $XDG_DATA_HOME/velimo (~/.local/share/velimo), made with mode 0700 on first use. The program
// never writes into its install folder.
struct TSeatFolderChoice
{
    QString folder; // with a trailing "/"; empty when error is set
    QString error;  // why the folder cannot be used, naming it
};
TSeatFolderChoice ChooseSeatFolder(const QString &named, const QString &programFolder);

// The installed program's data folder (share/velimo beside its bin folder) when the program runs
// from an install, else empty.
QString InstalledDataFolder(const QString &programFolder);

// Whether a file can be written into the folder, proved by writing one: access rights alone do
// not tell (a root operator, a read-only mount).
bool FolderWritable(const QString &folder);

// Takes "--seat DIR" or "--seat=DIR" out of the arguments into *folder; false when the switch
// has no folder.
bool TakeSeatSwitch(QStringList &arguments, QString *folder);
