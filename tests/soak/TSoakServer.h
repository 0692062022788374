#pragma once

#include <QString>

// The soak's own MariaDB server, driven by scripts/db: its own folder under the build folder,
// its own data source in its own odbc.ini, a free port. The servers other tests run on are
// never touched, so the soak may stop and start its own while they run.
class TSoakServer
{
public:
    // `folder`: where the server keeps its data; `dsn`: the data source it registers.
    TSoakServer(const QString &script, const QString &folder, const QString &dsn);
    ~TSoakServer();
    TSoakServer(const TSoakServer &) = delete;
    TSoakServer &operator=(const TSoakServer &) = delete;

    // Points this process's ODBC at the server's odbc.ini and starts it; false and
    // ErrorText() when it does not answer.
    bool Start();
    bool Stop();
    // Starts the server again after Stop().
    bool StartServer();
    QString Dsn() const { return m_dsn; }
    QString ErrorText() const { return m_error; }

private:
    bool Run(const QString &command);

    QString m_script;
    QString m_folder;
    QString m_dsn;
    QString m_error;
    bool m_started = false;
};
