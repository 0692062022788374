/*
 * Opens a test database as the program would, copies the shipped MainSet.dat from the resources
 * into the test's temporary folder, and runs the structure steps on that copy.
 */
#include "TProgramDatabase.h"

#include "TDialogScript.h"
#include "schema/TVersionSteps.h"

#include <QFile>

TProgramDatabase::TProgramDatabase(const QString &purpose)
    : TTestDatabase(purpose)
    , m_mainSet(m_dir.filePath(QStringLiteral("MainSet.dat")))
{
}

bool TProgramDatabase::OpenWithTables()
{
    if (!OpenAsProgram())
        return false;
    if (!QFile::copy(QStringLiteral(":/MainSet.dat"), m_mainSet)) {
        m_error = QStringLiteral("the program carries no MainSet.dat");
        return false;
    }
    // A copy from the resource system comes out read-only, so the owner is given write permission.
    QFile::setPermissions(m_mainSet, QFile::ReadOwner | QFile::WriteOwner);
    // This script has no steps, so any dialog during the steps fails and leaves Done false.
    TDialogScript script;
    TVersionSteps steps(m_mainSet, QStringLiteral("1.0.0.0"));
    if (!steps.RunStructureSteps() || !script.Done()) {
        m_error = QStringLiteral("the program's tables could not be made: ")
                  + script.Failures().join(QLatin1Char('\n'));
        return false;
    }
    return true;
}

QString TProgramDatabase::ErrorText() const
{
    return m_error.isEmpty() ? TTestDatabase::ErrorText() : m_error;
}
