#include "app/TSetupSteps.h"

#include "data/SqlRoutines.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

bool Holds(const QString &statement)
{
    return OpenFmtInteger(statement, u"n"_s, {}) > 0;
}

} // namespace

QList<TSetupSteps::TStep> TSetupSteps::Steps()
{
    return {
        {Firm, u"Firma a účet jídelny"_s,
         u"Číselníky › Firmy: jídelna jako provozovna, s číslem účtu a kódem banky "
         "(platby převodem, inkaso, faktury)."_s},
        {CodeLists, u"Číselníky"_s,
         u"Chody, kategorie strávníků s jejich chody, výdejny, druhy a způsoby plateb."_s},
        {Prices, u"Ceník"_s,
         u"Číselníky › Kategorie - ceník: dotovaná a plná cena každého chodu kategorie."_s},
        {Boarders, u"Strávníci"_s,
         u"Přidat strávníka po jednom, nebo je převzít ze souboru (Nastavení › Importy)."_s},
        {Terminals, u"Terminály a čipy"_s,
         u"Čipy strávníků a výměna dat s výdejními terminály (Terminál › posílání dat)."_s},
    };
}

QList<TSetupSteps::TStep> TSetupSteps::Read()
{
    // What each step needs in the database, in the steps' order.
    static const QStringList done = {
        u"SELECT COUNT(*) AS n FROM dodavatel WHERE provozovna = 1 AND "
        "TRIM(IFNULL(cislo_uctu, '')) <> '' AND TRIM(IFNULL(kod_banky, '')) <> ''"_s,
        u"SELECT (SELECT COUNT(*) FROM tchody) * (SELECT COUNT(*) FROM tkategchody) "
        "* (SELECT COUNT(*) FROM tvydejny) AS n"_s,
        u"SELECT COUNT(*) AS n FROM tcenik"_s,
        u"SELECT COUNT(*) AS n FROM tstravnicistat"_s,
        u"SELECT COUNT(*) AS n FROM tcipy"_s,
    };
    QList<TStep> steps = Steps();
    for (qsizetype i = 0; i < steps.size() && i < done.size(); ++i)
        steps[i].done = Holds(done.at(i));
    return steps;
}

bool TSetupSteps::FirstRun()
{
    return OpenFmtInteger(u"SELECT COUNT(*) AS n FROM tstravnicistat"_s, u"n"_s, {}) == 0;
}
