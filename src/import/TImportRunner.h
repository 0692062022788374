#pragma once

#include "data/TADOQueryX.h"

#include <QString>

// Runs the statements of one import step on the calling thread's connection without the query
// component's error box: the imports show no dialog, their caller says what failed. The first
// failure is kept.
class TImportRunner
{
public:
    bool Exec(const QString &sql)
    {
        TADOQueryX query(nullptr, QStringLiteral("Import"));
        query.SetShowErrors(false);
        if (query.ExecText(sql) >= 0)
            return true;
        Fail(query.LastError());
        return false;
    }
    bool Open(TADOQueryX &query, const QString &sql)
    {
        query.SetShowErrors(false);
        if (query.OpenText(sql))
            return true;
        Fail(query.LastError());
        return false;
    }
    // The insert's new key; 0 when it failed.
    qint64 Insert(const QString &sql)
    {
        if (!Exec(sql))
            return 0;
        TADOQueryX query(nullptr, QStringLiteral("Import"));
        if (!Open(query, QStringLiteral("select last_insert_id()")) || !query.HasRecords())
            return 0;
        return query.Value(0).toLongLong();
    }
    void Fail(const QString &message)
    {
        if (m_error.isEmpty())
            m_error = message.isEmpty() ? QStringLiteral("Příkaz se nezdařil.") : message;
    }
    bool Failed() const { return !m_error.isEmpty(); }
    QString Error() const { return m_error; }

private:
    QString m_error;
};
