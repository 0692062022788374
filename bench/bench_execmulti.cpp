// Compares ExecMulti with one statement at a time for a month's worth of order updates.
#include "data/SqlRoutines.h"
#include "data/TADOQueryX.h"
#include "data/TDbConnection.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    if (argc < 2) {
        out << "usage: bench_execmulti DSN [STATEMENTS]\n";
        return 2;
    }
    // Arguments are read from argv; the count defaults to 5000.
    const QString dsn = QString::fromLocal8Bit(argv[1]);
    const int count = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 5000;

    TDbConnection connection;
    if (!connection.Open(dsn)) {
        out << "cannot connect: " << connection.LastError() << '\n';
        return 1;
    }
    TDbConnection::SetProgram(&connection);
    // Works in its own fixed database with a minimal tobjednavky table, which is dropped again at
    // the end.
    ExecSQL(u"CREATE DATABASE IF NOT EXISTS velimo_bench"_s);
    ExecSQL(u"USE velimo_bench"_s);
    ExecSQL(u"DROP TABLE IF EXISTS tobjednavky"_s);
    ExecSQL(u"CREATE TABLE tobjednavky (Objednavka_Id int auto_increment primary key, Kusu int, "
            "KusuC1 int NOT NULL DEFAULT 0, KusuC2 int NOT NULL DEFAULT 0) ENGINE=InnoDB"_s);
    QStringList inserts;
    for (int i = 0; i < count; ++i)
        inserts << u"(1)"_s;
    // One multi-row insert into the fresh table gives ids 1 to count, and each update below
    // addresses one of them.
    ExecSQL(u"INSERT INTO tobjednavky (Kusu) VALUES "_s + inserts.join(u','));

    QStringList updates;
    // The updates alternate which of KusuC1 and KusuC2 is 1: id 1 sets 1 and 0, id 2 sets 0 and 1.
    for (int i = 1; i <= count; ++i)
        updates << FormatSql(u"UPDATE tobjednavky SET KusuC1 = %0:d, KusuC2 = %1:d WHERE Objednavka_Id = %2:d"_s,
                             {i % 2, (i + 1) % 2, i});

    QElapsedTimer timer;
    timer.start();
    TADOQueryX single(nullptr, u"single"_s);
    int singleSum = 0;
    // The summed row counts let both methods be checked for having changed the same rows.
    for (const QString &u : std::as_const(updates))
        singleSum += single.ExecText(u);
    const qint64 singleMs = timer.elapsed();

    // The same updates with other values, so every row changes again.
    for (QString &u : updates)
        u.replace(u"KusuC1 = "_s, u"KusuC1 = 10 + "_s);
    timer.restart();
    const int multiSum = ExecMulti(updates);
    const qint64 multiMs = timer.elapsed();

    out << "statements:        " << count << '\n'
        << "one at a time:     " << singleMs << " ms (rows " << singleSum << ")\n"
        << "ExecMulti:         " << multiMs << " ms (rows " << multiSum << ")\n"
        << "speed-up:          " << (multiMs > 0 ? double(singleMs) / double(multiMs) : 0.0) << "x\n";
    ExecSQL(u"DROP DATABASE velimo_bench"_s);
    return 0;
}
