#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// The soak's Galera cluster of three nodes behind HAProxy, driven by scripts/cluster in a folder
// of its own: the seats reach it through HAProxy's data source, which sends them to one node at
// a time; each node also has a data source of its own, to compare what the nodes hold.
class TSoakCluster
{
public:
    // `folder`: where the nodes keep their data; `dsn`: HAProxy's data source (the nodes'
    // are `dsn` + "_node1" … "_node3").
    TSoakCluster(const QString &script, const QString &folder, const QString &dsn);
    ~TSoakCluster();
    TSoakCluster(const TSoakCluster &) = delete;
    TSoakCluster &operator=(const TSoakCluster &) = delete;

    // Points this process's ODBC at the cluster's odbc.ini and starts it; false and ErrorText()
    // when a node or HAProxy does not come up.
    bool Start();
    // Kills the node (1-3) as a crash would.
    bool Kill(int node);
    // Starts the nodes that do not run again; they join and take what they missed.
    bool Rejoin();
    QString Dsn() const { return m_dsn; }
    QString NodeDsn(int node) const;
    QString ErrorText() const { return m_error; }

    // The program tables of `database` whose CHECKSUM TABLE differs between the nodes, each
    // with the nodes' sums; empty when all three hold the same. A node that cannot be read is
    // told in ErrorText() and counts as differing.
    QStringList Differences(const QString &database, const QStringList &tables);

private:
    bool Run(const QStringList &arguments);

    QString m_script;
    QString m_folder;
    QString m_dsn;
    QString m_error;
    bool m_started = false;
};
