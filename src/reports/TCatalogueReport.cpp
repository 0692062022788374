/*
 * Turns a catalogue entry into a built report. Definition picks the layout by the entry's form
 * name. Build opens the entry's statements inside the builder's preparation step, and Prepare then
 * adds the columns and summary data sets each form's layout reads: joined keys, date texts, state
 * texts, sums, tax splits and an allergen legend. BuildGeneral instead runs up to five stored SQL
 * texts and lays out one plain table per result. A data set is rows of QVariant matched to field
 * names by index, so each added field is appended to `fields` and each row is resized before its
 * value is appended.
 */
#include "reports/TCatalogueReport.h"

#include "base/Allergens.h"
#include "base/NamedTexts.h"
#include "base/ProgramLocale.h"
#include "data/TADOQueryTorvik.h"
#include "data/TADOQueryX.h"
#include "data/TBackgroundWork.h"
#include "reports/TReportEngine.h"
#include "reports/TReportNumber.h"
#include "reports/forms/FormParts.h"
#include "reports/forms/TqrDenniStavy.h"
#include "reports/forms/TqrJidelnicek.h"
#include "reports/forms/TqrJmenK.h"
#include "reports/forms/TqrJmenKxC.h"
#include "reports/forms/TqrMesHZPLV.h"
#include "reports/forms/TqrMesHlasKV.h"
#include "reports/forms/TqrParovaniVypisu.h"
#include "reports/forms/TqrPoctyDenV.h"
#include "reports/forms/TqrPoctyKatV.h"
#include "reports/forms/TqrPoctyVydV.h"
#include "reports/forms/TqrPodklady1510.h"
#include "reports/forms/TqrPrehlBuf.h"
#include "reports/forms/TqrPrehlBufTrz.h"
#include "reports/forms/TqrPrehledPlateb.h"
#include "reports/forms/TqrPrispStrav.h"
#include "reports/forms/TqrRast.h"
#include "reports/forms/TqrSezCipu.h"
#include "reports/forms/TqrUzaverkaV.h"
#include "reports/forms/TqrVSDupl.h"
#include "reports/forms/TqrVypisBanky.h"
#include "reports/forms/TqrVyzvaKPlatbe.h"
#include "reports/forms/TqrZakCipKVS.h"
#include "reports/forms/TqrZakDotKVS.h"
#include "reports/forms/TqrZakPrehTA.h"

#include <algorithm>
#include <iterator>

using namespace Qt::StringLiterals;

namespace {

// Data set names are matched case-insensitively by a linear scan. The returned pointer points into
// the hash and holds only until the hash is next changed.
TReportDataSet *Find(QHash<QString, TReportDataSet> &dataSets, const QString &name)
{
    for (auto it = dataSets.begin(); it != dataSets.end(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return &it.value();
    return nullptr;
}

void AddTarmo(TReportDataSet &set, const TTarmoSettings &settings)
{
    // The amount's index is read before the new field is added. Resizing each row to the old field
    // count pads short rows with nulls, so the Tarmo value always sits at the new field's index. A
    // missing or null amount gives a null Tarmo value.
    const int amount = set.FieldIndex(u"Castka"_s);
    set.fields << u"Tarmo"_s;
    for (QVector<QVariant> &row : set.rows) {
        const QVariant value = amount >= 0 && amount < row.size() ? row.at(amount) : QVariant();
        row.resize(set.fields.size() - 1);
        row << (value.isNull() ? QVariant() : QVariant(TarmoAmount(value.toDouble(), settings)));
    }
}

// The sums of the columns over the rows as printed in `decimals`.
QVector<QVariant> Sums(const TReportDataSet &set, const QStringList &fields, int decimals)
{
    QVector<QVariant> sums;
    for (const QString &field : fields)
        sums << PrintedSum(set, field, decimals);
    return sums;
}

// The statement items' states (StavImportu) in the order the pairing report groups them:
// paired, not paired, not yet tried; each with its text in the statement and its group's
// heading.
struct TItemState
{
    int state;
    const char16_t *text;
    const char16_t *group;
};
// The array's order is the rank: state 0 sorts after states 1 and 2 even though its value is the
// lowest.
constexpr TItemState ItemStates[] = {{1, u"Spárováno", u"Spárované platby"},
                                     {2, u"Nespárováno", u"Nespárované platby"},
                                     {0, u"Nezpracováno", u"Nezpracované platby"}};

int StateRank(const QVariant &state)
{
    for (int rank = 0; rank < int(std::size(ItemStates)); ++rank)
        if (ItemStates[rank].state == state.toInt())
            return rank;
    // A state not in the table ranks after every group, for example 3 for a state of 7.
    return int(std::size(ItemStates));
}

// Adds "StavTxt": the state's text, or its group's heading for the pairing report, which also
// orders the items by group, keeping the statement's order inside each.
void AddStateTexts(TReportDataSet &set, bool grouped)
{
    // The stable sort keeps the statement's order inside each group. A row too short to hold the
    // state, or with a null state, reads as 0.
    const int state = set.FieldIndex(u"stav"_s);
    if (grouped)
        std::stable_sort(set.rows.begin(), set.rows.end(),
                         [state](const QVector<QVariant> &a, const QVector<QVariant> &b) {
                             return StateRank(a.value(state)) < StateRank(b.value(state));
                         });
    set.fields << u"StavTxt"_s;
    for (QVector<QVariant> &row : set.rows) {
        const int rank = StateRank(row.value(state));
        // In grouped mode, a state not in the table has no heading and falls back to its own text,
        // as in the plain statement.
        const QString text = grouped && rank < int(std::size(ItemStates))
                                 ? QString::fromUtf16(ItemStates[rank].group)
                                 : TCatalogueReport::ItemStateText(row.value(state));
        row.resize(set.fields.size() - 1);
        row << text;
    }
}

// The menu's week ("Týden od 2.3.2026 do 8.3.2026") and day ("Pondělí 2.3.2026") of each row.
void AddMenuDays(TReportDataSet &set, const TCatalogueReport::TOptions &options)
{
    const int day = set.FieldIndex(u"datum"_s);
    // A closed day shows why instead of the meals entered for it.
    if (options.closedDays && day >= 0 && !set.rows.isEmpty()) {
        const QMap<QDate, QString> closed = options.closedDays(
            set.rows.constFirst().value(day).toDate(), set.rows.constLast().value(day).toDate());
        const int course = set.FieldIndex(u"chodtxt"_s);
        const int meal = set.FieldIndex(u"jidlo"_s);
        const int allergens = set.FieldIndex(u"alergeny"_s);
        QVector<QVector<QVariant>> rows;
        for (const QVector<QVariant> &row : std::as_const(set.rows)) {
            const QDate date = row.value(day).toDate();
            const auto reason = closed.constFind(date);
            if (reason == closed.constEnd()) {
                rows << row;
                continue;
            }
            // A closed date keeps only one row, built from its first row: the course and allergens
            // are blanked and the meal is replaced by the reason. Later rows of that date are
            // skipped by comparing them with the last row kept.
            if (!rows.isEmpty() && rows.constLast().value(day).toDate() == date)
                continue;
            QVector<QVariant> mark = row;
            if (course >= 0)
                mark[course] = QString();
            if (meal >= 0)
                mark[meal] = u"Nevaří se (%1)"_s.arg(*reason);
            if (allergens >= 0)
                mark[allergens] = QString();
            rows << mark;
        }
        set.rows = rows;
    }
    set.fields << u"TydenTxt"_s << u"DenTxt"_s;
    for (QVector<QVariant> &row : set.rows) {
        const QDate date = row.value(day).toDate();
        // dayOfWeek counts Monday as 1, so a Wednesday (3) moves back 2 days. The week runs from
        // that Monday to the Sunday 6 days later.
        const QDate monday = date.addDays(1 - date.dayOfWeek());
        QString dayText = ProgramLocale().toString(date, u"dddd d.M.yyyy"_s);
        // The locale's day name may start in lowercase, so only its first letter is raised.
        if (!dayText.isEmpty())
            dayText[0] = dayText.at(0).toUpper();
        // Each row is sized to the fields before the two new ones, so the week and day texts land
        // at their indexes.
        row.resize(set.fields.size() - 2);
        row << u"Týden od %1 do %2"_s.arg(monday.toString(u"d.M.yyyy"_s),
                                          monday.addDays(6).toString(u"d.M.yyyy"_s))
            << dayText;
    }
}

} // namespace

TReportDefinition TCatalogueReport::Definition(const TCatalogueEntry &entry,
                                               const TOptions &options)
{
    const QString &f = entry.form;
    TReportDefinition report;
    // The form name picks the layout. An unknown form leaves a default-constructed definition,
    // which still gets the entry's command as its name.
    if (f == u"TqrUzaverkaV")
        report = TqrUzaverkaV();
    else if (f == u"TqrPoctyKatV")
        report = TqrPoctyKatV();
    else if (f == u"TqrPoctyVydV")
        report = TqrPoctyVydV();
    else if (f == u"TqrPoctyDenV")
        report = TqrPoctyDenV();
    else if (f == u"TqrJmenK")
        report = TqrJmenK(entry.title);
    else if (f == u"TqrPrispStrav")
        report = TqrPrispStrav();
    else if (f == u"TqrJmenKxC")
        report = TqrJmenKxC(entry.title);
    else if (f == u"TqrZakPrehTA")
        report = TqrZakPrehTA();
    else if (f == u"TqrZakDotKVS")
        report = TqrZakDotKVS();
    else if (f == u"TqrRast")
        report = TqrRast();
    else if (f == u"TqrVSDupl")
        report = TqrVSDupl();
    else if (f == u"TqrPrehledPlateb")
        report = TqrPrehledPlateb();
    else if (f == u"TqrDenniStavy")
        report = TqrDenniStavy();
    else if (f == u"TqrZakCipKVS")
        report = TqrZakCipKVS();
    else if (f == u"TqrMesHZPLV")
        report = TqrMesHZPLV();
    else if (f == u"TqrMesHlasKV")
        report = TqrMesHlasKV();
    else if (f == u"TqrPodklady1510")
        report = TqrPodklady1510();
    else if (f == u"TqrSezCipu")
        report = TqrSezCipu();
    else if (f == u"TqrPrehlBuf")
        report = TqrPrehlBuf(options.sumOnNewPage);
    else if (f == u"TqrPrehlBufTrz")
        report = TqrPrehlBufTrz();
    else if (f == u"TqrVypisBanky")
        report = TqrVypisBanky();
    else if (f == u"TqrVyzvaKPlatbe")
        report = TqrVyzvaKPlatbe();
    else if (f == u"TqrParovaniVypisu")
        report = TqrParovaniVypisu();
    else if (f == u"TqrJidelnicek")
        report = TqrJidelnicek();
    report.name = entry.command;
    // The landscape option overrides the form's orientation only when it is set.
    if (options.landscape)
        report.landscape = *options.landscape;
    return report;
}

QString TCatalogueReport::ItemStateText(const QVariant &state)
{
    const int rank = StateRank(state);
    // States in the table print their text; any other state prints its own value as a string.
    return rank < int(std::size(ItemStates)) ? QString::fromUtf16(ItemStates[rank].text)
                                             : state.toString();
}

TReportDataSet TCatalogueReport::PaymentSums(const TReportDataSet &payments)
{
    const int amount = payments.FieldIndex(u"Castka"_s);
    qint64 income = 0, expense = 0;
    for (int r = 0; r < payments.rows.size(); ++r) {
        // Each amount is rounded to hundredths before it is added, so the sums match the printed
        // amounts. Positive amounts count as income, and zero or negative ones as expense, so the
        // difference is their sum. Example: 150.00 and -40.00 give 150.00, -40.00 and 110.00.
        const qint64 units = TReportNumber::ToUnits(payments.Value(r, amount), 2);
        (units > 0 ? income : expense) += units;
    }
    return LabelledLines({u"Castka"_s}, {{u"Příjmy :"_s, {double(income) / 100}},
                                          {u"Výdaje :"_s, {double(expense) / 100}},
                                          {u"Rozdíl :"_s, {double(income + expense) / 100}}});
}

TReportDataSet TCatalogueReport::RastSettlement(const TReportDataSet &rows)
{
    auto S = [&](const char16_t *field) { return PrintedSum(rows, QString::fromUtf16(field), 4); };
    const double lim = S(u"Lim"), pris = S(u"Pris"), lim45 = S(u"Lim45");
    const double buf5 = S(u"Cenabuf5"), pres = S(u"preslimit");
    const double cena5 = S(u"Cena5"), cena19 = S(u"Cena19");
    const QVariant none;
    // Each gross amount is split into base and tax: at 19 % as ×100/119 and ×19/119, and at 9 % as
    // ×100/109 and ×9/109. Example: a limit of 119 gives a base of 100 and a tax of 19. Sums are
    // taken at 4 decimals, and none leaves a cell empty.
    TReportDataSet set = LabelledLines(
        {u"Podil"_s, u"Zaklad9"_s, u"Zaklad19"_s, u"Dan9"_s, u"Dan19"_s},
        {{u"Stanovený limit :"_s, {none, none, lim * 100 / 119, none, lim * 19 / 119}},
         {u"Do stanoveného limitu :"_s,
          {u"55%"_s, none, pris * 100 / 119, none, pris * 19 / 119}},
         {QString(), {u"45%"_s, none, lim45 * 100 / 119, none, lim45 * 19 / 119}},
         // The tax of the subsidised goods above the limit at 9 % is counted here too, so the
         // lines add up to "Celkem :".
         {u"Dotované zboží nad limit :"_s,
          {none, buf5 * 100 / 109, pres * 100 / 119, buf5 * 9 / 109, pres * 19 / 119}},
         {u"Nedotované zboží :"_s,
          {none, cena5 * 100 / 109, cena19 * 100 / 119, cena5 * 9 / 109, cena19 * 19 / 119}},
         {u"Celkem :"_s,
          {none, (cena5 + buf5) * 100 / 109, (lim + cena19 + pres) * 100 / 119,
           (cena5 + buf5) * 9 / 109, (lim + pres + cena19) * 19 / 119}},
         {u"Celkem k úhradě :"_s, {none, S(u"Celkem"), none, none, none}}});
    return set;
}

void TCatalogueReport::Prepare(const TCatalogueEntry &entry,
                               QHash<QString, TReportDataSet> &dataSets, const TOptions &options)
{
    // Each form gets only the derived data its layout reads, and other forms pass through
    // unchanged. A set looked up with Find is skipped when it is absent, while value() yields an
    // empty set, so sums over a missing statement are taken over no rows.
    const QString &f = entry.form;
    if (f == u"TqrPoctyKatV") {
        if (TReportDataSet *set = Find(dataSets, u"PoctyKatV"_s))
            AddJoinedField(*set, u"KlicTypu"_s, {u"kategorie_id"_s, u"typchodu"_s}, u"/"_s);
    } else if (f == u"TqrPoctyDenV") {
        if (TReportDataSet *set = Find(dataSets, u"PoctyDenV"_s))
            AddDateText(*set, u"DatumTxt"_s, u"Datum"_s);
    } else if (f == u"TqrJmenK") {
        if (TReportDataSet *set = Find(dataSets, u"JmenPrehledyJidla"_s))
            AddJoinedField(*set, u"KlicTypu"_s, {u"stravnik_id"_s, u"typchodu"_s}, u"/"_s);
    } else if (f == u"TqrJmenKxC") {
        if (TReportDataSet *set = Find(dataSets, u"JmenPrehledyJidlacks"_s))
            AddJoinedField(*set, u"KlicTypu"_s, {u"stravnik_id"_s, u"typchodu"_s}, u"/"_s);
    } else if (f == u"TqrZakPrehTA") {
        if (TReportDataSet *set = Find(dataSets, u"tarmo"_s))
            AddTarmo(*set, options.tarmo);
    } else if (f == u"TqrRast") {
        dataSets.insert(QString::fromLatin1(RastSettlementDataSet),
                        RastSettlement(dataSets.value(u"RastExp"_s)));
    } else if (f == u"TqrPrehledPlateb") {
        dataSets.insert(QString::fromLatin1(PaymentSumsDataSet),
                        PaymentSums(dataSets.value(u"Platby"_s)));
    } else if (f == u"TqrVyzvaKPlatbe") {
        dataSets.insert(QString::fromLatin1(PaymentRequestDataSet),
                        PaymentRequests(dataSets.value(u"Uzaverka"_s),
                                        dataSets.value(u"VyzvaUcet"_s)));
    } else if (f == u"TqrVypisBanky") {
        // operator[] inserts an empty set when the statement is missing, so the state texts and
        // sums still have a set to work on.
        TReportDataSet &items = dataSets[u"VypisBanky"_s];
        AddStateTexts(items, false);
        // Credits and debits as the payments' income and expense, of the printed amounts.
        dataSets.insert(QString::fromLatin1(StatementSumsDataSet), PaymentSums(items));
    } else if (f == u"TqrParovaniVypisu") {
        // Grouped mode: the pairing report orders the items by state group and shows each group's
        // heading.
        AddStateTexts(dataSets[u"VypisBanky"_s], true);
    } else if (f == u"TqrMesHZPLV") {
        const TReportDataSet rows = dataSets.value(u"PrehledZaObdobi"_s);
        // The count of courses is summed with no decimals and the money columns with two. The list
        // order matches the fields given to LabelledLines.
        QVector<QVariant> total = Sums(rows, {u"PocetChodu"_s}, 0);
        total << Sums(rows, {u"BezDPH"_s, u"SazbaDPH"_s, u"Celkem"_s}, 2);
        dataSets.insert(QString::fromLatin1(OverviewTotalDataSet),
                        LabelledLines({u"PocetChodu"_s, u"BezDPH"_s, u"SazbaDPH"_s, u"Celkem"_s},
                                      {{u"CELKEM"_s, total}}));
        const TReportDataSet tax = dataSets.value(u"PrehledZaObdobiDPH"_s);
        const QStringList taxFields{u"CelkemBezDPH"_s, u"CelkemDPH"_s, u"Celkem"_s};
        dataSets.insert(QString::fromLatin1(OverviewTaxTotalDataSet),
                        LabelledLines(taxFields, {{u"CELKEM (Kč)"_s, Sums(tax, taxFields, 2)}}));
    } else if (f == u"TqrPrehlBuf") {
        if (TReportDataSet *set = Find(dataSets, u"BufPol"_s)) {
            // "10.3.2026, (Novák Jan,konto)".
            const int day = set->FieldIndex(u"datum"_s);
            const int name = set->FieldIndex(u"jmeno"_s);
            const int paid = set->FieldIndex(u"plat"_s);
            set->fields << u"SkupinaTxt"_s;
            for (int r = 0; r < set->rows.size(); ++r) {
                // Each item's group text joins its date, its name field and its payment field.
                const QString text = set->Value(r, day).toDate().toString(u"d.M.yyyy") + u", ("_s
                                     + set->Value(r, name).toString() + u','
                                     + set->Value(r, paid).toString() + u')';
                set->rows[r].resize(set->fields.size() - 1);
                set->rows[r] << text;
            }
        }
        if (TReportDataSet *set = Find(dataSets, u"BufPolSUM"_s)) {
            const int rate = set->FieldIndex(u"dph"_s);
            set->fields << u"DphTxt"_s;
            for (QVector<QVariant> &row : set->rows) {
                row.resize(set->fields.size() - 1);
                // A missing rate field gives "DPH 0 %".
                row << u"DPH "_s + QString::number(rate >= 0 ? row.at(rate).toLongLong() : 0)
                           + u" %"_s;
            }
        }
    } else if (f == u"TqrPrehlBufTrz") {
        if (TReportDataSet *set = Find(dataSets, u"BufTrz"_s))
            AddDateText(*set, u"DatumTxt"_s, u"datum"_s);
    } else if (f == u"TqrJidelnicek") {
        if (TReportDataSet *set = Find(dataSets, u"Jidelnicek"_s))
            AddMenuDays(*set, options);
        TReportDataSet legend{{u"cislo"_s, u"nazev"_s}, {}};
        // The legend lists allergens 1 to AllergenCount with their names, and it is added even
        // when Jidelnicek is absent.
        for (int n = 1; n <= AllergenCount; ++n)
            legend.rows << QVector<QVariant>{n, AllergenName(n)};
        dataSets.insert(QString::fromLatin1(AllergenLegendDataSet), legend);
    }
}

QString TCatalogueReport::MissingTables(const TCatalogueEntry &entry)
{
    // Only entries flagged as needing the buffet tables are checked; other entries pass with an
    // empty message.
    if (!entry.Has(NeedsBuffetTables))
        return {};
    TADOQueryX query(nullptr, u"BufetTabulky"_s);
    query.SetShowErrors(false);
    // All three buffet tables must exist in the current database. A failed query counts as
    // missing, as does any count other than 3.
    const bool present
        = query.OpenText(u"SELECT COUNT(*) AS n FROM information_schema.tables WHERE table_schema = "
                         "DATABASE() AND table_name IN ('bufjidla', 'bufobj', 'bufobjpol')"_s)
          && query.AsIntegerDef(u"n"_s) == 3;
    return present ? QString() : u"V databázi nejsou tabulky bufetu; sestavu nelze vytvořit."_s;
}

std::optional<TBuiltReport> TCatalogueReport::Build(TReportBuilder &builder,
                                                    const QString &mainSetFile, bool bezDotace,
                                                    const TCatalogueEntry &entry,
                                                    const TReportValues &values,
                                                    const TOptions &options,
                                                    const TReportTexts &texts,
                                                    QHash<QString, TReportDataSet> *dataSets)
{
    // The statements open in the preparation step, on the builder's worker and connection, so
    // a statement of another section and the "_C1" choice are the catalogue's own.
    auto prepare = [&](QHash<QString, TReportDataSet> &sets) {
        // Each statement's set is stored under its key. The first statement that cannot be opened
        // makes preparation return false at once.
        for (const TCatalogueStatement &statement : entry.statements) {
            const std::optional<TReportDataSet> set =
                TReportCatalogue::Open(mainSetFile, entry, statement, values, bezDotace);
            if (!set)
                return false;
            sets.insert(statement.key, *set);
        }
        // With the calendar option, the closing report also reads RozpisObjUzav over the same
        // period and merges it into the "Uzaverka" set, which operator[] creates when it is
        // absent.
        if (entry.form == u"TqrUzaverkaV" && options.calendar) {
            TCatalogueStatement rozpis;
            rozpis.key = u"RozpisObjUzav"_s;
            const std::optional<TReportDataSet> calendar =
                TReportCatalogue::OpenWith(mainSetFile, rozpis, {values.from, values.to, 0, 0});
            if (!calendar)
                return false;
            AddClosureCalendars(sets[u"Uzaverka"_s], *calendar);
        }
        // Prepare runs after all statements are open, because its derived fields and sums read
        // them. The caller's copy is taken after that, so it holds the derived data too.
        Prepare(entry, sets, options);
        if (dataSets)
            *dataSets = sets;
        return true;
    };
    return builder.Build(Definition(entry, options), {}, texts, prepare);
}

QString TCatalogueReport::GeneralKeyPrefix(const TCatalogueEntry &entry)
{
    // The "kelto" command reads the KeltoDoklad texts; every other command reads the Uzivatelska
    // ones.
    return entry.command == u"kelto" ? u"KeltoDoklad"_s : u"Uzivatelska"_s;
}

std::optional<TBuiltReport> TCatalogueReport::BuildGeneral(const QString &mainSetFile,
                                                           const QString &keyPrefix,
                                                           const QString &title,
                                                           const TReportValues &values,
                                                           const TReportTexts &texts)
{
    QList<TReportDataSet> sets;
    bool failed = false;
    // All queries run inside TBackgroundWork::Run. The lambda writes `sets` and `failed`, which
    // are read after Run returns.
    TBackgroundWork::Run([&] {
        for (int n = 1; n <= 5; ++n) {
            const QString key = keyPrefix + QString::number(n);
            const QString text = ReadNamedText(mainSetFile, u"SQLPrint"_s, key);
            // Blank texts are skipped, so the data set numbers follow the texts kept: texts 1 and
            // 3 become Data1 and Data2.
            if (text.trimmed().isEmpty())
                continue;
            TADOQueryTorvik query(nullptr, key);
            if (!query.OpenText(FormatSql(text, {values.from, values.to}))) {
                // One failed query abandons the whole report, including the sets already read.
                failed = true;
                return;
            }
            TReportDataSet set;
            for (const TQueryField &field : query.Fields())
                set.fields << field.name;
            for (const QVariantList &row : query.Rows())
                set.rows << QVector<QVariant>(row.begin(), row.end());
            sets << set;
        }
    });
    if (failed)
        return std::nullopt;
    TReportDefinition report;
    report.title = title;
    QHash<QString, TReportDataSet> byName;
    for (qsizetype i = 0; i < sets.size(); ++i) {
        TReportPart part;
        part.dataSet = u"Data%1"_s.arg(i + 1);
        const TReportDataSet &set = sets.at(i);
        // The 190 mm width is shared evenly by the columns. The max keeps a set with no fields
        // from dividing by zero.
        const double width = 190.0 / std::max<qsizetype>(1, set.fields.size());
        for (int f = 0; f < set.fields.size(); ++f) {
            // A column prints as the kind of its first value: dates "d.M.yyyy", numbers right.
            QVariant first;
            // The first non-null value decides the column's kind; a column with no non-null value
            // prints as text.
            for (int r = 0; r < set.rows.size() && first.isNull(); ++r)
                first = set.Value(r, f);
            const QString &field = set.fields.at(f);
            switch (first.typeId()) {
            case QMetaType::QDate:
                part.columns << DateColumn(field, field, width);
                break;
            case QMetaType::Int:
            case QMetaType::LongLong:
            case QMetaType::UInt:
            case QMetaType::ULongLong:
                // Integer columns print without decimals, and double columns with two.
                part.columns << NumberColumn(field, field, u"0"_s, width);
                break;
            case QMetaType::Double:
                part.columns << NumberColumn(field, field, u"0.00"_s, width);
                break;
            default:
                part.columns << TextColumn(field, field, width);
            }
        }
        report.parts << part;
        byName.insert(part.dataSet, sets.at(i));
    }
    return TReportEngine::Build(report, byName, texts);
}
