#include "reports/forms/TqrVyzvaKPlatbe.h"

#include "base/TCzechAccount.h"
#include "base/TPaymentQr.h"
#include "reports/forms/FormParts.h"
#include "reports/TReportDataSet.h"

#include <QLocale>
#include <QSet>

using namespace Qt::StringLiterals;

TReportDefinition TqrVyzvaKPlatbe()
{
    TReportDefinition report;
    report.name = u"vyzva"_s;
    report.title = u"Výzva k platbě"_s;
    report.showFilter = false;
    TReportPart part;
    part.dataSet = QString::fromLatin1(PaymentRequestDataSet);
    part.bandHeightMm = 62;
    TReportItem frame;
    frame.kind = TReportItem::Frame;
    frame.xMm = 0;
    frame.yMm = 1;
    frame.wMm = 190;
    frame.hMm = 58;
    TReportItem code;
    code.kind = TReportItem::QrCode;
    code.xMm = 142;
    code.yMm = 6;
    code.wMm = 44;
    code.field = u"spayd"_s;
    part.items << frame << ItemLabel(4, 4, 60, u"Výzva k platbě"_s, true)
               << ItemField(64, 4, 74, u"jmeno"_s, true) << ItemLabel(4, 12, 40, u"Příjemce:"_s)
               << ItemField(44, 12, 94, u"prijemce"_s) << ItemLabel(4, 18, 40, u"Číslo účtu:"_s)
               << ItemField(44, 18, 94, u"ucet"_s) << ItemLabel(4, 24, 40, u"IBAN:"_s)
               << ItemField(44, 24, 94, u"iban"_s) << ItemLabel(4, 30, 40, u"Variabilní symbol:"_s)
               << ItemField(44, 30, 94, u"vs"_s, true) << ItemLabel(4, 36, 40, u"Částka:"_s)
               << ItemField(44, 36, 94, u"castka"_s, true) << ItemLabel(4, 42, 40, u"Zpráva:"_s)
               << ItemField(44, 42, 94, u"zprava"_s) << ItemField(4, 50, 134, u"pozn"_s) << code;
    report.parts << part;
    return report;
}

TReportDataSet PaymentRequests(const TReportDataSet &closure, const TReportDataSet &canteen)
{
    TReportDataSet requests{{u"stravnik_id"_s, u"jmeno"_s, u"prijemce"_s, u"ucet"_s, u"iban"_s,
                             u"vs"_s, u"castka"_s, u"zprava"_s, u"pozn"_s, u"spayd"_s},
                            {}};
    const QString name = canteen.Value(0, canteen.FieldIndex(u"nazev"_s)).toString().trimmed();
    const QString account = canteen.Value(0, canteen.FieldIndex(u"cislo_uctu"_s)).toString().trimmed();
    const QString bank = canteen.Value(0, canteen.FieldIndex(u"kod_banky"_s)).toString().trimmed();
    const QString iban = TCzechAccount::Iban(account, bank);
    const QLocale czech(QLocale::Czech, QLocale::CzechRepublic);
    const int id = closure.FieldIndex(u"stravnik_id"_s);
    const int boarder = closure.FieldIndex(u"StravJmeno"_s);
    const int symbol = closure.FieldIndex(u"StravnikVarSymbol"_s);
    const int balance = closure.FieldIndex(u"zustatek"_s);
    QSet<qint64> seen;
    // The closure repeats a boarder's figures on each of his courses' rows: one request each.
    for (int row = 0; row < closure.rows.size(); ++row) {
        const qint64 boarderId = closure.Value(row, id).toLongLong();
        if (seen.contains(boarderId))
            continue;
        seen.insert(boarderId);
        const qint64 hellers = qRound64(closure.Value(row, balance).toDouble() * 100);
        if (hellers >= 0)
            continue;
        const QString vs = closure.Value(row, symbol).toString().trimmed();
        const QString who = closure.Value(row, boarder).toString().simplified();
        const QString message = u"Stravné "_s + who;
        const QString spayd = TPaymentQr::Spayd({iban, -hellers, vs, message});
        requests.rows << QVector<QVariant>{
            boarderId,
            who,
            name,
            account.isEmpty() ? QString() : account + u'/' + bank,
            iban,
            vs,
            czech.toString(double(-hellers) / 100, 'f', 2) + u" Kč"_s,
            message,
            spayd.isEmpty() ? u"Účet jídelny není vyplněn nebo je chybný, QR kód nelze vytvořit."_s
                            : u"Zaplaťte převodem na účet nebo naskenujte QR kód v aplikaci banky."_s,
            spayd};
    }
    return requests;
}
