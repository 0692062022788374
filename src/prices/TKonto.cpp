/*
 * Fetches a boarder's account figures from the database whenever asked, by opening stored
 * statements from the settings file. When the injected callback reports work without subsidies,
 * the "_C1" variant of a statement's key is used. Every amount is rounded to hellers before it is
 * returned, and a failed or empty statement yields no value.
 */
#include "TKonto.h"

#include "base/DecimalRounding.h"
#include "base/NamedTexts.h"
#include "base/SeatFiles.h"
#include "data/TADOQueryTorvik.h"

using namespace Qt::StringLiterals;

TKonto::TKonto(const QString &mainSetFile, std::function<bool()> bezDotace)
    : m_mainSetFile(mainSetFile)
    , m_bezDotace(std::move(bezDotace))
{}

QString TKonto::PricedKey(const QString &name) const
{
    // An empty callback counts as off, so the plain key is used.
    return NamedTextVariant(name, m_bezDotace && m_bezDotace());
}

QString TKonto::MainSetFile() const
{
    return m_mainSetFile.isEmpty() ? MainSetFileName() : m_mainSetFile;
}

double TKonto::RoundHellers(double amount)
{
    const qint64 hellers = ToHellers(amount);
    return hellers == 0 ? 0.0 : double(hellers) / 100.0; // no "-0,00"
}

std::optional<double> TKonto::AccountBalance(int boarderId) const
{
    TADOQueryTorvik query(nullptr, u"Konto"_s);
    query.SetShowErrors(m_showErrors);
    // A result without a ZustatekKonta column is treated like a failed statement instead of being
    // read as a zero balance.
    if (!query.DataSQLOpen(MainSetFile(), u"SQLCommand"_s, 1, {boarderId}, PricedKey(u"Konto"_s))
        || !query.HasRecords() || !query.FieldExists(u"ZustatekKonta"_s))
        return std::nullopt;
    return RoundHellers(query.AsFloatDef(u"ZustatekKonta"_s));
}

std::optional<TKonto::TStav> TKonto::Account(int boarderId, const QDate &first,
                                             const QDate &last) const
{
    TADOQueryTorvik query(nullptr, u"KontoSQL"_s);
    query.SetShowErrors(m_showErrors);
    // These are positional arguments that the statement's placeholders consume in this order. The
    // count is taken from the list itself, so the two cannot drift apart.
    const TFmtArgs args = {boarderId, boarderId, first, last,  boarderId, first, last,
                           boarderId, boarderId, first, first, boarderId, first};
    if (!query.DataSQLOpen(MainSetFile(), u"SQLCommand"_s, int(args.size()), args,
                           PricedKey(u"KontoSQL"_s))
        || !query.HasRecords())
        return std::nullopt;
    TStav stav;
    stav.prevod = RoundHellers(query.AsFloatDef(u"ZustatekKonta"_s));
    stav.objednano = RoundHellers(query.AsFloatDef(u"Objed1DPH"_s));
    stav.zaplaceno = RoundHellers(query.AsFloatDef(u"Castka"_s));
    stav.zustatek = RoundHellers(query.AsFloatDef(u"Zustatek"_s));
    return stav;
}
