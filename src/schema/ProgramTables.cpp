#include "ProgramTables.h"

const QStringList &ProgramTables()
{
    static const QStringList tables = {
        QStringLiteral("bufpokladny"),    QStringLiteral("dodavatel"),
        QStringLiteral("newver"),         QStringLiteral("pocty_jidel"),
        QStringLiteral("rtr_buttons"),    QStringLiteral("rtr_iptable"),
        QStringLiteral("rtr_meals"),      QStringLiteral("rtr_messes"),
        QStringLiteral("rtr_sablony"),    QStringLiteral("rtr_setting"),
        QStringLiteral("rtr_terminals"),  QStringLiteral("rtr_relace"),
        QStringLiteral("strediska"),      QStringLiteral("tbanky"),
        QStringLiteral("tcenik"),         QStringLiteral("tchody"),
        QStringLiteral("tchodylog"),      QStringLiteral("tcipy"),
        QStringLiteral("tcipylog"),       QStringLiteral("tdruhplatby"),
        QStringLiteral("texportplatby"),  QStringLiteral("tfaktury"),
        QStringLiteral("tgenerator"),     QStringLiteral("timport"),
        QStringLiteral("timportplatby"),  QStringLiteral("tkalendar"),
        QStringLiteral("tkategchody"),    QStringLiteral("tkategorie"),
        QStringLiteral("tnastaveni"),     QStringLiteral("tobdobi"),
        QStringLiteral("tobjednavky"),    QStringLiteral("tplatby"),
        QStringLiteral("tpovelyio"),      QStringLiteral("tpravidla"),
        QStringLiteral("tsabl"),          QStringLiteral("tsablony"),
        QStringLiteral("tskupiny"),       QStringLiteral("tstravnici"),
        QStringLiteral("tstravnicistat"), QStringLiteral("ttridy"),
        QStringLiteral("tuzaverka"),      QStringLiteral("tvlastchodu"),
        QStringLiteral("tvydejny"),       QStringLiteral("tzdrojeobj"),
        QStringLiteral("tzpusobplatby"),  QStringLiteral("users"),
        QStringLiteral("ulog"),           QStringLiteral("bufpokladny"),
        QStringLiteral("bufskup"),        QStringLiteral("tuserset"),
        QStringLiteral("timportstrav"),   QStringLiteral("tsluzby"),
        QStringLiteral("verze"),          QStringLiteral("tterminalodeslano"),
        QStringLiteral("tterminalcekajici"), QStringLiteral("tterminalslouceni"),
        QStringLiteral("tfakturyradky"),
        QStringLiteral("tsrazky"),        QStringLiteral("tsrazkyradky"),
        QStringLiteral("tdavky"),         QStringLiteral("tdavkyradky"),
        QStringLiteral("timportzdroje"),
        QStringLiteral("provozniuzavreni"),
        QStringLiteral("jidlo"),          QStringLiteral("jidloalergeny"),
        QStringLiteral("websezeni"),      QStringLiteral("webomezeni"),
        QStringLiteral("webrodice"),      QStringLiteral("webrodicedeti"),
        QStringLiteral("weboznameni"),    QStringLiteral("webtokeny"),
        QStringLiteral("tburza"),
    };
    return tables;
}

const QStringList &FamilyTables()
{
    static const QStringList tables = [] {
        const char *const names[] = {
            "faktury", "pohyb", "prijemky", "pz", "newver", "vydejky", "zadanky", "bufceny",
            "bufcuts", "bufjidla", "bufobj", "bufobjpol", "bufpokladny", "bufpri", "bufpripol",
            "bufskup", "bufsklad", "dodavatel", "tgenerator", "inventury", "jednotky", "jidlo",
            "kalk", "kalkulace", "kategorie_spotrebniho_kose", "obaly", "pocty_jidel",
            "polozky_receptu", "polozky_uzaverky", "receptury", "recepty", "rozpis", "rtr_buttons",
            "rtr_iptable", "rtr_meals", "rtr_messes", "rtr_sablony", "rtr_setting",
            "rtr_terminals", "sablony", "sklad", "sklady", "strediska", "tbanky", "tcenik",
            "tchody", "tcipy", "tdruhplatby", "texportplatby", "tfaktury", "timport",
            "timportplatby", "tiskjid", "tiskkal", "tkalendar", "tkategchody", "tkategorie",
            "tnastaveni", "tobdobi", "tobjednavky", "tplatby", "tpovelyio", "tpravidla", "tsabl",
            "tsablony", "tskupiny", "tstravnici", "tstravnicistat", "ttridy", "tuzaverka",
            "tvlastchodu", "tvydejny", "tzdrojeobj", "tzpusobplatby", "users", "ulog", "uzaverky",
            "verze", "tuserset", "timportstrav", "jidloalergeny"};
        QStringList list;
        for (const char *name : names)
            list.append(QString::fromLatin1(name));
        return list;
    }();
    return tables;
}

const QStringList &SharedTables()
{
    static const QStringList tables = {QStringLiteral("jidlo")};
    return tables;
}
