/*
 * Sets up and tears down the benchmark's scratch database through two connections: an admin one on
 * the bare data source drops and recreates, or reuses, the named database, then one bound to that
 * database becomes the program connection and a copy of MainSet.dat in a temporary directory
 * drives the structure steps.
 */
#include "TBenchDatabase.h"

#include "base/TVersionInfo.h"
#include "data/SqlRoutines.h"
#include "schema/TVersionSteps.h"

#include <QFile>
#include <QTextStream>

using namespace Qt::StringLiterals;

TBenchDatabase::TBenchDatabase(const QString &name)
    : m_name(name)
{}

bool TBenchDatabase::Open(const QString &dataSource, QTextStream &out)
{
    if (!m_admin.Open(dataSource)) {
        out << "cannot connect: " << m_admin.LastError() << '\n';
        return false;
    }
    TDbConnection::SetProgram(&m_admin);
    // Reuse needs both the environment switch and an existing tobjednavky table in that schema;
    // otherwise the database is dropped and made anew.
    m_reused = !qEnvironmentVariableIsEmpty("VELIMO_BENCH_REUSE")
               && OpenFmtInteger(u"SELECT COUNT(*) AS n FROM information_schema.tables WHERE "
                                 "table_schema = '%0:s' AND table_name = 'tobjednavky'"_s,
                                 u"n"_s, {m_name})
                      > 0;
    if (!m_reused) {
        ExecSQLFmt(u"DROP DATABASE IF EXISTS %0:s"_s, {TSqlFragment{m_name}});
        ExecSQLFmt(u"CREATE DATABASE %0:s CHARACTER SET utf8mb4 COLLATE utf8mb4_czech_ci"_s,
                   {TSqlFragment{m_name}});
    }
    if (!m_connection.Open(dataSource + u";DATABASE="_s + m_name)) {
        out << "cannot connect: " << m_connection.LastError() << '\n';
        return false;
    }
    TDbConnection::SetProgram(&m_connection);
    m_open = true;
    m_mainSet = m_dir.filePath(u"MainSet.dat"_s);
    QFile::copy(u":/MainSet.dat"_s, m_mainSet);
    // A kept database is brought up to this program's structure, as a seat's would be.
    {
        TVersionSteps steps(m_mainSet, TVersionInfo::OfProgram().Text());
        steps.SetSwitches({true, false, true, false});
        steps.RunStructureSteps();
    }
    return true;
}

TBenchDatabase::~TBenchDatabase()
{
    // Only a database that Open fully reached is dropped, and this goes through the admin
    // connection because the program connection lives inside that database.
    if (m_open && qEnvironmentVariableIsEmpty("VELIMO_BENCH_KEEP")) {
        TDbConnection::SetProgram(&m_admin);
        ExecSQLFmt(u"DROP DATABASE IF EXISTS %0:s"_s, {TSqlFragment{m_name}});
    }
    TDbConnection::SetProgram(nullptr);
}
