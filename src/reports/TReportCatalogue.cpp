#include "reports/TReportCatalogue.h"

#include "data/TADOQueryTorvik.h"

using namespace Qt::StringLiterals;

namespace {

using P = TReportParam;
using L = TFilterList;
using G = TReportGroupKind;

QVector<TClauseColumn> CountsClause()
{
    return {{L::Kategorie, u"ts.kategorie_id"_s}, {L::Trida, u"ts.trida_id"_s},
            {L::Skupina, u"ts.skupina_id"_s}, {L::Vydejny, u"tobj.vydejna_id"_s}};
}

QVector<TClauseColumn> NameListClause()
{
    return {{L::Trida, u"ts.trida_id"_s},         {L::Kategorie, u"ts.kategorie_id"_s},
            {L::Skupina, u"ts.skupina_id"_s},     {L::Stravnici, u"tobj.stravnik_id"_s},
            {L::Chody, u"tobj.chod_id"_s},        {L::Vydejny, u"tobj.vydejna_id"_s}};
}

QVector<TClauseColumn> BuffetClause()
{
    return {{L::Trida, u"ts.trida_id"_s}, {L::Kategorie, u"ts.kategorie_id"_s},
            {L::Skupina, u"ts.skupina_id"_s}, {L::Stravnici, u"tss.stravnik_id"_s}};
}

TCatalogueEntry Entry(const QString &command, G group, const QString &choice, const QString &form,
                      const QString &title)
{
    TCatalogueEntry e;
    e.command = command;
    e.group = group;
    e.choice = choice;
    e.form = form;
    e.title = title;
    return e;
}

TCatalogueStatement Stmt(const QString &key, QVector<P> params, bool priced = false)
{
    TCatalogueStatement s;
    s.key = key;
    s.params = std::move(params);
    s.priced = priced;
    return s;
}

QVector<TCatalogueEntry> MakeEntries()
{
    QVector<TCatalogueEntry> all;
    const QVector<P> ftc{P::From, P::To, P::Clause};

    TCatalogueEntry e = Entry(u"uzaverka"_s, G::Uzaverka, {}, u"TqrUzaverkaV"_s,
                              u"Uzávěrka strávníků"_s);
    e.statements = {Stmt(u"Uzaverka"_s, {P::To, P::From, P::Clause}, true)};
    e.clause = {{L::Kategorie, u"sel1.kategorie_id"_s}, {L::Trida, u"sel1.trida_id"_s},
                {L::Skupina, u"sel1.skupina_id"_s}};
    e.specifics = BalanceLimitSpecific;
    all << e;

    const struct
    {
        const char16_t *command, *choice, *form, *title, *key;
    } counts[] = {
        {u"pocty-kategorie", u"Kategorie", u"TqrPoctyKatV", u"Počty jídel - kategorie", u"PoctyKatV"},
        {u"pocty-vydejny", u"Výdejny", u"TqrPoctyVydV", u"Počty jídel - výdejny", u"PoctyVydV"},
        {u"pocty-dny", u"Dny", u"TqrPoctyDenV", u"Počty jídel - dny", u"PoctyDenV"},
    };
    for (const auto &c : counts) {
        e = Entry(QString::fromUtf16(c.command), G::PoctyJidel, QString::fromUtf16(c.choice),
                  QString::fromUtf16(c.form), QString::fromUtf16(c.title));
        e.statements = {Stmt(QString::fromUtf16(c.key), ftc), Stmt(u"PoctyOdDoSoucty"_s, ftc)};
        e.clause = CountsClause();
        e.specifics = TerminalQuestion;
        all << e;
    }

    const struct
    {
        const char16_t *command, *choice, *quantity;
    } meals[] = {
        {u"jidla-objednana", u"Objednaná jídla", u"tobj.kusu"},
        {u"jidla-odebrana", u"Odebraná jídla", u"tobj.vydanokusu"},
        {u"jidla-neodebrana", u"Neodebraná jídla", u"(tobj.kusu - tobj.vydanokusu)"},
    };
    const QVector<P> ftqc{P::From, P::To, P::Quantity, P::Clause};
    for (const auto &m : meals) {
        e = Entry(QString::fromUtf16(m.command), G::JmennePrehledy, QString::fromUtf16(m.choice),
                  u"TqrJmenK"_s, QString::fromUtf16(m.choice));
        e.statements = {Stmt(u"JmenPrehledyJidla"_s, ftqc), Stmt(u"JmenPrehledyJidlaSUM"_s, ftqc)};
        e.clause = NameListClause();
        e.quantity = QString::fromUtf16(m.quantity);
        all << e;
    }
    for (int n : {1, 2}) {
        e = Entry(u"prispevek-%1"_s.arg(n), G::JmennePrehledy, u"Příspěvek %1"_s.arg(n),
                  u"TqrPrispStrav"_s, u"Příspěvek na stravné"_s);
        e.statements = {Stmt(u"JmenPrehledyPrispevky"_s, {P::From, P::To, P::Expression, P::Clause})};
        e.clause = NameListClause();
        e.expression = u"tcen.prisp%1vcetnedph"_s.arg(n);
        all << e;
    }
    for (int n : {1, 2}) {
        e = Entry(u"chody-cena-%1"_s.arg(n), G::JmennePrehledy, u"Chody - Cena %1"_s.arg(n),
                  u"TqrJmenKxC"_s, u"Přehled - cena %1"_s.arg(n));
        const QVector<P> params{P::From,   P::To,           P::Quantity,
                                P::Clause, P::PriceColumns, P::TypeColumns};
        e.statements = {Stmt(u"JmenPrehledyJidlacks"_s, params),
                        Stmt(u"JmenPrehledyJidlacksSUM"_s, params)};
        e.clause = NameListClause();
        e.quantity = u"tobj.kusuc%1"_s.arg(n);
        e.priceSet = n;
        all << e;
    }
    e = Entry(u"tarmo"_s, G::JmennePrehledy, u"Zákaznická - TARMO"_s, u"TqrZakPrehTA"_s,
              u"Přehled"_s);
    e.statements = {Stmt(u"tarmo"_s, {P::From, P::To})};
    all << e;
    e = Entry(u"kvs"_s, G::JmennePrehledy, u"Zákaznická - KVS(Cena 1)"_s, u"TqrZakDotKVS"_s,
              u"Přehled dotovaných jídel"_s);
    e.statements = {Stmt(u"JmenPrehledyC1"_s, ftc)};
    e.clause = NameListClause();
    e.specifics = KvsExport;
    all << e;
    e = Entry(u"kelto"_s, G::JmennePrehledy, u"Zákaznická - Kelto doklad"_s, {}, {});
    e.specifics = GeneralPath;
    all << e;
    e = Entry(u"rast"_s, G::JmennePrehledy, u"Zákaznická - Rast Velkov"_s, u"TqrRast"_s,
              u"Vyúčtování"_s);
    TCatalogueStatement rast = Stmt(u"RastExp"_s, {P::From, P::To, P::Clause, P::WorkingDays});
    rast.section = u"SQLCommand"_s;
    e.statements = {rast};
    e.clause = {{L::Kategorie, u"kategorie_id"_s}, {L::Skupina, u"skupina_id"_s}};
    e.specifics = WorkingDaysInput | NeedsBuffetTables;
    all << e;
    e = Entry(u"duplicita-vs"_s, G::JmennePrehledy, u"Duplicita V. symbolů"_s, u"TqrVSDupl"_s,
              u"Duplicita var. symbolů"_s);
    e.statements = {Stmt(u"vsDUPL"_s, {})};
    e.hasPeriod = false;
    all << e;

    e = Entry(u"platby"_s, G::Platby, u"Seznam plateb"_s, u"TqrPrehledPlateb"_s,
              u"Přehled plateb"_s);
    e.statements = {Stmt(u"Platby"_s, ftc)};
    e.clause = {{L::ZpusobPlatby, u"tp.zpusobplatby_id"_s}, {L::DruhPlatby, u"tp.druhplatby_id"_s},
                {L::Trida, u"ts.trida_id"_s},               {L::Skupina, u"ts.skupina_id"_s},
                {L::Kategorie, u"ts.kategorie_id"_s},       {L::Pokladny, u"tp.pokladna_id"_s}};
    all << e;
    e = Entry(u"denni-stavy"_s, G::Platby, u"Denní stavy"_s, u"TqrDenniStavy"_s, u"Denní stavy"_s);
    e.statements = {Stmt(u"DenniStavy"_s, ftc)};
    e.clause = {{L::ZpusobPlatby, u"tplatby.zpusobplatby_id"_s},
                {L::DruhPlatby, u"tplatby.druhplatby_id"_s},
                {L::Pokladny, u"tplatby.pokladna_id"_s}};
    all << e;
    e = Entry(u"cipy-kvs"_s, G::Platby, u"Zákaznická-Čipy KVS"_s, u"TqrZakCipKVS"_s,
              u"Přehled vydaných čipů"_s);
    e.statements = {Stmt(u"CipyKVS"_s, ftc)};
    e.clause = {{L::Pokladny, u"t.pokladna_id"_s, true}};
    all << e;
    // The bank statements' items by the day of their statement.
    e = Entry(u"vypis"_s, G::Platby, u"Bankovní výpis"_s, u"TqrVypisBanky"_s, u"Bankovní výpis"_s);
    e.statements = {Stmt(u"VypisBanky"_s, {P::From, P::To})};
    all << e;
    e = Entry(u"parovani"_s, G::Platby, u"Párování výpisu"_s, u"TqrParovaniVypisu"_s,
              u"Párování výpisu"_s);
    e.statements = {Stmt(u"VypisBanky"_s, {P::From, P::To})};
    all << e;
    // Those whose balance after the period's orders is below zero, each with a payment code.
    e = Entry(u"vyzva"_s, G::Platby, u"Výzva k platbě"_s, u"TqrVyzvaKPlatbe"_s,
              u"Výzva k platbě"_s);
    e.statements = {Stmt(u"Uzaverka"_s, {P::To, P::From, P::Clause}, true),
                    Stmt(u"VyzvaUcet"_s, {})};
    e.clause = {{L::Trida, u"sel1.trida_id"_s}, {L::Kategorie, u"sel1.kategorie_id"_s},
                {L::Skupina, u"sel1.skupina_id"_s}, {L::Stravnici, u"sel1.stravnik_id"_s}};
    all << e;

    e = Entry(u"prehled-zpusob-platby"_s, G::PrehledStravy, u"Podle způsobu platby"_s,
              u"TqrMesHZPLV"_s, u"Přehled stravy"_s);
    e.statements = {Stmt(u"PrehledZaObdobi"_s, {P::From, P::To}, true),
                    Stmt(u"PrehledZaObdobiSUM"_s, {P::From, P::To}, true),
                    Stmt(u"PrehledZaObdobiDPH"_s, {P::From, P::To}, true)};
    all << e;
    e = Entry(u"prehled-kategorie"_s, G::PrehledStravy, u"Podle kategorie"_s, u"TqrMesHlasKV"_s,
              u"Přehled podle kategorií"_s);
    e.statements = {Stmt(u"PrehledKateg"_s, {P::To, P::From, P::Clause}, true)};
    e.clause = {{L::Kategorie, u"sel1.kategorie_id"_s}, {L::Trida, u"sel1.trida_id"_s},
                {L::Skupina, u"sel1.skupina_id"_s}};
    all << e;
    e = Entry(u"podklady"_s, G::PrehledStravy, u"Podklady pro výkaz k 31.10."_s,
              u"TqrPodklady1510"_s, u"Podklady"_s);
    e.statements = {Stmt(u"PodkladyKateg"_s, {P::From, P::To}),
                    Stmt(u"PodkladyTridy"_s, {P::From, P::To})};
    all << e;

    const struct
    {
        const char16_t *command, *choice, *condition;
    } chips[] = {
        {u"cipy-vse", u"Všechny", u""},
        {u"cipy-obsazene", u"Obsazené", u"where ts.cip_id <> 0"},
        {u"cipy-volne", u"Volné", u"where (ts.Cip_Id IS NULL) OR (ts.Cip_Id = 0)"},
    };
    for (const auto &c : chips) {
        e = Entry(QString::fromUtf16(c.command), G::Cipy, QString::fromUtf16(c.choice),
                  u"TqrSezCipu"_s, u"Seznam čipů"_s);
        e.statements = {Stmt(u"PrehledCipu"_s, {P::Condition})};
        e.condition = QString::fromUtf16(c.condition);
        e.hasPeriod = false;
        all << e;
    }

    e = Entry(u"jidelnicek"_s, G::PrehledStravy, u"Jídelníček"_s, u"TqrJidelnicek"_s,
              u"Jídelníček"_s);
    e.statements = {Stmt(u"Jidelnicek"_s, {P::From, P::To})};
    all << e;

    e = Entry(u"uzivatelske"_s, G::Uzivatelske, {}, {}, {});
    e.specifics = GeneralPath;
    all << e;

    e = Entry(u"bufet-objednavky"_s, G::Bufet, u"Přehled objednávek - dny"_s, u"TqrPrehlBuf"_s,
              u"Přehled objednávek"_s);
    e.statements = {Stmt(u"BufPol"_s, ftc), Stmt(u"BufPolSUM"_s, ftc)};
    e.clause = BuffetClause();
    e.specifics = SumOnNewPage | NeedsBuffetTables;
    all << e;
    e = Entry(u"bufet-trzby"_s, G::Bufet, u"Přehled tržeb - dny"_s, u"TqrPrehlBufTrz"_s,
              u"Přehled tržeb - zboží"_s);
    e.statements = {Stmt(u"BufTrz"_s, ftc), Stmt(u"BufTrzSUM"_s, ftc)};
    e.clause = BuffetClause() << TClauseColumn{L::BufSkupiny, u"bs.id"_s};
    e.specifics = CashOnly | NeedsBuffetTables;
    all << e;
    return all;
}

} // namespace

QString TCatalogueEntry::Path() const
{
    const QString caption = TPrintSelection::GroupCaption(group).trimmed();
    return choice.isEmpty() ? caption : caption + u" › "_s + choice;
}

const QVector<TCatalogueEntry> &TReportCatalogue::Entries()
{
    static const QVector<TCatalogueEntry> entries = MakeEntries();
    return entries;
}

const TCatalogueEntry *TReportCatalogue::Find(const QString &command)
{
    for (const TCatalogueEntry &entry : Entries())
        if (entry.command == command)
            return &entry;
    return nullptr;
}

QVector<const TCatalogueEntry *> TReportCatalogue::OfGroup(TReportGroupKind group)
{
    QVector<const TCatalogueEntry *> entries;
    for (const TCatalogueEntry &entry : Entries())
        if (entry.group == group)
            entries << &entry;
    return entries;
}

QString TReportCatalogue::PriceColumns(int priceSet)
{
    if (priceSet == 1)
        return u"tcen.cena1vcetnedph as cenazaks,tcen.cena1dph as sazbadph,"
               "tcen.prisp1vcetnedph as prispzaks,sum(tobj.kusuc1) * tcen.prisp1vcetnedph as prispxks,"
               "sum(tobj.kusuc1) * tcen.cena1sazbadph as dphxks,"
               "sum(tobj.kusuc1) * tcen.cena1vcetnedph as cenaxks,"
               "sum(tobj.kusuc1) * tcen.cena1dph as dxks,"_s;
    // The form prints the rate for either price, so the second price brings its own rate.
    return u"tcen.cena2vcetnedph as cenazaks,tcen.cena2dph as sazbadph,"
           "tcen.prisp2vcetnedph as prispzaks,sum(tobj.kusuc2) * tcen.prisp2vcetnedph as prispxks,"
           "sum(tobj.kusuc2) * tcen.cena2sazbadph as dphxks,"
           "sum(tobj.kusuc2) * tcen.cena2vcetnedph as cenaxks,"
           "sum(tobj.kusuc2) * tcen.cena2dph as dxks,"_s;
}

QString TReportCatalogue::TypeColumns(int priceSet)
{
    const QString n = QString::number(priceSet == 1 ? 1 : 2);
    return u"tcen.cena%1vcetnedph as cenazatyp,tcen.prisp%1vcetnedph as prispzatyp,"
           "sum(tobj.kusuc%1) * tcen.prisp%1vcetnedph as prispxtyp,"
           "sum(tobj.kusuc%1) * tcen.cena%1vcetnedph as cenaxtyp,"
           "sum(tobj.kusuc%1) * tcen.cena%1dph as dxtyp,"_s.arg(n);
}

QString TReportCatalogue::ReportClause(const TCatalogueEntry &entry,
                                       const TPrintSelection &selection,
                                       const std::optional<TBalanceLimit> &limit, bool cashOnly)
{
    QString clause = selection.Clause(entry.clause);
    if (entry.Has(BalanceLimitSpecific) && limit)
        clause += limit->Clause();
    if (entry.Has(CashOnly) && cashOnly)
        clause += u" and pol.zkonta = 0"_s;
    return clause;
}

TFmtArgs TReportCatalogue::Arguments(const TCatalogueEntry &entry,
                                     const TCatalogueStatement &statement,
                                     const TReportValues &values)
{
    TFmtArgs args;
    for (const TReportParam param : statement.params) {
        switch (param) {
        case P::From: args << values.from; break;
        case P::To: args << values.to; break;
        case P::Clause: args << TSqlFragment{values.clause}; break;
        case P::Quantity: args << TSqlFragment{entry.quantity}; break;
        case P::Expression: args << TSqlFragment{entry.expression}; break;
        case P::PriceColumns: args << TSqlFragment{PriceColumns(entry.priceSet)}; break;
        case P::TypeColumns: args << TSqlFragment{TypeColumns(entry.priceSet)}; break;
        case P::WorkingDays: args << values.workingDays; break;
        case P::Condition: args << TSqlFragment{entry.condition}; break;
        }
    }
    return args;
}

std::optional<TReportDataSet> TReportCatalogue::Open(const QString &mainSetFile,
                                                     const TCatalogueEntry &entry,
                                                     const TCatalogueStatement &statement,
                                                     const TReportValues &values, bool bezDotace)
{
    return OpenWith(mainSetFile, statement, Arguments(entry, statement, values), bezDotace);
}

std::optional<TReportDataSet> TReportCatalogue::OpenWith(const QString &mainSetFile,
                                                         const TCatalogueStatement &statement,
                                                         const TFmtArgs &args, bool bezDotace)
{
    const QString key = statement.key + (statement.priced && bezDotace ? u"_C1"_s : QString());
    TADOQueryTorvik query(nullptr, statement.key);
    if (!query.DataSQLOpen(mainSetFile, statement.section, int(args.size()), args, key))
        return std::nullopt;
    TReportDataSet set;
    for (const TQueryField &field : query.Fields())
        set.fields << field.name;
    set.rows.reserve(query.Rows().size());
    for (const QVariantList &row : query.Rows())
        set.rows << QVector<QVariant>(row.begin(), row.end());
    return set;
}
