#include "TWebSessions.h"

#include <QRandomGenerator>

#include <utility>

using namespace Qt::StringLiterals;

QByteArray TWebSessions::RandomToken()
{
    QByteArray bytes(32, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), 8);
    return bytes.toHex();
}

bool TWebSessions::SameSecret(const QByteArray &a, const QByteArray &b)
{
    const qsizetype length = qMax(a.size(), b.size());
    quint32 difference = quint32(a.size() ^ b.size());
    for (qsizetype i = 0; i < length; ++i) {
        const quint8 x = i < a.size() ? quint8(a.at(i)) : 0;
        const quint8 y = i < b.size() ? quint8(b.at(i)) : 0;
        difference |= quint32(x ^ y);
    }
    return difference == 0;
}

QByteArray TWebSessions::Open(int boarderId, const QDateTime &now)
{
    const QMutexLocker lock(&m_mutex);
    // Expired sessions are dropped whenever a new one opens, so the table stays small.
    for (auto it = m_sessions.begin(); it != m_sessions.end();) {
        if (it->lastSeen.secsTo(now) > IdleSeconds)
            it = m_sessions.erase(it);
        else
            ++it;
    }
    if (m_sessions.size() >= MostSessions) {
        auto oldest = m_sessions.begin();
        for (auto it = m_sessions.begin(); it != m_sessions.end(); ++it) {
            if (it->lastSeen < oldest->lastSeen)
                oldest = it;
        }
        m_sessions.erase(oldest);
    }
    const QByteArray token = RandomToken();
    m_sessions.insert(token, {boarderId, RandomToken(), now, {}});
    return token;
}

qsizetype TWebSessions::Count() const
{
    const QMutexLocker lock(&m_mutex);
    return m_sessions.size();
}

std::optional<TWebSessions::TSession> TWebSessions::Find(const QByteArray &token,
                                                         const QDateTime &now)
{
    const QMutexLocker lock(&m_mutex);
    const auto it = m_sessions.find(token);
    if (it == m_sessions.end())
        return std::nullopt;
    if (it->lastSeen.secsTo(now) > IdleSeconds) {
        m_sessions.erase(it);
        return std::nullopt;
    }
    it->lastSeen = now;
    return *it;
}

void TWebSessions::SetNotice(const QByteArray &token, const QString &notice)
{
    const QMutexLocker lock(&m_mutex);
    const auto it = m_sessions.find(token);
    if (it != m_sessions.end())
        it->notice = notice;
}

QString TWebSessions::TakeNotice(const QByteArray &token)
{
    const QMutexLocker lock(&m_mutex);
    const auto it = m_sessions.find(token);
    return it != m_sessions.end() ? std::exchange(it->notice, QString()) : QString();
}

void TWebSessions::Close(const QByteArray &token)
{
    const QMutexLocker lock(&m_mutex);
    m_sessions.remove(token);
}

void TWebSessions::CloseOthers(int boarderId, const QByteArray &token)
{
    const QMutexLocker lock(&m_mutex);
    for (auto it = m_sessions.begin(); it != m_sessions.end();) {
        if (it->boarderId == boarderId && it.key() != token)
            it = m_sessions.erase(it);
        else
            ++it;
    }
}
