#include "TPlatebniDenik.h"

#include "data/SqlRoutines.h"
#include "data/TFormat.h"

using namespace Qt::StringLiterals;

namespace {

const QString kList
    = u"SELECT TP.Stravnik_Id, CONCAT(TSS.StravnikPrijmeni,\" \",TSS.StravnikJmeno) AS Stravnik, "
      "TP.DatumPlatby, TZP.ZpusobPlatbyTxt, TDP.DruhPLatbyTxt, TP.Castka, TP.CisloDokladu, "
      "TP.Poznamka, TP.Platba_Id, Pokl.nazev AS Pokladna FROM tplatby AS TP LEFT JOIN "
      "tstravnicistat AS TSS ON (TP.Stravnik_Id = TSS.Stravnik_Id) LEFT JOIN tzpusobplatby AS "
      "TZP ON (TP.ZpusobPLatby_Id = TZP.ZpusobPlatby_Id) LEFT JOIN tdruhplatby AS TDP ON "
      "(TP.DruhPLatby_Id = TDP.DruhPlatby_Id) LEFT JOIN bufpokladny AS Pokl ON (TP.Pokladna_id = "
      "Pokl.id) WHERE %0:s ORDER BY TP.Platba_Id"_s;

} // namespace

QString TPlatebniDenik::ListStatement(const QDate &from, const QDate &to)
{
    QStringList conditions;
    if (from.isValid())
        conditions << FormatSql(u"TP.DatumPlatby >= '%0:s'"_s, {from});
    if (to.isValid())
        conditions << FormatSql(u"TP.DatumPlatby <= '%0:s'"_s, {to});
    if (conditions.isEmpty())
        conditions << u"1 = 1"_s;
    return FormatSql(kList, {TSqlFragment{conditions.join(u" AND "_s)}});
}

QDate TPlatebniDenik::DefaultFrom(const QDate &today)
{
    const QDate previous = today.addMonths(-1);
    return QDate(previous.year(), previous.month(), 1);
}

bool TPlatebniDenik::InRange(const QDate &date, const QDate &from, const QDate &to)
{
    if (!date.isValid())
        return !from.isValid() && !to.isValid();
    return (!from.isValid() || date >= from) && (!to.isValid() || date <= to);
}

bool TPlatebniDenik::DeletePayment(qint64 paymentId)
{
    return ExecSQLFmt(u"DELETE FROM tplatby WHERE (Platba_Id = %0:d)"_s, {paymentId}) >= 0;
}
