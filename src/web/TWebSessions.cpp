#include "TWebSessions.h"

#include "data/TADOQueryX.h"
#include "data/TTransaction.h"
#include "parents/TParentLinks.h"

using namespace Qt::StringLiterals;

namespace {

// Rows affected, -1 on failure. A failure shows no box: the page answers for it.
int SessionExec(const QString &format, const TFmtArgs &args)
{
    TADOQueryX query(nullptr, u"WebSezeni"_s);
    query.SetShowErrors(false);
    return query.ExecFormat(format, args);
}

QString Latin(const QByteArray &latin1)
{
    return QString::fromLatin1(latin1);
}

// The stamp of the credential a session was opened with: the boarder's log-in name and stored
// password hash, read by the server from his row. Any change of either, by whatever writes it
// (the desk, the web, a service repair, a plain statement), or the boarder deleted, and no
// session of his matches any more.
const QString kCredentialStamp
    = u"SHA2(CONCAT_WS(CHAR(10), IFNULL(s.StravnikLoginName, ''), "
      "IFNULL(s.StravnikPassword, '')), 256)"_s;

// The same of a parent's account: his address and stored hash.
const QString kParentStamp
    = u"SHA2(CONCAT_WS(CHAR(10), r.Email, r.Heslo), 256)"_s;

} // namespace

QByteArray TWebSessions::RandomToken()
{
    return TParentLinks::RandomToken();
}

QByteArray TWebSessions::Key(const QByteArray &token)
{
    return TParentLinks::Key(token);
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

int TWebSessions::Sweep(const QDateTime &now)
{
    return SessionExec(u"DELETE FROM websezeni WHERE Naposledy < %0:d"_s,
                       {now.toMSecsSinceEpoch() - IdleSeconds * 1000});
}

QByteArray TWebSessions::Open(int boarderId, const QString &verified, const QDateTime &now,
                              bool *failed)
{
    SweepNow(now);
    const QByteArray token = RandomToken();
    // The session opens only while the password checked is still the stored one: a change made
    // meanwhile (which closes the boarder's other sessions) is not outrun by this log-in.
    const int rows
        = SessionExec(u"INSERT INTO websezeni (Token, Stravnik_Id, Csrf, Otisk, Naposledy) "
                      "SELECT '%0:s', s.Stravnik_Id, '%1:s', %5:s, %2:d FROM tstravnicistat s "
                      "WHERE s.Stravnik_Id = %3:d AND BINARY s.StravnikPassword = '%4:s'"_s,
                      {Latin(Key(token)), Latin(RandomToken()), now.toMSecsSinceEpoch(),
                       boarderId, verified, TSqlFragment{kCredentialStamp}});
    if (failed)
        *failed = rows < 0;
    return rows == 1 ? token : QByteArray();
}

QByteArray TWebSessions::OpenParent(int parentId, const QString &verified, const QDateTime &now,
                                    bool *failed)
{
    SweepNow(now);
    const QByteArray token = RandomToken();
    const int rows = SessionExec(
        u"INSERT INTO websezeni (Token, Stravnik_Id, Rodic_Id, Csrf, Otisk, Naposledy) "
        "SELECT '%0:s', IFNULL((SELECT MIN(d.Stravnik_Id) FROM webrodicedeti d WHERE "
        "d.Rodic_Id = r.Rodic_Id), 0), r.Rodic_Id, '%1:s', %5:s, %2:d FROM webrodice r "
        "WHERE r.Rodic_Id = %3:d AND r.Heslo <> '' AND BINARY r.Heslo = '%4:s'"_s,
        {Latin(Key(token)), Latin(RandomToken()), now.toMSecsSinceEpoch(), parentId, verified,
         TSqlFragment{kParentStamp}});
    if (failed)
        *failed = rows < 0;
    return rows == 1 ? token : QByteArray();
}

void TWebSessions::SweepNow(const QDateTime &now)
{
    const qint64 at = now.toMSecsSinceEpoch();
    bool sweep = false;
    {
        const QMutexLocker lock(&m_mutex);
        // Also when the clock was set back: the next sweep is not put off for that long.
        if (at - m_swept >= SweepSeconds * 1000 || at < m_swept) {
            m_swept = at;
            sweep = true;
        }
    }
    // Other processes sweep too; deleting what another deletes at the same moment is harmless.
    if (sweep)
        Sweep(now);
}

bool TWebSessions::ShowChild(const QByteArray &token, int parentId, int boarderId)
{
    const QByteArray key = Key(token);
    if (key.isEmpty() || parentId <= 0)
        return false;
    TADOQueryX query(nullptr, u"WebSezeni"_s);
    query.SetShowErrors(false);
    // The link is checked in the statement that switches, so a child unlinked meanwhile is
    // never shown; the count tells a switch to the child shown already from a refusal.
    return SessionExec(u"UPDATE websezeni w SET w.Stravnik_Id = %2:d WHERE w.Token = '%0:s' AND "
                       "w.Rodic_Id = %1:d AND EXISTS (SELECT 1 FROM webrodicedeti d WHERE "
                       "d.Rodic_Id = w.Rodic_Id AND d.Stravnik_Id = %2:d)"_s,
                       {Latin(key), parentId, boarderId})
               >= 0
           && query.OpenFormat(u"SELECT COUNT(*) AS n FROM websezeni w JOIN webrodicedeti d ON "
                               "d.Rodic_Id = w.Rodic_Id AND d.Stravnik_Id = w.Stravnik_Id WHERE "
                               "w.Token = '%0:s' AND w.Rodic_Id = %1:d AND w.Stravnik_Id = %2:d"_s,
                               {Latin(key), parentId, boarderId})
           && query.HasRecords() && query.AsInteger(u"n"_s) == 1;
}

std::optional<TWebSessions::TSession> TWebSessions::Find(const QByteArray &token,
                                                         const QDateTime &now, bool *failed)
{
    if (failed)
        *failed = false;
    const QByteArray key = Key(token);
    if (key.isEmpty())
        return std::nullopt;
    TADOQueryX query(nullptr, u"WebSezeni"_s);
    query.SetShowErrors(false);
    // Only while the credential is the one the session was opened with: the boarder's own, or
    // for a parent's session his account's; and a parent sees a child only while linked to him.
    if (!query.OpenFormat(u"SELECT w.Stravnik_Id, w.Rodic_Id, w.Csrf, w.Naposledy, w.Oznameni, "
                          "IF(w.Rodic_Id = 0, s.Stravnik_Id IS NOT NULL AND BINARY w.Otisk = %1:s, "
                          "r.Rodic_Id IS NOT NULL AND BINARY w.Otisk = %2:s) AS Plati, "
                          "(w.Rodic_Id = 0 OR EXISTS (SELECT 1 FROM webrodicedeti d WHERE "
                          "d.Rodic_Id = w.Rodic_Id AND d.Stravnik_Id = w.Stravnik_Id)) AS Smi "
                          "FROM websezeni w LEFT JOIN tstravnicistat s ON w.Rodic_Id = 0 AND "
                          "s.Stravnik_Id = w.Stravnik_Id LEFT JOIN webrodice r ON "
                          "r.Rodic_Id = w.Rodic_Id WHERE w.Token = '%0:s'"_s,
                          {Latin(key), TSqlFragment{kCredentialStamp},
                           TSqlFragment{kParentStamp}})) {
        if (failed)
            *failed = true;
        return std::nullopt;
    }
    if (!query.HasRecords())
        return std::nullopt;
    if (query.AsInteger(u"Plati"_s) != 1) {
        // The password or log-in name changed since, or the boarder is gone: the session ends.
        SessionExec(u"DELETE FROM websezeni WHERE Token = '%0:s'"_s, {Latin(key)});
        return std::nullopt;
    }
    const qint64 at = now.toMSecsSinceEpoch();
    const qint64 last = query.AsInt64(u"Naposledy"_s);
    if (at - last > IdleSeconds * 1000) {
        // Unless another request restarted it meanwhile.
        SessionExec(u"DELETE FROM websezeni WHERE Token = '%0:s' AND Naposledy = %1:d"_s,
                    {Latin(key), last});
        return std::nullopt;
    }
    if (at - last >= TouchSeconds * 1000)
        SessionExec(
            u"UPDATE websezeni SET Naposledy = %1:d WHERE Token = '%0:s' AND Naposledy < %1:d"_s,
            {Latin(key), at});
    TSession session;
    session.parentId = int(query.AsInteger(u"Rodic_Id"_s));
    session.boarderId
        = query.AsInteger(u"Smi"_s) == 1 ? int(query.AsInteger(u"Stravnik_Id"_s)) : 0;
    session.csrf = query.AsString(u"Csrf"_s).toLatin1();
    session.lastSeen = now;
    session.notice = query.AsString(u"Oznameni"_s);
    return session;
}

void TWebSessions::SetNotice(const QByteArray &token, const QString &notice)
{
    const QByteArray key = Key(token);
    if (!key.isEmpty())
        SessionExec(u"UPDATE websezeni SET Oznameni = '%1:s' WHERE Token = '%0:s'"_s,
                    {Latin(key), notice.left(500)});
}

bool TWebSessions::TakeNotice(const QByteArray &token, const QString &seen)
{
    const QByteArray key = Key(token);
    if (key.isEmpty() || seen.isEmpty())
        return false;
    // Cleared only if it is still the one read: a newer notice set meanwhile stays for the next
    // page, and of two pages at once only one clears it.
    return SessionExec(u"UPDATE websezeni SET Oznameni = NULL WHERE Token = '%0:s' AND "
                       "BINARY Oznameni = '%1:s'"_s,
                       {Latin(key), seen.left(500)})
           == 1;
}

void TWebSessions::Close(const QByteArray &token)
{
    const QByteArray key = Key(token);
    if (!key.isEmpty())
        SessionExec(u"DELETE FROM websezeni WHERE Token = '%0:s'"_s, {Latin(key)});
}

bool TWebSessions::ChangePassword(int boarderId, const QByteArray &token, const QString &read,
                                  const QString &hash)
{
    const QByteArray key = Key(token);
    if (key.isEmpty() || hash.isEmpty())
        return false;
    // One step: no request of this session meets the new password before its new stamp.
    TTransaction transaction;
    return transaction.Active()
           && SessionExec(u"UPDATE tstravnicistat SET StravnikPassword = '%0:s' WHERE "
                          "Stravnik_Id = %1:d AND BINARY StravnikPassword = '%2:s'"_s,
                          {hash, boarderId, read})
                  == 1
           && SessionExec(u"UPDATE websezeni w JOIN tstravnicistat s ON s.Stravnik_Id = "
                          "w.Stravnik_Id SET w.Otisk = %1:s WHERE w.Token = '%0:s'"_s,
                          {Latin(key), TSqlFragment{kCredentialStamp}})
                  >= 0
           && SessionExec(u"DELETE FROM websezeni WHERE Stravnik_Id = %0:d AND Token <> '%1:s'"_s,
                          {boarderId, Latin(key)})
                  >= 0
           && transaction.Commit();
}


bool TWebSessions::ChangeParentPassword(int parentId, const QByteArray &token, const QString &read,
                                        const QString &hash)
{
    const QByteArray key = Key(token);
    if (key.isEmpty() || hash.isEmpty() || read.isEmpty())
        return false;
    TTransaction transaction;
    return transaction.Active()
           && SessionExec(u"UPDATE webrodice SET Heslo = '%0:s' WHERE Rodic_Id = %1:d AND "
                          "BINARY Heslo = '%2:s'"_s,
                          {hash, parentId, read})
                  == 1
           && SessionExec(u"UPDATE websezeni w JOIN webrodice r ON r.Rodic_Id = w.Rodic_Id "
                          "SET w.Otisk = %1:s WHERE w.Token = '%0:s'"_s,
                          {Latin(key), TSqlFragment{kParentStamp}})
                  >= 0
           && SessionExec(u"DELETE FROM websezeni WHERE Rodic_Id = %0:d AND Token <> '%1:s'"_s,
                          {parentId, Latin(key)})
                  >= 0
           && transaction.Commit();
}

bool TWebSessions::ResetParentPassword(int parentId, const QString &hash)
{
    // In the caller's transaction, with the link that is used up. Whoever holds a session of
    // the account (perhaps the one who made the reset necessary) is logged out; the address is
    // proven by the link.
    return !hash.isEmpty()
           && SessionExec(u"UPDATE webrodice SET Heslo = '%0:s', Overeno = 1 WHERE "
                          "Rodic_Id = %1:d"_s,
                          {hash, parentId})
                  == 1
           && SessionExec(u"DELETE FROM websezeni WHERE Rodic_Id = %0:d"_s, {parentId}) >= 0;
}
