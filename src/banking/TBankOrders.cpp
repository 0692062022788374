#include "TBankOrders.h"

#include "base/TCanteenClock.h"
#include "base/FileRoutines.h"
#include "data/TADOQueryTorvik.h"
#include "data/TFormat.h"
#include "data/TTransaction.h"
#include "data/TUnitOfWork.h"
#include "data/TMoneyLog.h"
#include "base/DecimalRounding.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

const QString kRowsFailed = u"Čtení strávníků z databáze se nezdařilo."_s;

QVector<TExportPlateb::TRow> ReadRows(TADOQueryX &query, const QString &amountField)
{
    QVector<TExportPlateb::TRow> rows;
    for (query.First(); !query.Eof(); query.Next()) {
        TExportPlateb::TRow row;
        row.boarderId = query.AsIntegerDef(u"Stravnik_Id"_s);
        row.surname = query.AsStringDef(u"StravnikPrijmeni"_s);
        row.firstName = query.AsStringDef(u"StravnikJmeno"_s);
        row.account = query.AsStringDef(u"StravnikCisloUctu"_s);
        row.bankCode = query.AsStringDef(u"StravnikKodBanky"_s);
        row.varSymbol = query.AsStringDef(u"StravnikVarSymbol"_s);
        row.specSymbol = query.AsStringDef(u"StravnikSpecSymbol"_s);
        row.className = query.AsStringDef(u"tridatxt"_s);
        row.amount = query.AsFloatDef(amountField);
        rows << row;
    }
    return rows;
}

} // namespace

// The minimum of a refund is checked on what would be paid, after the meals ordered ahead and
// the amount kept are taken off.
const QString TBankOrders::TransferClause
    = u"WHERE (trida_id in (5, 11,9,4) and vraceno > 0) or (trida_id in "
      "(1,6,7,10,12,13,14,15,16,17,20,21,23) and vraceno >= 50)"_s;

const QString TBankOrders::TransferBranches =
    u"WHEN trida_id in (5, 11,9,4) THEN GREATEST(0, LEAST(zustatekkont, zustatekkont - "
    "objednanopo)) WHEN trida_id in (1,6,7,10,12,13,14,15,16,17,20,21,23) THEN GREATEST(0, "
    "LEAST(zustatekkont, zustatekkont - objednanopo - 500))"_s;

TBankOrders::TBankOrders(TContext context) : m_context(std::move(context)) {}

std::optional<TExportPlateb::TCanteen> TBankOrders::Canteen() const
{
    TADOQueryTorvik query(nullptr, u"GetPrintAddr"_s);
    query.SetConnection(m_context.connection);
    if (!query.OpenText(u"SELECT * FROM dodavatel WHERE provozovna = 1 LIMIT 1"_s))
        return std::nullopt;
    TExportPlateb::TCanteen canteen;
    if (query.HasRecords()) {
        canteen.name = query.AsStringDef(u"nazev"_s);
        canteen.bankCode = query.AsStringDef(u"kod_banky"_s).trimmed();
        canteen.account = query.AsStringDef(u"cislo_uctu"_s).trimmed();
    }
    return canteen;
}

TExportPlateb::TFile TBankOrders::Collection(const QString &constantSymbol, const QDate &due,
                                             const QDateTime &now) const
{
    TExportPlateb::TFile failed;
    failed.refusal = kRowsFailed;
    const std::optional<TExportPlateb::TCanteen> canteen = Canteen();
    if (!canteen)
        return failed;
    // One reading of the rows: the group's total is the sum of what is written.
    TADOQueryTorvik query(nullptr, u"Inkaso"_s);
    query.SetConnection(m_context.connection);
    if (!query.DataSQLOpen(m_context.mainSetFile, u"SQLCommand"_s, 1, {now.date()}, u"Inkaso"_s))
        return failed;
    QVector<TExportPlateb::TRow> rows = ReadRows(query, u"Zaplat"_s);
    QStringList pending;
    if (!LeaveOutPending(rows, pending))
        return failed;
    TExportPlateb::TFile file
        = TExportPlateb::WriteCollectionFile({*canteen, constantSymbol, due, now}, rows);
    file.pending = pending;
    return file;
}

QString TBankOrders::SaveCollectionCopy(const TExportPlateb::TFile &file, const QDateTime &now,
                                        QString *path) const
{
    const QString copy = QDir(m_context.programFolder).filePath(TExportPlateb::CollectionCopyName(now));
    if (!QDir().mkpath(QFileInfo(copy).absolutePath()))
        return u"Složku %1 nelze vytvořit."_s.arg(QFileInfo(copy).absolutePath());
    if (path)
        *path = copy;
    return WriteFileWhole(copy, file.bytes);
}

TExportPlateb::TFile TBankOrders::Transfer(const TExportPlateb::TTransferInput &input,
                                           const QDate &asOf) const
{
    const bool c1 = m_context.bezDotace && m_context.bezDotace();
    TADOQueryTorvik query(nullptr, u"UhradaBK"_s);
    query.SetConnection(m_context.connection);
    const TFmtArgs args = {TSqlFragment{TransferClause}, asOf, TSqlFragment{TransferBranches}};
    if (!query.DataSQLOpen(m_context.mainSetFile, u"SQLCommand"_s, int(args.size()), args,
                           c1 ? u"UhradaBK_C1"_s : u"UhradaBK"_s)) {
        TExportPlateb::TFile failed;
        failed.refusal = kRowsFailed;
        return failed;
    }
    QVector<TExportPlateb::TRow> rows = ReadRows(query, u"Zustatekkont"_s);
    QStringList pending;
    if (!LeaveOutPending(rows, pending)) {
        TExportPlateb::TFile failed;
        failed.refusal = kRowsFailed;
        return failed;
    }
    TExportPlateb::TFile file = TExportPlateb::WriteTransferFile(input, rows);
    file.pending = pending;
    return file;
}

QString TBankOrders::ProblemFilePath() const
{
    return QDir(m_context.programFolder).filePath(u"ChybneUcty.txt"_s);
}

QString TBankOrders::SettleProblems(const TExportPlateb::TFile &file, const QString &target) const
{
    if (const QString error = WriteFileWhole(ProblemFilePath(),
                                             TExportPlateb::ProblemFile(file.problems));
        !error.isEmpty())
        return error;
    if (!file.moveToClass50.isEmpty()) {
        // One unit of work: a deadlock with another seat's edit of a period runs it again whole.
        const QString moved = TUnitOfWork::Message(
            [&]() -> QString {
                const QString failed = u"Přesun strávníků do třídy 50 se nezdařil."_s;
                TTransaction transaction(m_context.connection);
                if (!transaction.Active())
                    return failed;
                TADOQueryX query(nullptr, u"UhradaBK"_s);
                query.SetConnection(m_context.connection);
                for (const int id : file.moveToClass50) {
                    if (query.ExecFormat(
                            u"UPDATE tstravnici SET trida_id = 50 WHERE stravnik_id = %0:d"_s, {id})
                        < 0)
                        return failed;
                }
                return transaction.Commit() ? QString() : failed;
            },
            m_context.connection);
        if (!moved.isEmpty())
            return moved;
        QStringList ids;
        for (const int id : file.moveToClass50)
            ids << QString::number(id);
        TMoneyLog::Record(u"strávníci bez symbolu nebo kódu banky přesunuti do třídy 50: %1"_s.arg(
            ids.join(u", "_s)));
    }
    if (!target.isEmpty() && !QFileInfo::exists(target))
        return WriteFileWhole(target, {});
    return {};
}

bool TBankOrders::LeaveOutPending(QVector<TExportPlateb::TRow> &rows, QStringList &pending) const
{
    TADOQueryX query(nullptr, u"Davky"_s);
    query.SetConnection(m_context.connection);
    if (!query.OpenText(u"SELECT d.Davka_Id, d.Datum, r.Stravnik_Id FROM tdavky d JOIN tdavkyradky "
                        "r ON r.Davka_Id = d.Davka_Id WHERE d.Stav = 0 AND r.Platba_Id IS NULL "
                        "ORDER BY d.Davka_Id"_s))
        return false;
    QHash<int, int> batchOf;
    QMap<int, QDate> dates;
    for (query.First(); !query.Eof(); query.Next()) {
        const int davka = int(query.AsIntegerDef(u"Davka_Id"_s));
        batchOf.insert(int(query.AsIntegerDef(u"Stravnik_Id"_s)), davka);
        dates.insert(davka, query.AsDate(u"Datum"_s));
    }
    QMap<int, int> left;
    QVector<TExportPlateb::TRow> kept;
    for (const TExportPlateb::TRow &row : rows) {
        const auto it = batchOf.constFind(row.boarderId);
        if (it == batchOf.constEnd() || ToHellers(row.amount) == 0) {
            kept << row;
            continue;
        }
        ++left[*it];
    }
    for (auto it = left.cbegin(); it != left.cend(); ++it)
        pending << u"%1 strávníků je v dávce %2 z %3, která ještě nebyla spárována."_s.arg(
            QString::number(it.value()), QString::number(it.key()),
            dates.value(it.key()).toString(u"d.M.yyyy"_s));
    rows = kept;
    return true;
}

QString TBankOrders::ExistingFileRefusal(const QString &target)
{
    return u"Soubor %1 již existuje a nebyl nahrazen."_s.arg(target);
}

QString TBankOrders::WriteBatch(TBatchType typ, const TExportPlateb::TFile &file, const QDate &due,
                                const QString &target, bool replace, int userId,
                                int *davkaId) const
{
    return TUnitOfWork::Message(
        [&] { return WriteBatchOnce(typ, file, due, target, replace, userId, davkaId); },
        m_context.connection);
}

QString TBankOrders::WriteBatchOnce(TBatchType typ, const TExportPlateb::TFile &file,
                                    const QDate &due, const QString &target, bool replace,
                                    int userId, int *davkaId) const
{
    if (!replace && QFileInfo::exists(target))
        return ExistingFileRefusal(target);
    const QString failed = u"Dávku příkazů se nepodařilo zapsat, soubor nebyl vytvořen."_s;
    const QDateTime now = TCanteenClock::Now();
    TTransaction transaction(m_context.connection);
    if (!transaction.Active())
        return failed;
    TADOQueryX query(nullptr, u"Davky"_s);
    query.SetConnection(m_context.connection);
    // Another seat may have ordered some of these boarders since the rows were read: their
    // rows in a waiting batch, read under lock, refuse this batch rather than order twice.
    QStringList ids;
    for (const TExportPlateb::TRow &row : file.written)
        ids << QString::number(row.boarderId);
    if (!ids.isEmpty()) {
        if (!query.OpenFormat(u"SELECT COUNT(*) AS n FROM tdavky d JOIN tdavkyradky r ON "
                              "r.Davka_Id = d.Davka_Id WHERE d.Stav = 0 AND r.Platba_Id IS NULL "
                              "AND r.Stravnik_Id IN (%0:s) FOR UPDATE"_s,
                              {TSqlFragment{ids.join(u',')}}))
            return failed;
        if (query.AsIntegerDef(u"n"_s) > 0)
            return u"Mezitím byla zapsána jiná dávka se stejnými strávníky; spusťte výpočet znovu."_s;
    }
    if (query.ExecFormat(u"INSERT INTO tdavky (Typ, Datum, DatumSplatnosti, Soubor, Pocet, Castka, "
                         "Stav, U_id, DT) VALUES (%0:d, '%6:s', '%1:s', '%2:s', %3:d, '%4:s', 0, "
                         "%5:d, '%7:s')"_s,
                         {int(typ), due, target, file.count,
                          HellersText(file.totalHellers, u'.'), userId, now.date(), now})
            < 0
        || !query.OpenText(u"SELECT LAST_INSERT_ID() AS Id"_s) || !query.HasRecords())
        return failed;
    const int id = int(query.AsIntegerDef(u"Id"_s));
    for (const TExportPlateb::TRow &row : file.written) {
        if (query.ExecFormat(u"INSERT INTO tdavkyradky (Davka_Id, Stravnik_Id, Castka, VSymbol, "
                             "SSymbol, Ucet, KodBanky) VALUES (%0:d, %1:d, '%2:s', '%3:s', '%4:s', "
                             "'%5:s', '%6:s')"_s,
                             {id, row.boarderId, HellersText(ToHellers(row.amount), u'.'),
                              row.varSymbol.trimmed().left(10), row.specSymbol.trimmed().left(10),
                              row.account.trimmed().left(30), row.bankCode.trimmed().left(4)})
            < 0)
            return failed;
    }
    if (const QString error = WriteFileWhole(target, file.bytes); !error.isEmpty())
        return error;
    if (!transaction.Commit()) {
        // A commit whose answer was lost may be in: the file then belongs to a written batch.
        if (transaction.CommitLost())
            return u"Dávka příkazů se mohla zapsat – ověřte, zda je zapsána; soubor %1 "
                   "ponechán."_s.arg(target);
        QFile::remove(target);
        return failed;
    }
    if (davkaId)
        *davkaId = id;
    TMoneyLog::Record(u"dávka %1 č. %2 zapsána do %3: %4 příkazů, celkem %5"_s.arg(
        typ == Inkaso ? u"inkasa"_s : u"úhrad"_s, QString::number(id), target,
        QString::number(file.count), TMoneyLog::Amount(double(file.totalHellers) / 100)));
    return {};
}

QString TBankOrders::CancelBatch(int davkaId) const
{
    return TUnitOfWork::Message([&] { return CancelBatchOnce(davkaId); }, m_context.connection);
}

QString TBankOrders::CancelBatchOnce(int davkaId) const
{
    const QString failed = u"Dávku se nepodařilo zrušit."_s;
    TTransaction transaction(m_context.connection);
    if (!transaction.Active())
        return failed;
    TADOQueryX query(nullptr, u"Davky"_s);
    query.SetConnection(m_context.connection);
    if (!query.OpenFormat(u"SELECT Stav, Pocet, Castka FROM tdavky WHERE Davka_Id = %0:d FOR UPDATE"_s,
                          {davkaId}))
        return failed;
    if (!query.HasRecords())
        return u"Dávka %1 neexistuje."_s.arg(davkaId);
    if (query.AsIntegerDef(u"Stav"_s) != Waiting)
        return u"Dávku %1 nelze zrušit, není ve stavu čeká na spárování."_s.arg(davkaId);
    const double castka = query.AsFloatDef(u"Castka"_s);
    // A row the bank has paid already stays paid: cancelled, the batch would let the next one
    // order the same boarders again.
    if (!query.OpenFormat(u"SELECT COUNT(*) AS Radku, SUM(Platba_Id IS NOT NULL) AS Vyrovnano "
                          "FROM tdavkyradky WHERE Davka_Id = %0:d FOR UPDATE"_s,
                          {davkaId})
        || !query.HasRecords())
        return failed;
    if (query.AsIntegerDef(u"Vyrovnano"_s) > 0)
        return u"Dávka %1 je již zčásti vyrovnána (%2 z %3 řádků), zrušit ji nelze."_s.arg(
            QString::number(davkaId), QString::number(query.AsIntegerDef(u"Vyrovnano"_s)),
            QString::number(query.AsIntegerDef(u"Radku"_s)));
    if (query.ExecFormat(u"UPDATE tdavky SET Stav = 2 WHERE Davka_Id = %0:d"_s, {davkaId}) < 0
        || !transaction.Commit())
        return failed;
    TMoneyLog::Record(u"dávka č. %1 zrušena, celkem %2"_s.arg(QString::number(davkaId),
                                                             TMoneyLog::Amount(castka)));
    return {};
}

std::optional<QList<TBankOrders::TBatch>> TBankOrders::Batches() const
{
    TADOQueryX query(nullptr, u"Davky"_s);
    query.SetConnection(m_context.connection);
    if (!query.OpenText(u"SELECT Davka_Id, Typ, Datum, Soubor, Pocet, Castka, Stav FROM tdavky "
                        "ORDER BY Davka_Id DESC"_s))
        return std::nullopt;
    QList<TBatch> batches;
    for (query.First(); !query.Eof(); query.Next())
        batches << TBatch{int(query.AsIntegerDef(u"Davka_Id"_s)), int(query.AsIntegerDef(u"Typ"_s)),
                          query.AsDate(u"Datum"_s), query.AsStringDef(u"Soubor"_s),
                          int(query.AsIntegerDef(u"Pocet"_s)),
                          ToHellers(query.AsFloatDef(u"Castka"_s)),
                          int(query.AsIntegerDef(u"Stav"_s))};
    return batches;
}
