#include "TNoticeSpool.h"

#include "base/DecimalRounding.h"
#include "base/SeatFiles.h"
#include "base/TCanteenClock.h"
#include "data/TADOQueryX.h"
#include "data/TReadRoute.h"
#include "prices/TKonto.h"

#include <QFile>
#include <QMap>
#include <QSet>

using namespace Qt::StringLiterals;

namespace {

QString DayText(const QDate &date)
{
    return date.toString(u"d.M.yyyy"_s);
}

} // namespace

QString TNoticeSpool::SubscriptionColumn(int kind)
{
    switch (kind) {
    case Payment:
        return u"OdberPlatby"_s;
    case LowBalance:
        return u"OdberZustatku"_s;
    case Cancelled:
        return u"OdberZruseni"_s;
    default:
        return {};
    }
}

QString TNoticeSpool::KindName(int kind)
{
    switch (kind) {
    case Payment:
        return u"přijaté platby"_s;
    case LowBalance:
        return u"nízký zůstatek"_s;
    case Cancelled:
        return u"zrušené objednávky"_s;
    case PasswordReset:
        return u"obnova hesla"_s;
    case VerifyAddress:
        return u"ověření adresy"_s;
    default:
        return u"?"_s;
    }
}

TNoticeSpool::TNoticeSpool(TDbConnection *connection)
    : m_connection(connection)
{}

int TNoticeSpool::Exec(const QString &format, const TFmtArgs &args)
{
    TADOQueryX query(nullptr, u"Oznameni"_s);
    query.SetConnection(m_connection);
    const int rows = query.ExecFormat(format, args);
    if (rows < 0)
        m_error = query.LastError();
    return rows;
}

QString TNoticeSpool::ChildName(qint64 boarderId)
{
    TADOQueryX query(nullptr, u"Oznameni"_s);
    query.SetConnection(m_connection);
    if (!query.OpenFormat(u"SELECT StravnikJmeno, StravnikPrijmeni FROM tstravnicistat WHERE "
                          "Stravnik_Id = %0:d"_s,
                          {boarderId})
        || !query.HasRecords())
        return {};
    return (query.AsString(u"StravnikJmeno"_s) + u' ' + query.AsString(u"StravnikPrijmeni"_s))
        .simplified();
}

bool TNoticeSpool::ToParentsOf(qint64 boarderId, TKind kind, const QString &subject,
                               const QString &body)
{
    const qint64 now = TCanteenClock::Now().toMSecsSinceEpoch();
    return Exec(u"INSERT INTO weboznameni (Rodic_Id, Stravnik_Id, Druh, Adresa, Predmet, Telo, "
                "Dalsi, Vznik) SELECT r.Rodic_Id, d.Stravnik_Id, %1:d, r.Email, '%2:s', '%3:s', "
                "%4:d, %4:d FROM webrodicedeti d JOIN webrodice r ON r.Rodic_Id = d.Rodic_Id "
                "WHERE d.Stravnik_Id = %0:d AND r.Overeno = 1 AND r.%5:s = 1"_s,
                {boarderId, int(kind), subject.left(255), body, now, SubscriptionColumn(kind)})
           >= 0;
}

bool TNoticeSpool::ToAccount(int parentId, TKind kind, const QString &subject,
                             const QString &body)
{
    const qint64 now = TCanteenClock::Now().toMSecsSinceEpoch();
    return Exec(u"INSERT INTO weboznameni (Rodic_Id, Druh, Adresa, Predmet, Telo, Dalsi, Vznik) "
                "SELECT Rodic_Id, %1:d, Email, '%2:s', '%3:s', %4:d, %4:d FROM webrodice "
                "WHERE Rodic_Id = %0:d"_s,
                {parentId, int(kind), subject.left(255), body, now})
           == 1;
}

bool TNoticeSpool::PaymentsArrived(const QList<TPayment> &payments)
{
    // Only boarders some account sees: a bank statement of a thousand payments asks once.
    QSet<qint64> credited;
    for (const TPayment &payment : payments) {
        if (payment.boarderId > 0 && payment.hellers > 0)
            credited.insert(payment.boarderId);
    }
    if (credited.isEmpty())
        return true;
    QStringList ids;
    for (const qint64 id : std::as_const(credited))
        ids.append(QString::number(id));
    TADOQueryX query(nullptr, u"Oznameni"_s);
    query.SetConnection(m_connection);
    if (!query.OpenFormat(u"SELECT DISTINCT Stravnik_Id FROM webrodicedeti WHERE Stravnik_Id IN "
                          "(%0:s)"_s,
                          {TSqlFragment{ids.join(u',')}})) {
        m_error = query.LastError();
        return false;
    }
    QSet<qint64> watched;
    for (query.First(); !query.Eof(); query.Next())
        watched.insert(query.AsInt64(u"Stravnik_Id"_s));
    for (const TPayment &payment : payments) {
        if (payment.hellers <= 0 || !watched.contains(payment.boarderId))
            continue;
        const QString name = ChildName(payment.boarderId);
        const QString subject = u"Přijatá platba: %1 – %2"_s.arg(name, CzechMoneyText(payment.hellers));
        const QString body
            = u"na konto strávníka %1 jsme %2 přijali platbu %3.\n"_s.arg(
                  name, DayText(payment.date), CzechMoneyText(payment.hellers));
        if (!ToParentsOf(payment.boarderId, Payment, subject, body))
            return false;
    }
    return true;
}

bool TNoticeSpool::BalancesMoved(const QList<qint64> &boarderIds)
{
    QSet<qint64> distinct(boarderIds.begin(), boarderIds.end());
    distinct.remove(0);
    if (distinct.isEmpty())
        return true;
    QList<qint64> sorted(distinct.begin(), distinct.end());
    std::sort(sorted.begin(), sorted.end());
    QStringList ids;
    for (const qint64 id : std::as_const(sorted))
        ids.append(QString::number(id));
    // The links locked in the boarders' order: a second seat moving the same balance waits
    // here and then finds the fall told already.
    TADOQueryX links(nullptr, u"Oznameni"_s);
    links.SetConnection(m_connection);
    if (!links.OpenFormat(u"SELECT d.Rodic_Id, d.Stravnik_Id, d.PodMezi, r.MezZustatku FROM "
                          "webrodicedeti d JOIN webrodice r ON r.Rodic_Id = d.Rodic_Id WHERE "
                          "d.Stravnik_Id IN (%0:s) ORDER BY d.Stravnik_Id, d.Rodic_Id "
                          "FOR UPDATE"_s,
                          {TSqlFragment{ids.join(u',')}})) {
        m_error = links.LastError();
        return false;
    }
    struct TLink
    {
        int parentId;
        qint64 boarderId;
        bool below;
        qint64 threshold; // hellers
    };
    QList<TLink> found;
    for (links.First(); !links.Eof(); links.Next())
        found.append({int(links.AsInteger(u"Rodic_Id"_s)), links.AsInt64(u"Stravnik_Id"_s),
                      links.AsInteger(u"PodMezi"_s) != 0, ToHellers(links.AsFloat(u"MezZustatku"_s))});
    if (found.isEmpty())
        return true;
    // The balance as this transaction sees it, the event's own rows included.
    const TReadRoute route(m_connection);
    // The seat's statements; a process without a seat (a test, a job) reads the shipped ones.
    const QString seatStatements = MainSetFileName();
    TKonto account(QFile::exists(seatStatements) ? seatStatements : u":/MainSet.dat"_s);
    account.SetShowErrors(false);
    QMap<qint64, qint64> balances;
    for (const TLink &link : std::as_const(found)) {
        if (balances.contains(link.boarderId))
            continue;
        const std::optional<double> balance = account.AccountBalance(int(link.boarderId));
        if (!balance) {
            m_error = u"Zůstatek strávníka %1 se nepodařilo spočítat."_s.arg(link.boarderId);
            return false;
        }
        balances.insert(link.boarderId, ToHellers(*balance));
    }
    const qint64 now = TCanteenClock::Now().toMSecsSinceEpoch();
    for (const TLink &link : std::as_const(found)) {
        const qint64 balance = balances.value(link.boarderId);
        const bool below = balance < link.threshold;
        if (below == link.below)
            continue;
        if (Exec(u"UPDATE webrodicedeti SET PodMezi = %2:d WHERE Rodic_Id = %0:d AND "
                 "Stravnik_Id = %1:d"_s,
                 {link.parentId, link.boarderId, below ? 1 : 0})
            < 0)
            return false;
        if (!below)
            continue;
        const QString name = ChildName(link.boarderId);
        const QString subject = u"Nízký zůstatek: %1 – %2"_s.arg(name, CzechMoneyText(balance));
        const QString body
            = u"zůstatek na kontě strávníka %1 klesl na %2, pod vámi nastavenou hranici %3.\n"
              "Objednávky, které na kontě nejsou uhrazeny, může jídelna odmítnout; zaplatit "
              "můžete převodem (na stránkách objednávek odkaz Zaplatit).\n"_s.arg(
                  name, CzechMoneyText(balance), CzechMoneyText(link.threshold));
        if (Exec(u"INSERT INTO weboznameni (Rodic_Id, Stravnik_Id, Druh, Adresa, Predmet, Telo, "
                 "Dalsi, Vznik) SELECT Rodic_Id, %1:d, %2:d, Email, '%3:s', '%4:s', %5:d, %5:d "
                 "FROM webrodice WHERE Rodic_Id = %0:d AND Overeno = 1 AND OdberZustatku = 1"_s,
                 {link.parentId, link.boarderId, int(LowBalance), subject.left(255), body, now})
            < 0)
            return false;
    }
    return true;
}

bool TNoticeSpool::OrdersCancelled(const QList<TCancelled> &orders, const QString &reason)
{
    QMap<qint64, QStringList> lines;
    for (const TCancelled &order : orders) {
        if (order.boarderId > 0 && order.pieces > 0)
            lines[order.boarderId].append(u"  %1 %2 (%3 ks)"_s.arg(DayText(order.date), order.course)
                                              .arg(order.pieces));
    }
    for (auto it = lines.cbegin(); it != lines.cend(); ++it) {
        const QString name = ChildName(it.key());
        const QString subject = u"Zrušené objednávky: %1"_s.arg(name);
        const QString body
            = u"jídelna v těchto dnech nevaří%1, a proto byly strávníkovi %2 zrušeny "
              "objednávky:\n%3\nCena zrušených jídel se vrací na konto.\n"_s.arg(
                  reason.trimmed().isEmpty() ? QString() : u" (%1)"_s.arg(reason.trimmed()), name,
                  it.value().join(u'\n'));
        if (!ToParentsOf(it.key(), Cancelled, subject, body))
            return false;
    }
    return true;
}
