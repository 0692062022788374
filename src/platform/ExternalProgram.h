#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Other programs of the system (the database server's dump and client, gzip) run to their end,
// joined into a pipeline as a shell would join them, without a shell: no argument is ever
// interpreted. Synchronous; any thread may call it (it needs no event loop).
namespace ExternalProgram {

struct TStep
{
    QString program;      // a name looked up in PATH, or a path
    QStringList arguments;
};

struct TRun
{
    bool ok = false;
    // Why not: the program that failed, with its exit status and what it said on its error
    // output (its last lines), or that it could not be started or was stopped.
    QString error;
};

// Called about every half second while the pipeline runs (to show progress).
using TTick = std::function<void()>;
// Takes a piece of the last program's output; false stops the pipeline (the run then fails
// with `stopReason`).
using TChunk = std::function<bool(const QByteArray &chunk)>;

// The full path of the program, or empty when PATH has no such program.
QString Find(const QString &name);

// Runs `steps` as one pipeline: the first reads `inputFile` (none: no input), each one's output
// is the next one's input, and the last writes into `outputFile` (created with mode 0600) or,
// when `outputFile` is empty, hands its output to `chunk`. Succeeds only when every program
// ended by itself with status 0.
TRun Run(const QList<TStep> &steps, const QString &inputFile, const QString &outputFile,
         const TChunk &chunk = {}, const TTick &tick = {},
         const QString &stopReason = QString());

} // namespace ExternalProgram
