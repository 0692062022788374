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
    const QByteArray token = RandomToken();
    m_sessions.insert(token, {boarderId, RandomToken(), now, {}});
    return token;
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

bool TWebSessions::ThrottledKey(const QString &key, const QDateTime &now)
{
    const auto it = m_blockedUntil.find(key);
    if (it == m_blockedUntil.end())
        return false;
    if (*it > now)
        return true;
    m_blockedUntil.erase(it);
    return false;
}

bool TWebSessions::Throttled(const QString &name, const QString &address, const QDateTime &now)
{
    const QMutexLocker lock(&m_mutex);
    const bool byName = ThrottledKey(u"n:"_s + name.toLower(), now);
    const bool byAddress = ThrottledKey(u"a:"_s + address, now);
    return byName || byAddress;
}

void TWebSessions::Failed(const QString &name, const QString &address, const QDateTime &now)
{
    const QMutexLocker lock(&m_mutex);
    for (const QString &key : {u"n:"_s + name.toLower(), u"a:"_s + address}) {
        QList<QDateTime> &failures = m_failures[key];
        failures.removeIf([&now](const QDateTime &at) { return at.secsTo(now) > ThrottleSeconds; });
        failures.append(now);
        if (failures.size() >= FailuresAllowed) {
            m_blockedUntil.insert(key, now.addSecs(ThrottleSeconds));
            failures.clear();
        }
    }
}

void TWebSessions::Succeeded(const QString &name, const QString &address)
{
    const QMutexLocker lock(&m_mutex);
    m_failures.remove(u"n:"_s + name.toLower());
    m_failures.remove(u"a:"_s + address);
}
