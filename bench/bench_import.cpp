// The whole boarder import of a delimited file in add mode (parse, plan, write, commit) into an
// empty register, against the bound of the same persons, chips, periods and payments written by
// one multi-row insert per table in one transaction.
#include "TBenchDatabase.h"
#include "data/SqlRoutines.h"
#include "data/TFormat.h"
#include "data/TTransaction.h"
#include "import/TBoarderImport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

// The import's start date and the date the bound writes into periods and payments, so both sides
// write the same values.
const QDate kFrom(2026, 9, 1);
const QStringList kFirstNames{u"Jan"_s, u"Eva"_s, u"Petr"_s, u"Jiří"_s, u"Žofie"_s, u"Tomáš"_s,
                              u"Kateřina"_s, u"Lukáš"_s, u"Markéta"_s, u"Ondřej"_s};
const QStringList kSurnames{u"Novák"_s, u"Dvořáková"_s, u"Černý"_s, u"Procházka"_s,
                            u"Kučerová"_s, u"Veselý"_s, u"Horáková"_s, u"Němec"_s,
                            u"Pokorná"_s, u"Růžička"_s, u"Šťastný"_s};
const QStringList kCategories{u"Žáci 7-10 let"_s, u"Žáci 11-14 let"_s, u"Žáci 15 a více let"_s,
                              u"Zaměstnanci"_s};
const QStringList kGroups{u"Základní škola"_s, u"Gymnázium"_s, u"Cizí strávníci"_s};
const QStringList kClasses{u"1.A"_s, u"2.B"_s, u"3.C"_s, u"4.A"_s, u"5.B"_s, u"6.C"_s};
const QStringList kMethods{u"Převodem"_s, u"Inkasem"_s, u"Hotově"_s};

// Jméno;Příjmení;VS;Číslo čipu;Kód čipu;Kategorie;Skupina;Třída;Způsob platby;Zůstatek
QByteArray File(int boarders)
{
    // Each column cycles through its list by row index. Row 0 reads
    // Jan;Novák0;100000;500000;0A000000;Žáci 7-10 let;Základní škola;1.A;Převodem;100,50, and only
    // rows with index divisible by three carry a balance.
    QStringList lines;
    for (int i = 0; i < boarders; ++i) {
        lines.append(QStringList{kFirstNames.at(i % kFirstNames.size()),
                                 kSurnames.at(i % kSurnames.size()) + QString::number(i / 100),
                                 QString::number(100000 + i), QString::number(500000 + i),
                                 QString::number(0x0A000000 + i, 16).rightJustified(8, u'0').toUpper(),
                                 kCategories.at(i % kCategories.size()),
                                 kGroups.at(i % kGroups.size()), kClasses.at(i % kClasses.size()),
                                 kMethods.at(i % kMethods.size()),
                                 i % 3 == 0 ? u"%1,50"_s.arg(100 + i % 400) : QString()}
                         .join(u';'));
    }
    // Lines end in CRLF, the last one included.
    return lines.join(u"\r\n"_s).toUtf8() + "\r\n";
}

TDelimitedImport::TOptions Options()
{
    // Fields ordered before EvCislo get column field + 1, so the first field reads column 1. Every
    // later field up to Zustatek gets 0, and Zustatek is then set to column 10, the balance.
    TDelimitedImport::TOptions options;
    for (int field = 0; field <= int(TImportField::Zustatek); ++field)
        options.columns[field] = field < int(TImportField::EvCislo) ? field + 1 : 0;
    options.columns[int(TImportField::Zustatek)] = 10;
    return options;
}

bool Empty()
{
    // TRUNCATE empties the four tables the import writes and restarts their numbering, which the
    // bound relies on because it writes keys counted from 1.
    return ExecMulti(QStringList{u"TRUNCATE TABLE tstravnicistat"_s, u"TRUNCATE TABLE tstravnici"_s,
                                 u"TRUNCATE TABLE tcipy"_s, u"TRUNCATE TABLE tplatby"_s})
           >= 0;
}

bool CodeLists()
{
    // The code lists hold exactly the texts the file uses, so each category, group, class and
    // payment method text in the file has a row, plus payment kind 1.
    QStringList statements{u"DELETE FROM tkategorie"_s, u"DELETE FROM tskupiny"_s,
                           u"DELETE FROM ttridy"_s, u"DELETE FROM tzpusobplatby"_s,
                           u"DELETE FROM tdruhplatby"_s,
                           u"INSERT INTO tdruhplatby (DruhPlatby_Id, DruhPlatbyTxt, DruhPlatbyTyp) "
                           "VALUES (1, 'Stravné', 1)"_s};
    // Each text becomes its own insert. With extra, that column is added and set to 3, for example
    // INSERT INTO tzpusobplatby (ZpusobPlatbyTxt, ZpusobPlabtyHotovost) VALUES ("Převodem", 3).
    auto add = [&statements](const QString &table, const QString &column, const QStringList &texts,
                             const QString &extra = {}) {
        for (const QString &text : texts)
            statements.append(FormatSql(u"INSERT INTO %0:s (%1:s%2:s) VALUES (\"%3:s\"%4:s)"_s,
                                        {TSqlFragment{table}, TSqlFragment{column},
                                         TSqlFragment{extra.isEmpty() ? QString() : u", "_s + extra},
                                         text,
                                         TSqlFragment{extra.isEmpty() ? QString() : u", 3"_s}}));
    };
    add(u"tkategorie"_s, u"KategorieTxt"_s, kCategories);
    add(u"tskupiny"_s, u"SkupinaTxt"_s, kGroups);
    add(u"ttridy"_s, u"TridaTxt"_s, kClasses);
    add(u"tzpusobplatby"_s, u"ZpusobPlatbyTxt"_s, kMethods, u"ZpusobPlabtyHotovost"_s);
    return ExecMulti(statements) >= 0;
}

// The bound: the rows the import writes, every column it writes, as one multi-row insert per
// table with the keys set.
QStringList BoundInserts(const TBoarderImport::TPlan &plan)
{
    QStringList chips, persons, periods, payments;
    // Keys follow the plan's row order: row i is boarder i + 1 and, because chipId rises once per
    // row, also gets chip i + 1.
    int chipId = 0;
    for (int i = 0; i < plan.rows.size(); ++i) {
        const TBoarderImport::TRow &row = plan.rows.at(i);
        const TImportRow &r = row.row;
        using F = TImportField;
        chips.append(FormatSql(u"(%0:d, \"%1:s\", \"%2:s\", 0)"_s,
                               {++chipId, r.Value(F::KodCipu), r.Value(F::CisloCipu)}));
        persons.append(FormatSql(u"(%0:d, \"%1:s\", \"%2:s\", '%3:s', 1)"_s,
                                 {i + 1, r.Value(F::Jmeno), r.Value(F::Prijmeni), r.birthDate}));
        // Category, group, class and payment method ids come from the row's ids 0 to 3 in that
        // order, matching the column list of the period insert.
        periods.append(FormatSql(u"(%0:d, \"%1:s\", %2:d, %3:d, %4:d, %5:d, %6:d, '%7:s', "
                                 "\"%8:s\", \"%9:s\", \"%10:s\", \"%11:s\", \"%12:s\", \"%13:s\", "
                                 "\"%14:s\", \"%15:s\")"_s,
                                 {i + 1, r.Value(F::VarSymbol), chipId, row.ids[0].id, row.ids[1].id,
                                  row.ids[2].id, row.ids[3].id, kFrom, r.Value(F::EvCislo),
                                  r.Value(F::Ulice), r.Value(F::Psc), r.Value(F::Mesto),
                                  r.Value(F::Telefon), r.Value(F::CisloUctu), r.Value(F::Predcisli),
                                  r.Value(F::SpecSymbol)}));
        // A payment is written only for a row the plan marks with one, with the balance as an
        // unquoted number to two decimals.
        if (row.payment)
            payments.append(FormatSql(u"('%0:s', %1:d, %2:s, %3:d, %4:d, 1, 1, curdate(), curtime())"_s,
                                      {kFrom, i + 1, TSqlFragment{QString::number(*r.balance, 'f', 2)},
                                       plan.paymentMethodId, plan.paymentKindId}));
    }
    return {u"insert into tcipy (cip_id, cipkod, cipporadcislo, cipstav) values "_s + chips.join(u','),
            u"insert into tstravnicistat (stravnik_id, stravnikjmeno, stravnikprijmeni, "
            "datumnarozeni, defaultvydejna) values "_s + persons.join(u','),
            u"insert into tstravnici (stravnik_id, stravnikvarsymbol, cip_id, kategorie_id, "
            "skupina_id, trida_id, zpusobplatbymenu_id, platnostod, evcis, stravnikulicecislo, "
            "stravnikpsc, stravnikmesto, stravnikgsm, stravnikcislouctu, stravnikpredcisli, "
            "stravnikspecsymbol) values "_s + periods.join(u','),
            u"insert into tplatby (datumplatby, stravnik_id, castka, zpusobplatby_id, "
            "druhplatby_id, pokladna_id, u_id, dzpl, czpl) values "_s + payments.join(u',')};
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 2) {
        out << "usage: bench_import DSN [BOARDERS]\n";
        return 2;
    }
    const int boarders = args.size() > 2 ? args.at(2).toInt() : 3000;
    TBenchDatabase database(u"velimo_bench_import"_s);
    if (!database.Open(args.at(1), out))
        return 1;
    // Code lists are made once; Empty runs again before each side of every round.
    if (!CodeLists() || !Empty()) {
        out << "the scratch canteen could not be prepared\n";
        return 1;
    }
    const QByteArray bytes = File(boarders);
    const TBoarderImport writer(database.MainSetFile());
    TBoarderImport::TSettings settings;
    settings.from = kFrom;
    settings.operatorId = 1;
    // The timed import runs from parsing the bytes to the write, loading and mapping the code
    // lists included. Any refusal, a plan adding other than exactly `boarders` rows, or an
    // unfinished write gives no plan.
    auto import = [&]() -> std::optional<TBoarderImport::TPlan> {
        const TDelimitedImport::TResult parsed = TDelimitedImport::Parse(bytes, Options());
        TImportMapping mapping;
        if (!parsed.refusals.isEmpty() || !TBoarderImport::LoadCodeLists(mapping))
            return std::nullopt;
        for (int list = 0; list < kCodeListCount; ++list) {
            const TCodeList code = static_cast<TCodeList>(list);
            // Each code list gets the file's texts for it, together with whether its field is
            // among the grid fields, and is then mapped by text.
            mapping.SetFileTexts(code, parsed.codeTexts[list],
                                 parsed.gridFields.contains(TDelimitedImport::FieldOf(code)));
            mapping.MapByText(code);
        }
        TBoarderImport::TPlan plan = writer.Plan(parsed, mapping, settings);
        if (!plan.refusal.isEmpty() || plan.Count(TBoarderImport::TRow::Add) != boarders
            || !writer.Write(plan).done)
            return std::nullopt;
        return plan;
    };

    qint64 best = std::numeric_limits<qint64>::max();
    qint64 bound = std::numeric_limits<qint64>::max();
    QStringList inserts;
    // Five rounds, each emptying the tables before the import and again before the bound; each
    // side keeps its best time.
    for (int round = 0; round < 5; ++round) {
        if (!Empty())
            return 1;
        QElapsedTimer timer;
        timer.start();
        const std::optional<TBoarderImport::TPlan> plan = import();
        const qint64 elapsed = timer.elapsed();
        if (!plan) {
            out << "the import failed\n";
            return 1;
        }
        best = std::min(best, elapsed);
        // The bound's text is built once, from the first round's plan, outside the timed part.
        if (inserts.isEmpty())
            inserts = BoundInserts(*plan);
        if (!Empty())
            return 1;
        timer.restart();
        TTransaction transaction;
        for (const QString &insert : std::as_const(inserts)) {
            if (ExecSQL(insert) < 0)
                return 1;
        }
        if (!transaction.Commit())
            return 1;
        bound = std::min(bound, timer.elapsed());
    }
    out << "import of " << boarders << " boarders (parse, plan, write, commit): " << best << " ms\n";
    out << "bound (one multi-row insert per table, one transaction): " << bound << " ms\n";
    // The bound is taken as at least 1 ms; for example, 600 ms against 300 ms gives 2.00.
    out << "ratio " << QString::number(double(best) / double(std::max<qint64>(bound, 1)), 'f', 2)
        << " (target at most 2.0)\n";
    return 0;
}
