/*
 * Polls tpovelyio on a timer and takes at most one new row per tick, oldest first. It pops the
 * next scripted answer for that row and, after the answer's delay, writes the answer columns, the
 * source state and finally the result.
 */
#include "TSimulatedExecutor.h"

#include "data/TADOQueryX.h"

using namespace Qt::StringLiterals;

TSimulatedExecutor::TSimulatedExecutor(TDbConnection *connection, QObject *parent)
    : QObject(parent)
    , m_connection(connection)
{
    // Every 30 ms. The timer starts at construction, so rows are taken as soon as the event loop
    // runs.
    m_poll.setInterval(30);
    connect(&m_poll, &QTimer::timeout, this, &TSimulatedExecutor::Poll);
    m_poll.start();
}

void TSimulatedExecutor::Poll()
{
    // While an answer is pending nothing new is taken, so commands are answered one at a time.
    // With no script left, rows stay at result 0.
    if (m_pending > 0 || m_script.empty())
        return;
    TADOQueryX query(nullptr, u"qExecutor"_s);
    query.SetConnection(m_connection);
    query.SetShowErrors(false);
    if (!query.OpenText(u"SELECT PovelyIO_Id, PozadavekTyp, Stravnik_Id, Priorita, TermId, Datum1, "
                        "Datum2, DatumTerm, CasTerm, DatumPozadavku, CasPozadavku FROM tpovelyio "
                        "WHERE Vysledek = 0 ORDER BY PovelyIO_Id"_s))
        return;
    for (query.First(); !query.Eof(); query.Next()) {
        const qint64 id = query.AsInt64(u"PovelyIO_Id"_s);
        if (m_seen.contains(id))
            continue;
        // A row is marked seen before it is answered, so a silent or pending row, still at result
        // 0, is never taken twice.
        m_seen.insert(id);
        TCommand command;
        command.id = id;
        command.type = query.AsInteger(u"PozadavekTyp"_s);
        command.boarderId = query.AsInteger(u"Stravnik_Id"_s);
        command.sourceId = query.AsInteger(u"TermId"_s);
        command.priority = query.AsInteger(u"Priorita"_s);
        command.week1 = query.AsDate(u"Datum1"_s);
        command.week2 = query.AsDate(u"Datum2"_s);
        command.terminalDate = query.AsDate(u"DatumTerm"_s);
        command.terminalTime = query.AsString(u"CasTerm"_s);
        command.stamped = !query.IsNull(u"DatumPozadavku"_s) && !query.IsNull(u"CasPozadavku"_s);
        m_taken.append(command);
        const TAnswer answer = m_script.front();
        m_script.pop_front();
        // A silent answer still consumes the row and the script entry but adds no pending count,
        // so the next poll moves on to the next row.
        if (answer.silent)
            return;
        ++m_pending;
        // The executor is the context, so the answer is dropped if it is destroyed first.
        // m_pending blocks polling until the answer is written.
        QTimer::singleShot(answer.delayMs, this, [this, command, answer] {
            --m_pending;
            Answer(command, answer);
        });
        return;
    }
}

void TSimulatedExecutor::Answer(const TCommand &command, const TAnswer &answer)
{
    TADOQueryX query(nullptr, u"qExecutor"_s);
    query.SetConnection(m_connection);
    // Type 6 writes the terminal's date and time only when the script gives a valid one. Type 8
    // always writes the scripted weeks.
    if (command.type == 6 && answer.terminalTime.isValid())
        query.ExecFormat(u"UPDATE tpovelyio SET DatumTerm = '%0:s', CasTerm = '%1:s' WHERE "
                         "PovelyIO_Id = %2:d"_s,
                         {answer.terminalTime.date(),
                          answer.terminalTime.time().toString(u"HH:mm:ss"_s), command.id});
    if (command.type == 8)
        query.ExecFormat(u"UPDATE tpovelyio SET Datum1 = '%0:s', Datum2 = '%1:s' WHERE "
                         "PovelyIO_Id = %2:d"_s,
                         {answer.week1, answer.week2, command.id});
    // The executor keeps the source's state as the terminals have it.
    if (command.type == 5 && answer.result == 1 && command.week1.isValid()
        && command.week2.isValid())
        query.ExecFormat(u"UPDATE tzdrojeobj SET DataVT = 1, Datum1 = '%0:s', Datum2 = '%1:s' "
                         "WHERE ZdrojObj_Id = %2:d"_s,
                         {command.week1, command.week2, command.sourceId});
    // A type 4 row with result 1 clears DataVT on its source.
    if (command.type == 4 && answer.result == 1)
        query.ExecFormat(u"UPDATE tzdrojeobj SET DataVT = 0 WHERE ZdrojObj_Id = %0:d"_s,
                         {command.sourceId});
    // The result is written after the answer columns, so a row leaves result 0 only once they are
    // in place.
    query.ExecFormat(u"UPDATE tpovelyio SET Vysledek = %0:d WHERE PovelyIO_Id = %1:d"_s,
                     {answer.result, command.id});
}
