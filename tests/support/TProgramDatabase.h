#pragma once

#include "TTestDatabase.h"

#include <QString>
#include <QTemporaryDir>

// A test database with the program's own tables, made as a first start makes them: the shipped
// MainSet.dat copied into a folder of the test's own and the structure steps run with it.
class TProgramDatabase : public TTestDatabase
{
public:
    explicit TProgramDatabase(const QString &purpose);

    // OpenAsProgram, then the tables (no dialog may show); false and ErrorText() on a failure.
    bool OpenWithTables();
    QString ErrorText() const;
    // The copy of MainSet.dat the tables are made from (stored statements are read from it);
    // its name is known from the start.
    QString MainSetFile() const { return m_mainSet; }

private:
    QTemporaryDir m_dir;
    QString m_mainSet;
    QString m_error;
};
