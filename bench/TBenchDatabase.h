#pragma once

#include "data/TDbConnection.h"

#include <QString>
#include <QTemporaryDir>

class QTextStream;

// The scratch database of a benchmark: made anew on the server of the data source (or, with
// VELIMO_BENCH_REUSE, one a run with VELIMO_BENCH_KEEP left behind), its program tables made
// from the shipped MainSet.dat, and dropped at the end unless VELIMO_BENCH_KEEP is set.
class TBenchDatabase
{
public:
    explicit TBenchDatabase(const QString &name);
    ~TBenchDatabase();
    TBenchDatabase(const TBenchDatabase &) = delete;
    TBenchDatabase &operator=(const TBenchDatabase &) = delete;

    // Connects, makes (or reuses) the database with its tables and makes it the program
    // connection; false after saying why on `out`.
    bool Open(const QString &dataSource, QTextStream &out);
    // The database was kept by an earlier run and holds its canteen.
    bool Reused() const { return m_reused; }
    // The copy of the shipped MainSet.dat the tables were made from.
    QString MainSetFile() const { return m_mainSet; }

private:
    QString m_name;
    TDbConnection m_admin;
    TDbConnection m_connection;
    QTemporaryDir m_dir;
    QString m_mainSet;
    bool m_reused = false;
    bool m_open = false;
};
