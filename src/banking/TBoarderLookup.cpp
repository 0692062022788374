#include "TBoarderLookup.h"

#include "data/TADOQueryX.h"
#include "data/TFormat.h"

using namespace Qt::StringLiterals;

namespace {

// The operator's text as a LIKE pattern that matches it anywhere, its wildcards taken literally.
QString ContainsPattern(const QString &text)
{
    QString escaped = text;
    escaped.replace(u"\\"_s, u"\\\\"_s).replace(u"%"_s, u"\\%"_s).replace(u"_"_s, u"\\_"_s);
    return u'%' + escaped + u'%';
}

QString WithoutLeadingZeros(const QString &digits)
{
    qsizetype i = 0;
    while (i + 1 < digits.size() && digits.at(i) == u'0')
        ++i;
    return digits.mid(i);
}

} // namespace

std::optional<QList<TBoarderLookup::TMatch>> TBoarderLookup::Find(const QString &text) const
{
    const QString wanted = text.simplified();
    if (wanted.isEmpty())
        return QList<TMatch>{};
    bool numeric = false;
    const qint64 number = wanted.toLongLong(&numeric);
    TADOQueryX query(nullptr, u"HledaniStravnika"_s);
    query.SetConnection(m_connection);
    query.SetShowErrors(false);
    // The latest period of each boarder holds his symbol and account as they are now.
    if (!query.OpenFormat(
            u"SELECT s.Stravnik_Id, s.StravnikPrijmeni, s.StravnikJmeno, t.StravnikVarSymbol, "
            "t.StravnikPredcisli, t.StravnikCisloUctu, t.StravnikKodBanky "
            "FROM tstravnicistat s JOIN tstravnici t ON t.Stravnici_Id = (SELECT u.Stravnici_Id "
            "FROM tstravnici u WHERE u.Stravnik_Id = s.Stravnik_Id ORDER BY u.PlatnostOd DESC, "
            "u.Stravnici_Id DESC LIMIT 1) "
            "WHERE s.Stravnik_Id = %0:d OR CONCAT_WS(' ', s.StravnikPrijmeni, s.StravnikJmeno) "
            "LIKE '%1:s' OR CONCAT_WS(' ', s.StravnikJmeno, s.StravnikPrijmeni) LIKE '%1:s' "
            "OR t.StravnikVarSymbol LIKE '%1:s' "
            "OR CONCAT_WS('-', NULLIF(t.StravnikPredcisli, ''), t.StravnikCisloUctu) LIKE '%1:s' "
            "ORDER BY s.StravnikPrijmeni, s.StravnikJmeno, s.Stravnik_Id LIMIT %2:d"_s,
            {numeric ? number : qint64(-1), ContainsPattern(wanted), kMaxMatches}))
        return std::nullopt;
    QList<TMatch> matches;
    for (query.First(); !query.Eof(); query.Next()) {
        TMatch match;
        match.boarderId = query.AsIntegerDef(u"Stravnik_Id"_s);
        match.name = QStringList{query.AsStringDef(u"StravnikPrijmeni"_s).trimmed(),
                                 query.AsStringDef(u"StravnikJmeno"_s).trimmed()}
                         .join(u' ')
                         .trimmed();
        match.symbol = query.AsStringDef(u"StravnikVarSymbol"_s).trimmed();
        const QString prefix = query.AsStringDef(u"StravnikPredcisli"_s).trimmed();
        const QString account = query.AsStringDef(u"StravnikCisloUctu"_s).trimmed();
        const QString bank = query.AsStringDef(u"StravnikKodBanky"_s).trimmed();
        if (!account.isEmpty())
            match.account = (prefix.isEmpty() ? QString() : prefix + u'-') + account
                            + (bank.isEmpty() ? QString() : u'/' + bank);
        matches.append(match);
    }
    return matches;
}

QString TBoarderLookup::FirstSearch(const QString &symbol, const QString &account)
{
    const QString digits = symbol.trimmed();
    if (!digits.isEmpty() && digits.count(u'0') != digits.size())
        return WithoutLeadingZeros(digits);
    // A statement writes the account as 16 digits: the last ten are the number itself.
    const QString number = WithoutLeadingZeros(account.trimmed().right(10));
    return number == u"0"_s ? QString() : number;
}
