#include "TBankOrders.h"

#include "base/FileRoutines.h"
#include "data/TADOQueryTorvik.h"
#include "data/TFormat.h"
#include "data/TTransaction.h"

#include <QDir>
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

const QString TBankOrders::TransferClause =
    u"WHERE (trida_id in (5, 11,9,4) and zustatekkont > 0) or (trida_id in "
    "(1,6,7,10,12,13,14,15,16,17,20,21,23) and (zustatekkont > 500 and zustatekkont - 500 >= 50))"_s;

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
    if (!query.DataSQLOpen(m_context.mainSetFile, u"SQLCommand"_s, 0, {}, u"Inkaso"_s))
        return failed;
    return TExportPlateb::WriteCollectionFile({*canteen, constantSymbol, due, now},
                                              ReadRows(query, u"Zaplat"_s));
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
    const TFmtArgs args = {TSqlFragment{TransferClause}, asOf, TSqlFragment{}};
    if (!query.DataSQLOpen(m_context.mainSetFile, u"SQLCommand"_s, int(args.size()), args,
                           c1 ? u"UhradaBK_C1"_s : u"UhradaBK"_s)) {
        TExportPlateb::TFile failed;
        failed.refusal = kRowsFailed;
        return failed;
    }
    return TExportPlateb::WriteTransferFile(input, ReadRows(query, u"Zustatekkont"_s));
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
        TTransaction transaction(m_context.connection);
        if (!transaction.Active())
            return u"Přesun strávníků do třídy 50 se nezdařil."_s;
        TADOQueryX query(nullptr, u"UhradaBK"_s);
        query.SetConnection(m_context.connection);
        for (const int id : file.moveToClass50) {
            if (query.ExecFormat(u"UPDATE tstravnici SET trida_id = 50 WHERE stravnik_id = %0:d"_s,
                                 {id}) < 0)
                return u"Přesun strávníků do třídy 50 se nezdařil."_s;
        }
        if (!transaction.Commit())
            return u"Přesun strávníků do třídy 50 se nezdařil."_s;
    }
    if (!target.isEmpty() && !QFileInfo::exists(target))
        return WriteFileWhole(target, {});
    return {};
}
