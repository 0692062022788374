#include "TSimulatedRouter.h"

#include "base/CodePage.h"

#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;

TSimulatedRouter::TSimulatedRouter(const QString &folder, QObject *parent)
    : QObject(parent)
    , m_folder(QDir(folder).absolutePath() + u'/')
{
    m_poll.setInterval(20);
    connect(&m_poll, &QTimer::timeout, this, &TSimulatedRouter::Poll);
    m_poll.start();
}

void TSimulatedRouter::Poll()
{
    const QString request = m_folder + u"Request.cfg"_s;
    if (m_ignoring) {
        // The silent reply lasts until the driver withdraws the request it left lying.
        m_ignoring = QFile::exists(request);
        return;
    }
    if (m_pending > 0 || (m_script.empty() && !m_terminals) || !QFile::exists(request))
        return;
    QFile file(request);
    if (!file.open(QIODevice::ReadOnly))
        return;
    m_requests.append(FromProgramCodePage(file.readAll()));
    file.close();
    TReply reply;
    if (!m_script.empty()) {
        reply = m_script.front();
        m_script.pop_front();
        const int out = reply.status.section(u',', 1).toInt();
        if (reply.output.isEmpty() && out > 0)
            reply.output = m_records.mid(0, out);
        Keep(m_requests.constLast());
    } else {
        reply = PlayedReply(m_requests.constLast());
    }
    if (reply.silent) {
        m_ignoring = true;
        return;
    }
    QFile::remove(request);
    ++m_pending;
    QTimer::singleShot(reply.delayMs, this, [this, reply] { Answer(reply); });
}

void TSimulatedRouter::Keep(const QString &request)
{
    const QStringList lines = request.split(u"\r\n"_s, Qt::SkipEmptyParts);
    const QString command = lines.value(0).trimmed();
    if (command == u"C"_s)
        m_records.clear();
    else if (lines.size() > 1 || command.startsWith(u'Q'))
        m_records += lines;
}

TSimulatedRouter::TReply TSimulatedRouter::PlayedReply(const QString &request)
{
    const QStringList lines = request.split(u"\r\n"_s, Qt::SkipEmptyParts);
    const QString command = lines.value(0).trimmed();
    if (command == u"Y"_s)
        return Counts(1, int(m_records.size()), m_records);
    Keep(request);
    if (command == u"C"_s)
        return Counts(1, 0);
    if (lines.size() > 1 || command.startsWith(u'Q'))
        return Counts(int(lines.size()), 0);
    return Counts(1, 0);
}

void TSimulatedRouter::Answer(const TReply &reply)
{
    --m_pending;
    if (!reply.output.isEmpty())
        WriteWhole(u"Output.txt"_s, ToProgramCodePage(reply.output.join(u"\r\n"_s) + u"\r\n"_s));
    WriteWhole(u"RexCom.sta"_s, ToProgramCodePage(reply.status));
}

bool TSimulatedRouter::WriteWhole(const QString &name, const QByteArray &bytes)
{
    const QString temporary = m_folder + name + u".part"_s;
    QFile file(temporary);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return false;
    file.close();
    QFile::remove(m_folder + name);
    return QFile::rename(temporary, m_folder + name);
}
