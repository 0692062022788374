/*
 * Makes, stores and uses single-use links. RandomToken draws the secret, and Key turns it into the
 * SHA-256 hex kept in webtokeny. Issue writes that key with the account, purpose and expiry, and
 * Valid and Take look a posted token up by the same key. AskVerification joins Issue, Address and
 * the notice spool into one verification e-mail. Nothing here opens a transaction, so the caller's
 * transaction decides when the rows are committed.
 */
#include "TParentLinks.h"

#include "TNoticeSpool.h"
#include "data/TADOQueryX.h"
#include "data/TSQLFuncions.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

using namespace Qt::StringLiterals;

// Eight 32-bit words from the system generator fill the 32 bytes; their hex is the 64 lower-case
// characters that Key accepts.
QByteArray TParentLinks::RandomToken()
{
    QByteArray bytes(32, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), 8);
    return bytes.toHex();
}

QByteArray TParentLinks::Key(const QByteArray &token)
{
    // Anything but exactly 64 lower-case hex digits gives an empty key, upper-case hex included,
    // and Valid and Take then answer 0 without a query.
    if (token.size() != 64)
        return {};
    for (const char c : token) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return {};
    }
    return QCryptographicHash::hash(token, QCryptographicHash::Sha256).toHex();
}

QString TParentLinks::Address(const QString &path, const QByteArray &token)
{
    // The base address comes from the first settings row by id; a null value reads as empty.
    QString address
        = TSQLFuncions().FirstText(u"SELECT IFNULL(WebAdresa, '') FROM tnastaveni ORDER BY "
                                   "Nastaveni_id LIMIT 1"_s)
              .trimmed();
    // Trailing slashes are dropped so that a base ending in one and a path starting with one join
    // with a single slash.
    while (address.endsWith(u'/'))
        address.chop(1);
    return address + path + u"?t="_s + QString::fromLatin1(token);
}

QByteArray TParentLinks::Issue(int parentId, TPurpose purpose, const QDateTime &validUntil)
{
    const QByteArray token = RandomToken();
    TADOQueryX query(nullptr, u"WebOdkazy"_s);
    // Only the key reaches the table, and the token itself is returned once, for the link. The
    // expiry is stored as milliseconds since the epoch, the same scale Valid and Take compare now
    // on.
    if (query.ExecFormat(u"INSERT INTO webtokeny (Klic, Rodic_Id, Ucel, Plati) VALUES "
                         "('%0:s', %1:d, %2:d, %3:d)"_s,
                         {QString::fromLatin1(Key(token)), parentId, int(purpose),
                          validUntil.toMSecsSinceEpoch()})
        != 1)
        return {};
    return token;
}

std::optional<int> TParentLinks::Valid(const QByteArray &token, TPurpose purpose,
                                       const QDateTime &now)
{
    const QByteArray key = Key(token);
    if (key.isEmpty())
        return 0;
    TADOQueryX query(nullptr, u"WebOdkazy"_s);
    if (!query.OpenFormat(u"SELECT Rodic_Id FROM webtokeny WHERE Klic = '%0:s' AND Ucel = %1:d "
                          "AND Pouzito = 0 AND Plati >= %2:d"_s,
                          {QString::fromLatin1(key), int(purpose), now.toMSecsSinceEpoch()}))
        return std::nullopt;
    // An unknown, used, expired or other-purpose key all come out the same way: no row, so 0.
    return query.HasRecords() ? int(query.AsInteger(u"Rodic_Id"_s)) : 0;
}

std::optional<int> TParentLinks::Take(const QByteArray &token, TPurpose purpose,
                                      const QDateTime &now)
{
    const QByteArray key = Key(token);
    if (key.isEmpty())
        return 0;
    TADOQueryX query(nullptr, u"WebOdkazy"_s);
    // FOR UPDATE holds the row until the caller's transaction ends, so a second Take of the same
    // token waits and then finds Pouzito set.
    if (!query.OpenFormat(u"SELECT Rodic_Id FROM webtokeny WHERE Klic = '%0:s' AND Ucel = %1:d "
                          "AND Pouzito = 0 AND Plati >= %2:d FOR UPDATE"_s,
                          {QString::fromLatin1(key), int(purpose), now.toMSecsSinceEpoch()}))
        return std::nullopt;
    if (!query.HasRecords())
        return 0; // used, expired or unknown
    // This is the account read under the lock. The update must mark at least this row, or the
    // result counts as a database failure.
    const int parentId = int(query.AsInteger(u"Rodic_Id"_s));
    // The older links of the same purpose end too: what they would do is done.
    if (query.ExecFormat(u"UPDATE webtokeny SET Pouzito = 1 WHERE Rodic_Id = %0:d AND Ucel = "
                         "%1:d AND Pouzito = 0"_s,
                         {parentId, int(purpose)})
        < 1)
        return std::nullopt;
    return parentId;
}

bool TParentLinks::AskVerification(int parentId, const QDateTime &now)
{
    // VerifyValidSeconds is seven days, 604800 seconds, counted from now.
    const QByteArray token
        = Issue(parentId, VerifyAddress, now.addSecs(VerifyValidSeconds));
    if (token.isEmpty())
        return false;
    const QString link = Address(u"/prihlaseni/overeni"_s, token);
    return TNoticeSpool().ToAccount(
        parentId, TNoticeSpool::VerifyAddress, u"Ověření e-mailové adresy"_s,
        u"pro tuto adresu byl založen rodičovský účet na stránkách objednávek jídelny. Adresu "
        "potvrdíte tímto odkazem (platí 7 dní a jen jednou); nemá-li účet ještě heslo, nastavíte "
        "si je tamtéž:\n%1\n\nDokud adresa není ověřena, neposíláme na ni zprávy o platbách, "
        "zůstatku ani zrušených objednávkách. Pokud o účtu nic nevíte, zprávu nechte být.\n"_s
            .arg(link));
}
