#include "ExternalProgram.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <memory>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int kSliceMs = 500;

// The end of what a program said: its last lines are the reason, the start is usually noise.
QString ErrorTail(const QByteArray &output)
{
    QStringList lines = QString::fromLocal8Bit(output).split(u'\n', Qt::SkipEmptyParts);
    for (QString &line : lines)
        line = line.trimmed();
    lines.removeAll(QString());
    QString tail = lines.mid(qMax<qsizetype>(0, lines.size() - 4)).join(u' ');
    if (tail.size() > 600)
        tail = u"…"_s + tail.right(600);
    return tail;
}

} // namespace

QString ExternalProgram::Find(const QString &name)
{
    if (name.contains(u'/'))
        return QFileInfo(name).isExecutable() ? name : QString();
    return QStandardPaths::findExecutable(name);
}

ExternalProgram::TRun ExternalProgram::Run(const QList<TStep> &steps, const QString &inputFile,
                                           const QString &outputFile, const TChunk &chunk,
                                           const TTick &tick, const QString &stopReason)
{
    TRun run;
    if (steps.isEmpty())
        return run;
    QStringList paths;
    for (const TStep &step : steps) {
        const QString path = Find(step.program);
        if (path.isEmpty()) {
            run.error = u"Program %1 nebyl nalezen (je nainstalován?)."_s.arg(step.program);
            return run;
        }
        paths.append(path);
    }
    if (!outputFile.isEmpty()) {
        // Made private before the first byte is written: the output may be a whole database.
        QFile file(outputFile);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || !file.setPermissions(QFile::ReadOwner | QFile::WriteOwner)) {
            run.error = u"Soubor %1 nelze zapsat: %2"_s.arg(outputFile, file.errorString());
            return run;
        }
    }

    std::vector<std::unique_ptr<QProcess>> processes;
    for (qsizetype i = 0; i < steps.size(); ++i) {
        auto process = std::make_unique<QProcess>();
        process->setProgram(paths.at(i));
        process->setArguments(steps.at(i).arguments);
        processes.push_back(std::move(process));
    }
    const size_t n = processes.size();
    for (size_t i = 0; i + 1 < n; ++i)
        processes[i]->setStandardOutputProcess(processes[i + 1].get());
    processes.front()->setStandardInputFile(inputFile.isEmpty() ? QProcess::nullDevice()
                                                                : inputFile);
    if (!outputFile.isEmpty())
        processes.back()->setStandardOutputFile(outputFile, QIODevice::Append);
    else if (!chunk)
        processes.back()->setStandardOutputFile(QProcess::nullDevice());

    auto stopAll = [&processes] {
        for (auto &process : processes) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(5000);
            }
        }
    };
    std::vector<QByteArray> errors(n);
    for (size_t i = 0; i < n; ++i) {
        processes[i]->start();
        if (!processes[i]->waitForStarted(10000)) {
            run.error = u"Program %1 nelze spustit: %2"_s.arg(steps.at(qsizetype(i)).program,
                                                             processes[i]->errorString());
            stopAll();
            return run;
        }
    }

    QProcess &last = *processes.back();
    bool stopped = false;
    for (;;) {
        bool running = false;
        // Each program is asked in turn, so that its error output is drained and it never
        // blocks on a full pipe while another one is waited for.
        for (size_t i = 0; i + 1 < n; ++i) {
            if (processes[i]->state() != QProcess::NotRunning)
                processes[i]->waitForFinished(0);
            errors[i] += processes[i]->readAllStandardError();
            running = running || processes[i]->state() != QProcess::NotRunning;
        }
        if (last.state() != QProcess::NotRunning) {
            if (chunk)
                last.waitForReadyRead(kSliceMs);
            else
                last.waitForFinished(kSliceMs);
        }
        errors[n - 1] += last.readAllStandardError();
        if (chunk) {
            const QByteArray piece = last.readAllStandardOutput();
            if (!piece.isEmpty() && !chunk(piece)) {
                stopped = true;
                stopAll();
                break;
            }
        }
        running = running || last.state() != QProcess::NotRunning;
        if (tick)
            tick();
        if (!running)
            break;
        // Only the earlier programs still run (the last one ended): wait on them in slices.
        if (last.state() == QProcess::NotRunning) {
            for (size_t i = 0; i + 1 < n; ++i) {
                if (processes[i]->state() != QProcess::NotRunning) {
                    processes[i]->waitForFinished(kSliceMs);
                    break;
                }
            }
        }
    }
    if (stopped) {
        run.error = stopReason.isEmpty() ? u"Zpracování bylo přerušeno."_s : stopReason;
        return run;
    }
    // A program that ends with an error takes the others of the pipeline down with it (they get
    // a broken pipe or an early end of input): the one that ended by itself with a status says why.
    std::optional<size_t> failed;
    for (size_t i = 0; i < n; ++i) {
        const QProcess &process = *processes[i];
        if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
            continue;
        if (!failed || (processes[*failed]->exitStatus() != QProcess::NormalExit
                        && process.exitStatus() == QProcess::NormalExit))
            failed = i;
    }
    if (failed) {
        QProcess &process = *processes[*failed];
        const QString said = ErrorTail(errors[*failed] + process.readAllStandardError());
        const QString program = steps.at(qsizetype(*failed)).program;
        run.error = process.exitStatus() == QProcess::NormalExit
                        ? u"%1 skončil s chybou %2"_s.arg(program).arg(process.exitCode())
                        : u"%1 byl ukončen"_s.arg(program);
        if (!said.isEmpty())
            run.error += u": "_s + said;
        return run;
    }
    run.ok = true;
    return run;
}
