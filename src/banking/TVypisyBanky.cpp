#include "TVypisyBanky.h"

#include "base/DecimalRounding.h"
#include "data/TADOQueryX.h"
#include "data/TFormat.h"

#include <QDateTime>

using namespace Qt::StringLiterals;

QStringList TVypisyBanky::ViewNames()
{
    return {u"Importované platby"_s, u"Nespárované platby"_s, u"Spárované platby"_s,
            u"Všechny importované platby"_s};
}

QString TVypisyBanky::ViewStatement(int view, const QDate &onlyDate)
{
    QString condition;
    switch (view) {
    case 0:
        condition = u"StavImportu = 0 AND Typ = 1"_s;
        break;
    case 1:
        condition = u"StavImportu = 2 AND Typ = 1"_s;
        break;
    case 2:
        condition = u"StavImportu = 1 AND Typ = 1"_s;
        break;
    default:
        condition = u"Typ = 1"_s;
        break;
    }
    if (onlyDate.isValid())
        condition += FormatSql(u" AND VypisDatum = '%0:s'"_s, {onlyDate});
    return u"SELECT * FROM timportplatby WHERE "_s + condition + u" ORDER BY ImportPlatby_Id"_s;
}

QString TVypisyBanky::CheckEdit(const QString &field, const QVariant &value)
{
    // A state typed in would say "paid" without a payment, or hide one.
    if (field.compare(u"StavImportu"_s, Qt::CaseInsensitive) == 0) {
        return u"Stav mění jen spárování a jeho zrušení."_s;
    } else if (field.compare(u"VariabilniSymbol"_s, Qt::CaseInsensitive) == 0) {
        if (value.toString().size() > 10)
            return u"Variabilní symbol může mít nejvýše 10 znaků."_s;
    } else if (field.compare(u"Datum"_s, Qt::CaseInsensitive) == 0) {
        QDate date = value.toDate();
        if (!date.isValid())
            date = QDate::fromString(value.toString().trimmed(), u"d.M.yyyy"_s);
        if (!date.isValid())
            return u"Datum zaúčtování musí být platné datum."_s;
    }
    return {};
}

std::optional<qint64> TVypisyBanky::StatementHellers(const QDate &vypisDatum)
{
    TADOQueryX query(nullptr, u"SumaVypisu"_s);
    if (!query.OpenFormat(u"SELECT IFNULL(SUM(ROUND(Castka * 100)), 0) AS Halere "
                          "FROM timportplatby WHERE VypisDatum = '%0:s' AND Typ = 1"_s,
                          {vypisDatum}))
        return std::nullopt;
    return query.AsIntegerDef(u"Halere"_s);
}

QString TVypisyBanky::AmountText(qint64 hellers)
{
    return HellersText(hellers, u'.');
}

QStringList TVypisyBanky::ReportLines(const TADOQueryX &rows, const QString &viewName,
                                      const QDate &statementDate, const QDateTime &printed)
{
    QStringList lines;
    lines.append(u"Importované platby"_s);
    lines.append(viewName);
    if (statementDate.isValid())
        lines.append(u"Datum výpisu : "_s + statementDate.toString(u"d.M.yyyy"_s));
    lines.append(QString());
    lines.append(u"%1 %2 %3 %4 %5 %6"_s.arg(u"Datum"_s, -10)
                     .arg(u"Částka"_s, 12)
                     .arg(u"Poznámka"_s, -30)
                     .arg(u"V symbol"_s, -10)
                     .arg(u"Účet"_s, -16)
                     .arg(u"Banka"_s));
    const int date = rows.FieldIndex(u"Datum"_s);
    const int amount = rows.FieldIndex(u"Castka"_s);
    const int text = rows.FieldIndex(u"Poznamka"_s);
    const int symbol = rows.FieldIndex(u"VariabilniSymbol"_s);
    const int account = rows.FieldIndex(u"Ucet"_s);
    const int bank = rows.FieldIndex(u"KodBanky"_s);
    qint64 total = 0;
    for (const QVariantList &row : rows.Rows()) {
        // Each amount counts as the hellers it shows, so the total equals the column's sum.
        const qint64 hellers = amount >= 0 ? qRound64(row.value(amount).toDouble() * 100) : 0;
        total += hellers;
        const auto field = [&row](int index) {
            return index >= 0 ? TADOQueryX::ValueText(row.value(index)) : QString();
        };
        const QDate booked = date >= 0 ? row.value(date).toDate() : QDate();
        lines.append(u"%1 %2 %3 %4 %5 %6"_s.arg(booked.toString(u"d.M.yyyy"_s), -10)
                         .arg(AmountText(hellers), 12)
                         .arg(field(text), -30)
                         .arg(field(symbol), -10)
                         .arg(field(account), -16)
                         .arg(field(bank)));
    }
    lines.append(QString());
    lines.append(u"Celkem : "_s + AmountText(total));
    lines.append(QString());
    lines.append(u"Kontroloval : ____________________"_s);
    lines.append(u"Vytištěno : "_s + printed.toString(u"d.M.yyyy H:mm"_s));
    return lines;
}
