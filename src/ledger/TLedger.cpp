#include "TLedger.h"

#include "TCashDesk.h"
#include "base/DecimalRounding.h"
#include "base/TCanteenClock.h"
#include "data/SqlRoutines.h"
#include "data/TADOQueryX.h"
#include "data/TFormat.h"
#include "data/TMoneyLog.h"
#include "data/TTransaction.h"
#include "data/TUnitOfWork.h"
#include "parents/TNoticeSpool.h"
#include "reports/TGenerator.h"

#include <QMap>
#include <QMutex>
#include <QTime>

using namespace Qt::StringLiterals;

namespace {

QMutex g_ledgerOperatorMutex;
std::function<int()> g_ledgerOperator;

// Rows to one INSERT statement: a run of a thousand payments is a few round trips.
constexpr qsizetype kLedgerRowsPerStatement = 1000;

const QString kLedgerColumns
    = u"Stravnik_Id, DatumPlatby, CasPlatby, Castka, ZpusobPlatby_Id, DruhPlatby_Id, "
      "CisloDokladu, Pokladna_id, U_id, Poznamka, StavKonta, ImportPlatby_Id, Faktura_Id, "
      "DatumObjOd, DatumObjDo, DatumDPHOd, DatumDPHDo, DZPL, CZPL, Doklad, Doklad_Id, Zapsal"_s;

QString LedgerDate(const QDate &date)
{
    return date.isValid() ? FormatSql(u"'%0:s'"_s, {date}) : u"NULL"_s;
}

} // namespace

TLedger::TLedger(TDbConnection *connection)
    : m_connection(connection)
{}

void TLedger::SetOperatorSource(std::function<int()> source)
{
    QMutexLocker locker(&g_ledgerOperatorMutex);
    g_ledgerOperator = std::move(source);
}

int TLedger::Operator()
{
    QMutexLocker locker(&g_ledgerOperatorMutex);
    return g_ledgerOperator ? g_ledgerOperator() : 0;
}

int TLedger::OperatorOf(int operatorId) const
{
    return operatorId > 0 ? operatorId : Operator();
}

bool TLedger::Fail(const TADOQueryX &query)
{
    m_error = query.LastError();
    return false;
}

bool TLedger::Refuse(const QString &refusal)
{
    m_refusal = refusal;
    return false;
}

std::optional<bool> TLedger::IsCash(int methodId)
{
    if (!m_cashMethods) {
        m_cashMethods = TCashDesk::CashMethods(m_connection);
        if (!m_cashMethods)
            return std::nullopt;
    }
    return m_cashMethods->contains(methodId);
}

bool TLedger::DesksOpen(const QList<std::pair<int, QDate>> &cashDays)
{
    // Each desk once, at the earliest day its entries fall on, in the order of the desks' ids so
    // two runs over the same desks never wait on each other crosswise.
    QMap<int, QDate> earliest;
    for (const auto &[desk, date] : cashDays) {
        auto it = earliest.find(desk);
        if (it == earliest.end())
            earliest.insert(desk, date);
        else if (date < *it)
            *it = date;
    }
    for (auto it = earliest.cbegin(); it != earliest.cend(); ++it) {
        const QString key = QString::number(it.key()) + u'/' + it.value().toString(Qt::ISODate);
        if (m_checkedDays.contains(key))
            continue;
        if (!TCashDesk::LockDesk(it.key(), nullptr, m_connection)) {
            m_error = u"Pokladnu %1 se nepodařilo zamknout."_s.arg(it.key());
            return false;
        }
        const std::optional<QString> closed
            = TCashDesk::ClosedBy(it.key(), it.value(), m_connection);
        if (!closed) {
            m_error = u"Uzávěrku pokladny %1 se nepodařilo přečíst."_s.arg(it.key());
            return false;
        }
        if (!closed->isEmpty())
            return Refuse(*closed);
        m_checkedDays.insert(key);
    }
    return true;
}

bool TLedger::Post(const QList<TLedgerEntry> &entries)
{
    m_refusal.clear();
    m_error.clear();
    QList<std::pair<int, QDate>> cashDays;
    for (const TLedgerEntry &entry : entries) {
        if (entry.source == TLedgerSource::Unknown)
            return Refuse(u"Platba bez dokladu nemůže být zapsána."_s);
        if (!entry.date.isValid())
            return Refuse(u"Platba bez data nemůže být zapsána."_s);
        const std::optional<bool> cash = IsCash(entry.methodId);
        if (!cash) {
            m_error = u"Způsoby platby se nepodařilo přečíst."_s;
            return false;
        }
        if (*cash)
            cashDays.append({entry.deskId, entry.date});
    }
    if (!DesksOpen(cashDays))
        return false;
    // When and who wrote them: the canteen's clock, and the operator by name (also one the
    // program has no account for, a job).
    const QDateTime stamp = TCanteenClock::Now();
    const QTime now = stamp.time();
    const QString writer = TMoneyLog::Operator().left(60);
    TADOQueryX query(nullptr, u"ZapisPlateb"_s);
    query.SetConnection(m_connection);
    query.SetShowErrors(m_showErrors);
    for (qsizetype start = 0; start < entries.size(); start += kLedgerRowsPerStatement) {
        QStringList values;
        const qsizetype end = qMin(entries.size(), start + kLedgerRowsPerStatement);
        for (qsizetype i = start; i < end; ++i) {
            const TLedgerEntry &e = entries.at(i);
            values << FormatSql(
                u"(%0:d, '%1:s', '%2:s', '%3:s', %4:d, %5:d, '%6:s', %7:d, %8:d, '%9:s', %10:s, "
                "%11:d, %12:d, %13:s, %14:s, %15:s, %16:s, '%20:s', '%21:s', %17:d, %18:d, "
                "'%19:s')"_s,
                {e.boarderId,
                 e.date,
                 (e.time.isValid() ? e.time : now).toString(u"HH:mm:ss"_s),
                 HellersText(e.hellers, u'.'),
                 e.methodId,
                 e.kindId,
                 e.number,
                 e.deskId,
                 OperatorOf(e.operatorId),
                 e.note,
                 TSqlFragment{e.balanceBefore ? QString::number(*e.balanceBefore, 'f', 2)
                                              : u"NULL"_s},
                 e.bankItemId,
                 e.invoiceId,
                 TSqlFragment{LedgerDate(e.orderedFrom)},
                 TSqlFragment{LedgerDate(e.orderedTo)},
                 TSqlFragment{LedgerDate(e.vatFrom)},
                 TSqlFragment{LedgerDate(e.vatTo)},
                 int(e.source),
                 e.sourceId,
                 writer,
                 stamp.date(),
                 now.toString(u"HH:mm:ss"_s)});
        }
        if (query.ExecText(u"INSERT INTO tplatby ("_s + kLedgerColumns + u") VALUES "_s
                           + values.join(u", "_s))
            != values.size())
            return Fail(query);
    }
    // The parents' notices of these payments go in with them, or not at all.
    QList<TNoticeSpool::TPayment> credited;
    QList<qint64> boarders;
    for (const TLedgerEntry &e : entries) {
        if (e.boarderId <= 0)
            continue;
        credited.append({e.boarderId, e.hellers, e.date});
        boarders.append(e.boarderId);
    }
    TNoticeSpool notices(m_connection);
    if (!notices.PaymentsArrived(credited) || !notices.BalancesMoved(boarders)) {
        m_error = notices.Error();
        return false;
    }
    return true;
}

qint64 TLedger::Post(const TLedgerEntry &entry)
{
    if (!Post(QList<TLedgerEntry>{entry}))
        return 0;
    TADOQueryX query(nullptr, u"ZapisPlateb"_s);
    query.SetConnection(m_connection);
    query.SetShowErrors(m_showErrors);
    if (!query.OpenText(u"SELECT LAST_INSERT_ID() AS Id"_s) || !query.HasRecords()) {
        Fail(query);
        return 0;
    }
    return query.AsInt64(u"Id"_s);
}

int TLedger::Reverse(const QList<qint64> &entryIds, const TReversal &how)
{
    m_refusal.clear();
    m_error.clear();
    if (entryIds.isEmpty())
        return 0;
    if (!how.date.isValid())
        return Refuse(u"Storno platby bez data nemůže být zapsáno."_s), -1;
    TADOQueryX query(nullptr, u"StornoPlateb"_s);
    query.SetConnection(m_connection);
    query.SetShowErrors(m_showErrors);
    const QString ids = SqlNumberList(entryIds);
    if (!query.OpenFormat(u"SELECT p.Platba_Id, p.ZpusobPlatby_Id, p.Storno_Id, (SELECT "
                          "MIN(r.Platba_Id) FROM tplatby r WHERE r.Storno_Id = p.Platba_Id) AS "
                          "Storno FROM tplatby p WHERE p.Platba_Id IN (%0:s) FOR UPDATE"_s,
                          {TSqlFragment{ids}}))
        return Fail(query), -1;
    if (query.RecordCount() != QSet<qint64>(entryIds.cbegin(), entryIds.cend()).size())
        return Refuse(u"Některá z rušených plateb již neexistuje."_s), -1;
    bool cash = false;
    for (query.First(); !query.Eof(); query.Next()) {
        const qint64 id = query.AsInt64(u"Platba_Id"_s);
        if (query.AsIntegerDef(u"Storno_Id"_s) > 0)
            return Refuse(u"Platba %1 je stornem jiné platby, stornovat ji nelze."_s.arg(id)), -1;
        if (query.AsIntegerDef(u"Storno"_s) > 0)
            return Refuse(u"Platba %1 je již stornována platbou %2."_s.arg(
                       QString::number(id), QString::number(query.AsInt64(u"Storno"_s)))),
                   -1;
        const std::optional<bool> isCash = IsCash(int(query.AsIntegerDef(u"ZpusobPlatby_Id"_s)));
        if (!isCash) {
            m_error = u"Způsoby platby se nepodařilo přečíst."_s;
            return -1;
        }
        cash = cash || *isCash;
    }
    if (cash && !DesksOpen({{how.deskId, how.date}}))
        return -1;
    const QDateTime stamp = TCanteenClock::Now();
    const bool ownSource = how.source == TLedgerSource::Unknown;
    const int written = query.ExecFormat(
        u"INSERT INTO tplatby ("_s + kLedgerColumns
            + u", Storno_Id) SELECT p.Stravnik_Id, '%0:s', '%1:s', -p.Castka, p.ZpusobPlatby_Id, "
              "p.DruhPlatby_Id, IF('%2:s' = '', p.CisloDokladu, '%2:s'), %3:d, %4:d, '%5:s', "
              "NULL, p.ImportPlatby_Id, IF(%6:d < 0, p.Faktura_Id, %6:d), p.DatumObjOd, "
              "p.DatumObjDo, p.DatumDPHOd, p.DatumDPHDo, '%12:s', '%1:s', "
              "IF(%7:d, p.Doklad, %8:d), IF(%7:d, p.Doklad_Id, %9:d), '%11:s', p.Platba_Id FROM "
              "tplatby p WHERE p.Platba_Id IN (%10:s) ORDER BY p.Platba_Id"_s,
        {how.date, stamp.time().toString(u"HH:mm:ss"_s), how.number, how.deskId,
         OperatorOf(how.operatorId), how.note, how.invoiceId, ownSource ? 1 : 0, int(how.source),
         how.sourceId, TSqlFragment{ids}, TMoneyLog::Operator().left(60), stamp.date()});
    if (written != entryIds.size())
        return Fail(query), -1;
    return written;
}

int TLedger::Remove(const QList<qint64> &entryIds)
{
    m_refusal.clear();
    m_error.clear();
    if (entryIds.isEmpty())
        return 0;
    TADOQueryX query(nullptr, u"OdstraneniPlateb"_s);
    query.SetConnection(m_connection);
    query.SetShowErrors(m_showErrors);
    const QString ids = SqlNumberList(entryIds);
    if (!query.OpenFormat(u"SELECT Platba_Id, Pokladna_id, DatumPlatby, ZpusobPlatby_Id FROM "
                          "tplatby WHERE Platba_Id IN (%0:s) OR Storno_Id IN (%0:s) FOR UPDATE"_s,
                          {TSqlFragment{ids}}))
        return Fail(query), -1;
    QList<std::pair<int, QDate>> cashDays;
    for (query.First(); !query.Eof(); query.Next()) {
        const std::optional<bool> cash = IsCash(int(query.AsIntegerDef(u"ZpusobPlatby_Id"_s)));
        if (!cash) {
            m_error = u"Způsoby platby se nepodařilo přečíst."_s;
            return -1;
        }
        if (*cash)
            cashDays.append(
                {int(query.AsIntegerDef(u"Pokladna_id"_s)), query.AsDate(u"DatumPlatby"_s)});
    }
    const int rows = query.RecordCount();
    if (!DesksOpen(cashDays))
        return -1;
    // The counter-entries first: no row ever points to one that is gone.
    if (query.ExecFormat(u"DELETE FROM tplatby WHERE Storno_Id IN (%0:s)"_s, {TSqlFragment{ids}})
            < 0
        || query.ExecFormat(u"DELETE FROM tplatby WHERE Platba_Id IN (%0:s)"_s, {TSqlFragment{ids}})
               < 0)
        return Fail(query), -1;
    return rows;
}

int TLedger::MarkPrinted(qint64 entryId)
{
    TADOQueryX query(nullptr, u"TiskDokladu"_s);
    query.SetConnection(m_connection);
    query.SetShowErrors(m_showErrors);
    const int rows
        = query.ExecFormat(u"UPDATE tplatby SET PRN = PRN + 1 WHERE Platba_Id = %0:d"_s, {entryId});
    if (rows < 0)
        Fail(query);
    return rows;
}

bool TLedger::MarkHandOverPrinted(qint64 handOverId)
{
    TADOQueryX query(nullptr, u"Odvod"_s);
    query.SetConnection(m_connection);
    query.SetShowErrors(m_showErrors);
    if (!query.OpenFormat(u"SELECT Pokladna_id FROM tplatby WHERE Platba_Id = %0:d"_s, {handOverId})
        || !query.HasRecords())
        return Fail(query);
    // Under the desk's lock: a payment being written meanwhile either precedes the mark or is
    // refused by it.
    if (!TCashDesk::LockDesk(int(query.AsIntegerDef(u"Pokladna_id"_s)), nullptr, m_connection))
        return Fail(query);
    const std::optional<double> state = TCashDesk::StateAfterHandOver(handOverId, m_connection);
    if (!state)
        return Fail(query);
    if (query.ExecFormat(u"UPDATE tplatby SET StavPokladny = IF(PRN = 0, '%0:s', StavPokladny), "
                         "PRN = PRN + 1 WHERE Platba_Id = %1:d"_s,
                         {QString::number(*state, 'f', 2), handOverId})
        != 1)
        return Fail(query);
    return true;
}

int TLedger::Renumber(const QDate &from, TGenerator &generator)
{
    TTransaction transaction(m_connection);
    TADOQueryX payments(nullptr, u"Precislovani"_s);
    payments.SetConnection(m_connection);
    payments.SetShowErrors(m_showErrors);
    if (!transaction.Active()
        || !payments.OpenFormat(u"SELECT Platba_id, ZpusobPlatby_id, CisloDokladu FROM tplatby "
                                "WHERE DatumPlatby >= '%0:s' ORDER BY DatumPlatby, Platba_id "
                                "FOR UPDATE"_s,
                                {from}))
        return -1;
    TADOQueryX update(nullptr, u"Precislovani"_s);
    update.SetConnection(m_connection);
    update.SetShowErrors(m_showErrors);
    int renumbered = 0;
    for (payments.First(); !payments.Eof(); payments.Next()) {
        const QString number
            = generator.MakeDocumentNumber(int(payments.AsIntegerDef(u"ZpusobPlatby_id"_s)));
        // A method that numbers nothing would wipe a typed or imported number.
        if (number.isEmpty())
            continue;
        if (update.ExecFormat(u"UPDATE tplatby SET CisloDokladu = '%0:s' WHERE Platba_id = %1:d"_s,
                              {number, payments.AsIntegerDef(u"Platba_id"_s)})
            != 1)
            return Fail(update), -1;
        ++renumbered;
    }
    return transaction.Commit() ? renumbered : -1;
}

bool TLedger::EmptyForMigration()
{
    TADOQueryX query(nullptr, u"PrazdnePlatby"_s);
    query.SetConnection(m_connection);
    query.SetShowErrors(m_showErrors);
    return query.ExecText(u"TRUNCATE TABLE tplatby"_s) >= 0 || Fail(query);
}

bool TLedger::ClassifySources()
{
    // The source documents of entries written before the ledger recorded them (Doklad = 0),
    // read from the links they carry, most particular first: a desk movement (no boarder), a
    // bank statement item, an invoice or credit note, a payroll booking, else the desk. Each
    // touches only unclassified rows, so a second run (and rows another program wrote since)
    // change nothing already classified.
    static const QStringList statements = {
        u"UPDATE tplatby SET Doklad = 8, Doklad_Id = 0 WHERE Doklad = 0 AND Stravnik_Id = 0"_s,
        u"UPDATE tplatby SET Doklad = 2, Doklad_Id = ImportPlatby_Id WHERE Doklad = 0 AND "
        "ImportPlatby_Id > 0"_s,
        u"UPDATE tplatby p SET p.Doklad = IF(EXISTS (SELECT 1 FROM tfakturyradky r WHERE "
        "r.Faktura_Id = p.Faktura_Id AND r.Druh = 0 AND r.Puvodni_Id > 0), 4, 3), p.Doklad_Id = "
        "p.Faktura_Id WHERE p.Doklad = 0 AND p.Faktura_Id > 0"_s,
        u"UPDATE tplatby p JOIN tsrazkyradky r ON r.Platba_Id = p.Platba_Id SET p.Doklad = 5, "
        "p.Doklad_Id = r.Srazka_Id WHERE p.Doklad = 0"_s,
        u"UPDATE tplatby SET Doklad = 1 WHERE Doklad = 0"_s,
    };
    // All or none: a half-classified table would send the rest to the desk on the next run.
    return TUnitOfWork::Run([] {
        TTransaction transaction;
        if (!transaction.Active())
            return false;
        for (const QString &statement : statements)
            if (ExecSQL(statement) < 0)
                return false;
        return transaction.Commit();
    });
}

std::optional<QString> TLedger::DeleteRefusal(qint64 entryId)
{
    TADOQueryX query(nullptr, u"DokladPlatby"_s);
    query.SetConnection(m_connection);
    query.SetShowErrors(m_showErrors);
    if (!query.OpenFormat(u"SELECT p.Doklad, p.Doklad_Id, p.Storno_Id, (SELECT MIN(r.Platba_Id) "
                          "FROM tplatby r WHERE r.Storno_Id = p.Platba_Id) AS Storno, "
                          "(SELECT MIN(d.Davka_Id) FROM tdavkyradky d WHERE d.Platba_Id = "
                          "p.Platba_Id) AS Davka FROM tplatby p WHERE p.Platba_Id = %0:d"_s,
                          {entryId})) {
        Fail(query);
        return std::nullopt;
    }
    if (!query.HasRecords())
        return QString();
    const TLedgerSource source = LedgerSource::FromNumber(int(query.AsIntegerDef(u"Doklad"_s)));
    const QString document = QString::number(query.AsInt64(u"Doklad_Id"_s));
    switch (source) {
    case TLedgerSource::BankItem:
        return u"Platba patří k výpisu z banky (položka %1) – zrušte spárování."_s.arg(document);
    case TLedgerSource::Invoice:
        return u"Platba patří k faktuře (č. %1) – vystavte opravný doklad."_s.arg(document);
    case TLedgerSource::CreditNote:
        return u"Platba patří k opravnému dokladu (č. %1) a nelze ji smazat."_s.arg(document);
    case TLedgerSource::Payroll:
        return u"Platba patří k srážkám (zápis č. %1) – zrušte zápis srážek."_s.arg(document);
    case TLedgerSource::RefundBatch:
        return u"Platba patří k dávce příkazů č. %1 – zrušte dávku."_s.arg(document);
    default:
        break;
    }
    if (query.AsIntegerDef(u"Storno_Id"_s) > 0)
        return u"Platba je stornem platby %1 a nelze ji smazat samostatně."_s.arg(
            QString::number(query.AsInt64(u"Storno_Id"_s)));
    if (query.AsIntegerDef(u"Storno"_s) > 0)
        return u"Platba je stornována platbou %1 a nelze ji smazat samostatně."_s.arg(
            QString::number(query.AsInt64(u"Storno"_s)));
    if (query.AsIntegerDef(u"Davka"_s) > 0)
        return u"Platba vyrovnává řádek dávky příkazů č. %1 a nelze ji smazat."_s.arg(
            QString::number(query.AsInt64(u"Davka"_s)));
    return QString();
}

std::optional<QList<qint64>> TLedger::StandingEntries(TLedgerSource source, qint64 sourceId)
{
    TADOQueryX query(nullptr, u"PlatbyDokladu"_s);
    query.SetConnection(m_connection);
    query.SetShowErrors(m_showErrors);
    if (!query.OpenFormat(u"SELECT p.Platba_Id FROM tplatby p WHERE p.Doklad = %0:d AND "
                          "p.Doklad_Id = %1:d AND p.Storno_Id IS NULL AND NOT EXISTS (SELECT 1 "
                          "FROM tplatby r WHERE r.Storno_Id = p.Platba_Id) ORDER BY p.Platba_Id "
                          "FOR UPDATE"_s,
                          {int(source), sourceId})) {
        Fail(query);
        return std::nullopt;
    }
    QList<qint64> ids;
    for (query.First(); !query.Eof(); query.Next())
        ids << query.AsInt64(u"Platba_Id"_s);
    return ids;
}
