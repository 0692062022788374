#include "TSoakServer.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>

using namespace Qt::StringLiterals;

TSoakServer::TSoakServer(const QString &script, const QString &folder, const QString &dsn)
    : m_script(script)
    , m_folder(folder)
    , m_dsn(dsn)
{}

TSoakServer::~TSoakServer()
{
    if (m_started) {
        Stop();
        QDir(m_folder).removeRecursively();
    }
}

bool TSoakServer::Start()
{
    QDir().mkpath(m_folder);
    // The driver manager reads the data sources when a connection is opened, so this process
    // finds the server as soon as scripts/db has registered it.
    qputenv("ODBCINI", QDir(m_folder).filePath(u"odbc.ini"_s).toLocal8Bit());
    qputenv("VELIMO_TEST_DSN", m_dsn.toLocal8Bit());
    m_started = true;
    return StartServer();
}

bool TSoakServer::StartServer()
{
    // Another server starting at the same moment may take the free port chosen: a second try
    // chooses again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (Run(u"start"_s))
            return true;
        Run(u"stop"_s);
    }
    return false;
}

bool TSoakServer::Stop()
{
    return Run(u"stop"_s);
}

bool TSoakServer::Run(const QString &command)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"VELIMO_DB_DIR"_s, m_folder);
    environment.insert(u"VELIMO_DSN"_s, m_dsn);
    environment.insert(u"ODBCINI"_s, QDir(m_folder).filePath(u"odbc.ini"_s));
    // A free port of its own: the port of the shared test server must stay that server's.
    environment.remove(u"VELIMO_DB_PORT"_s);
    environment.remove(u"VELIMO_DB_NAME"_s);
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(m_script, {command});
    if (!process.waitForFinished(180000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        m_error
            = u"scripts/db %1 failed: %2"_s.arg(command, QString::fromLocal8Bit(process.readAll()));
        return false;
    }
    return true;
}
