/*
 * Builds a payment request for one boarder from the canteen's account, the boarder's name and
 * latest variable symbol, and an amount, then turns them into the QR code text. The amount is the
 * caller's when given. Otherwise it is the negative of the boarder's balance that TKonto computes
 * over the month's first to last day. Each failure writes its reason through the optional problem
 * pointer and returns no request.
 */
#include "TPaymentRequest.h"

#include "TBankOrders.h"
#include "data/TADOQueryX.h"
#include "base/TCzechAccount.h"
#include "base/TPaymentQr.h"
#include "prices/TKonto.h"

#include <QtMath>

using namespace Qt::StringLiterals;

std::optional<qint64> TPaymentRequest::Missing(int boarderId, const QDate &month,
                                               const QString &mainSetFile)
{
    // Any day of the month gives the same span: its first day through first.addDays(daysInMonth -
    // 1), so a 29-day February runs from the 1st to the 29th.
    const QDate first(month.year(), month.month(), 1);
    TKonto account(mainSetFile);
    account.SetShowErrors(false);
    const auto stav = account.Account(boarderId, first, first.addDays(first.daysInMonth() - 1));
    if (!stav)
        return std::nullopt;
    // The balance in crowns is rounded to hellers, so -123.45 becomes -12345 and is asked as
    // 12345; a zero or positive balance asks for 0.
    const qint64 balance = qRound64(stav->zustatek * 100);
    return balance < 0 ? -balance : 0;
}

std::optional<TPaymentRequest::TRequest>
TPaymentRequest::For(int boarderId, const QDate &month, std::optional<qint64> hellers,
                     QString *problem, const QString &mainSetFile)
{
    // Writes the reason only when the caller gave a place for it, and returns an empty optional so
    // that each failure is a single return.
    const auto fail = [problem](const QString &text) {
        if (problem)
            *problem = text;
        return std::optional<TRequest>();
    };
    const std::optional<TExportPlateb::TCanteen> canteen
        = TBankOrders({mainSetFile, {}, {}, nullptr}).Canteen();
    if (!canteen)
        return fail(u"Údaje jídelny se nepodařilo načíst."_s);
    TRequest request;
    request.canteen = canteen->name.trimmed();
    request.iban = TCzechAccount::Iban(canteen->account, canteen->bankCode);
    // An empty IBAN is how an unusable canteen account shows, so no request is built without a
    // valid account.
    if (request.iban.isEmpty())
        return fail(u"Jídelna nemá vyplněný platný účet, platbu převodem nyní nelze připravit."_s);
    request.account = canteen->account.trimmed() + u'/' + canteen->bankCode.trimmed();
    TADOQueryX query(nullptr, u"PlatebniVyzva"_s);
    // The subquery takes the symbol of the boarder's row with the latest PlatnostOd, breaking ties
    // by the highest Stravnici_Id.
    if (!query.OpenFormat(
            u"SELECT s.StravnikJmeno, s.StravnikPrijmeni, (SELECT p.StravnikVarSymbol FROM "
            "tstravnici p WHERE p.Stravnik_Id = s.Stravnik_Id ORDER BY p.PlatnostOd DESC, "
            "p.Stravnici_Id DESC LIMIT 1) AS VarSymbol FROM tstravnicistat s WHERE "
            "s.Stravnik_Id = %0:d"_s,
            {boarderId}))
        return fail(u"Údaje strávníka se nepodařilo načíst."_s);
    if (!query.HasRecords())
        return fail(u"Strávník nebyl nalezen."_s);
    request.boarder = (query.AsString(u"StravnikJmeno"_s) + u' '
                       + query.AsString(u"StravnikPrijmeni"_s))
                          .simplified();
    request.varSymbol = query.AsString(u"VarSymbol"_s).trimmed();
    if (hellers) {
        // A given amount below zero is asked as 0, never as a negative sum.
        request.hellers = qMax<qint64>(0, *hellers);
    } else {
        const std::optional<qint64> missing = Missing(boarderId, month, mainSetFile);
        if (!missing)
            return fail(u"Konto strávníka se nepodařilo spočítat."_s);
        request.hellers = *missing;
    }
    request.spayd = TPaymentQr::Spayd(
        {request.iban, request.hellers, request.varSymbol, u"Stravné "_s + request.boarder});
    return request;
}
