/*
 * Drives a three-node database cluster through an external script and compares table checksums
 * across the nodes. Start exports the ODBC ini path and the test DSN into this process, then runs
 * the script with "start". Kill and Rejoin run it with "kill N" and "start". The destructor stops
 * the cluster only after Start was called. Differences opens each node and collects CHECKSUM TABLE
 * results. Every failure leaves its message in m_error.
 */
#include "TSoakCluster.h"

#include "data/TDbConnection.h"
#include "data/TFormat.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlError>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

TSoakCluster::TSoakCluster(const QString &script, const QString &folder, const QString &dsn)
    : m_script(script)
    , m_folder(folder)
    , m_dsn(dsn)
{}

TSoakCluster::~TSoakCluster()
{
    // Stopping removes the folder with the nodes' data.
    if (m_started)
        Run({u"stop"_s});
}

bool TSoakCluster::Start()
{
    // Set in this process as well, so connections opened here, as in Differences, find the
    // cluster's ODBC file.
    qputenv("ODBCINI", QDir(m_folder).filePath(u"odbc.ini"_s).toLocal8Bit());
    qputenv("VELIMO_TEST_DSN", m_dsn.toLocal8Bit());
    // Set before the script runs, so the destructor stops even a partly failed start.
    m_started = true;
    return Run({u"start"_s});
}

bool TSoakCluster::Kill(int node)
{
    return Run({u"kill"_s, QString::number(node)});
}

bool TSoakCluster::Rejoin()
{
    return Run({u"start"_s});
}

// For example, DSN "soak" and node 2 give "soak_node2".
QString TSoakCluster::NodeDsn(int node) const
{
    return m_dsn + u"_node"_s + QString::number(node);
}

QStringList TSoakCluster::Differences(const QString &database, const QStringList &tables)
{
    QMap<QString, QStringList> sums;
    // Duplicates are removed, so each table is checksummed once per node.
    QStringList each = tables;
    each.removeDuplicates();
    for (int node = 1; node <= 3; ++node) {
        TDbConnection connection;
        if (!connection.Open(NodeDsn(node) + u";DATABASE="_s + database)) {
            m_error = u"uzel %1: %2"_s.arg(node).arg(connection.LastError());
            return {m_error};
        }
        // A read waits until the node has applied all the cluster committed before it
        // (wsrep_sync_wait); the checksums that follow then see the same writes on each node.
        QSqlQuery query(connection.Database());
        if (!query.exec(u"SELECT 1"_s)) {
            m_error = u"uzel %1: %2"_s.arg(node).arg(query.lastError().text());
            return {m_error};
        }
        for (const QString &table : std::as_const(each)) {
            const QString sql = FormatSql(u"CHECKSUM TABLE %0:s"_s, {TSqlFragment{table}});
            if (!query.exec(sql) || !query.next()) {
                m_error = u"uzel %1, %2: %3"_s.arg(node).arg(table, query.lastError().text());
                return {m_error};
            }
            // Column 1 holds the checksum. A NULL, from a missing table, becomes a marker, so a
            // table missing on one node shows as a difference.
            sums[table] << (query.value(1).isNull() ? u"chybí"_s : query.value(1).toString());
        }
    }
    QStringList differing;
    for (auto it = sums.cbegin(); it != sums.cend(); ++it) {
        // A table differs unless every value equals the first one. For example, a / a / b is
        // listed as "table: a / a / b".
        if (it.value().count(it.value().constFirst()) != it.value().size())
            differing << u"%1: %2"_s.arg(it.key(), it.value().join(u" / "_s));
    }
    return differing;
}

bool TSoakCluster::Run(const QStringList &arguments)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"VELIMO_CLUSTER_DIR"_s, m_folder);
    environment.insert(u"VELIMO_DSN"_s, m_dsn);
    environment.insert(u"ODBCINI"_s, QDir(m_folder).filePath(u"odbc.ini"_s));
    // This variable is not passed on to the script.
    environment.remove(u"VELIMO_DB_NAME"_s);
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(m_script, arguments);
    // Waits up to 300000 ms. Output is merged into one channel, so a failure message includes the
    // script's error text.
    if (!process.waitForFinished(300000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        m_error = u"scripts/cluster %1 failed: %2"_s.arg(
            arguments.join(u' '), QString::fromLocal8Bit(process.readAll()));
        return false;
    }
    return true;
}
