#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

class QTemporaryFile;

// Where the server of a program connection is and whom it logs in as, for the server's own
// programs (the dump and the client), which know no ODBC: taken from the data source in odbc.ini
// with the attributes the connection adds ("velimo;DATABASE=jidelna;UID=…").
class TServerLogin
{
public:
    QString host;
    QString port;
    QString socket;
    QString user;
    QString password;
    QString database;

    // `source`: a program connection's source (TDbConnection::Source()).
    static TServerLogin OfSource(const QString &source);
    // The source with its database set to `database`: a connection to another database of the
    // same server under the same account.
    static QString SourceWithDatabase(const QString &source, const QString &database);

    // The "[client]" group of an option file with the address and account. The password goes
    // to the programs through such a file only, never on a command line others can read.
    QByteArray OptionFileText() const;
    // The option text written into a new file only its owner can read, removed when the
    // returned object goes; nothing, with `error` set, when it cannot be written.
    std::unique_ptr<QTemporaryFile> WriteOptionFile(QString *error) const;
    // The option that hands such a file to the programs; it must come first on their command line.
    static QString OptionFileArgument(const QString &fileName);
};
