// Invoices on the benchmark canteen: for one month of an employer, posting and the four print
// statements timed against the bound of the same run, one SELECT of the month's orders joined
// to their price rows and summed per boarder.
#include "TBenchDatabase.h"
#include "TCanteenGenerator.h"
#include "data/SqlRoutines.h"
#include "data/TADOQueryX.h"
#include "invoices/TFakturace.h"
#include "prices/TDotCeny.h"
#include "reports/TReportBuilder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTextStream>

#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

constexpr int kSchool = 2;
constexpr int kEmployer = 3;
constexpr int kRounds = 3;

// The best time of the rounds in milliseconds; -1 when a round failed.
qint64 Best(const std::function<bool()> &round, const std::function<bool()> &before = {})
{
    qint64 best = -1;
    for (int i = 0; i < kRounds; ++i) {
        if (before && !before())
            return -1;
        QElapsedTimer timer;
        timer.start();
        if (!round())
            return -1;
        const qint64 ms = timer.elapsed();
        best = best < 0 ? ms : std::min(best, ms);
    }
    return best;
}

QString Ratio(qint64 value, qint64 bound)
{
    return QString::number(double(value) / double(std::max<qint64>(bound, 1)), 'f', 2);
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 2) {
        out << "usage: bench_invoice DSN [BOARDERS]\n";
        return 2;
    }
    const int boarders = args.size() > 2 ? args.at(2).toInt() : 3000;

    TBenchDatabase database(u"velimo_bench_invoice"_s);
    if (!database.Open(args.at(1), out))
        return 1;
    const QString mainSet = database.MainSetFile();
    const QDate first(2026, 6, 1);
    const QDate last(2026, 6, 30);

    QElapsedTimer timer;
    timer.start();
    if (!database.Reused()) {
        if (!TCanteenGenerator::Fill({boarders, QDate(2026, 1, 1), 12, true})) {
            out << "the canteen could not be generated\n";
            return 1;
        }
        // The firms of the price list: a school founder paying contribution 1 of the pupils,
        // an employer paying the financial norm and contribution 1 of its staff; chip deposits
        // invoiced to the firm of the boarder's category.
        const int failed = ExecMulti(QStringList{
            u"INSERT INTO dodavatel (id, nazev, dico, ss, provozovna) VALUES "
            "(1, 'Jídelna', 'CZ12345678', 0, 1), (2, 'Zřizovatel školy', '', 0, 0), "
            "(3, 'Zaměstnavatel', 'CZ87654321', 0, 0)"_s,
            u"UPDATE tcenik SET FirmaP1 = 2, Prisp1VcetneDPH = 12.5, Prisp1DPH = 12 "
            "WHERE Kategorie_Id IN (1, 2)"_s,
            u"UPDATE tcenik SET FirmaP1 = 3, Prisp1VcetneDPH = 10, Prisp1DPH = 12, FirmaFN = 3, "
            "FNVcetneDPH = 24.5, FNDPH = 12, FirmaMR = 3, MzdovaRezie = 6 WHERE Kategorie_Id = 3"_s,
            u"UPDATE tkategorie SET FirmaCipy_Id = IF(Kategorie_Id = 3, 3, 2) "
            "WHERE Kategorie_Id IN (1, 2, 3)"_s,
            u"INSERT IGNORE INTO tzpusobplatby (ZpusobPlatby_Id, ZpusobPlatbyTxt, "
            "ZpusobPlabtyHotovost) VALUES (1, 'Hotovost', 1), (2, 'Faktura', 2)"_s,
            u"INSERT IGNORE INTO tdruhplatby (DruhPlatby_Id, DruhPlatbyTxt, DruhPlatbyTyp, "
            "DruhPlatbyKonto) VALUES (1, 'Stravné', 1, 1), (2, 'Záloha za čip', 2, 0)"_s,
            FormatSql(u"INSERT INTO tplatby (Stravnik_Id, DatumPlatby, Castka, ZpusobPlatby_Id, "
                      "DruhPlatby_Id) SELECT Stravnik_Id, '%0:s' + INTERVAL (Stravnik_Id %% 28) "
                      "DAY, 150, 2, 2 FROM tstravnici WHERE Stravnik_Id %% 4 = 0"_s,
                      {first}),
            u"ANALYZE TABLE tobjednavky, tstravnici, tcenik, tplatby"_s});
        if (failed < 0) {
            out << "the firms could not be generated\n";
            return 1;
        }
    }
    // The month split once, untimed: the timed runs find it up to date.
    if (!TDotCeny(mainSet).Prepare(0, first, last)) {
        out << "the split failed\n";
        return 1;
    }
    out << "generated:  " << boarders << " boarders, "
        << OpenFmtInteger(u"SELECT COUNT(*) AS n FROM tobjednavky WHERE Datum BETWEEN '%0:s' "
                          "AND '%1:s'"_s,
                          u"n"_s, {first, last})
        << " orders in the month, in " << timer.elapsed() << " ms\n";

    TFakturace store(mainSet, database.MainSetFile() + u".local"_s);
    TFakturace::TFaktura faktura;
    faktura.vystavitelId = 1;
    faktura.platceId = kEmployer;
    faktura.od = first;
    faktura.do_ = last;
    faktura.vystaveni = faktura.plneni = QDate(2026, 7, 1);
    const TFakturace::TResult saved = store.Save(faktura);
    if (!saved.ok) {
        out << "the invoice could not be saved: " << saved.message << ' ' << saved.detail << '\n';
        return 1;
    }

    const QString bound = FormatSql(
        u"SELECT o.Stravnik_Id, SUM(o.KusuC1 * (IF(c.FirmaP1 = %2:d, c.Prisp1VcetneDPH, 0) "
        "+ IF(c.FirmaC1 = %2:d, c.Cena1VcetneDPH, 0)) + o.KusuC2 * (IF(c.FirmaP2 = %2:d, "
        "c.Prisp2VcetneDPH, 0) + IF(c.FirmaC2 = %2:d, c.Cena2VcetneDPH, 0)) + o.Kusu * "
        "(IF(c.FirmaFN = %2:d, c.FNVcetneDPH, 0) + IF(c.FirmaMR = %2:d, c.MzdovaRezie, 0))) AS s "
        "FROM tobjednavky o JOIN tstravnici v ON v.Stravnik_Id = o.Stravnik_Id "
        "AND o.Datum BETWEEN v.PlatnostOd AND IFNULL(v.PlatnostDo, '9999-12-31') "
        "JOIN tcenik c ON c.Kategorie_Id = v.Kategorie_Id AND c.Chod_Id = o.Chod_Id "
        "AND o.Datum BETWEEN c.PlatnostCenyOd AND IFNULL(c.PlatnostCenyDo, '9999-12-31') "
        "WHERE o.Datum BETWEEN '%0:s' AND '%1:s' AND o.Kusu > 0 GROUP BY o.Stravnik_Id"_s,
        {first, last, kEmployer});
    int boundRows = 0;
    const qint64 boundMs = Best([&] {
        TADOQueryX query;
        if (!query.OpenText(bound))
            return false;
        boundRows = query.RecordCount();
        return true;
    });

    int payments = 0;
    // An invoice posts once: each round starts from the issued invoice again, untimed.
    const qint64 postMs = Best(
        [&] {
            const TFakturace::TResult posted = store.Post(saved.id, QDate(2026, 7, 2), 1);
            payments = posted.count;
            return posted.ok;
        },
        [&] {
            return ExecMulti(QStringList{
                       FormatSql(u"DELETE FROM tplatby WHERE Faktura_Id = %0:d"_s, {saved.id}),
                       FormatSql(u"UPDATE tfakturyradky SET Stav = %0:d WHERE Faktura_Id = %1:d "
                                 "AND Druh = 0"_s,
                                 {int(TFakturace::Vystavena), saved.id})})
                   >= 0;
        });

    TReportBuilder builder({mainSet, {}, nullptr});
    const QString kind = TFakturace::ChipDepositKind();
    // The print reads the lines stored when the invoice was issued.
    const QList<TReportBuilder::TStatement> statements
        = {{u"Faktura"_s, u"Faktura"_s, {saved.id}},
           {u"FakturaPriloha"_s, u"FakturaRadkyPriloha"_s, {saved.id, saved.cislo, kind}},
           {u"FakturaUdaje"_s, u"FakturaRadky"_s, {saved.id, kind}},
           {u"FakturaDPH"_s, u"FakturaRadkyDPH"_s, {saved.id}}};
    int attachmentRows = 0;
    const qint64 printMs = Best([&] {
        for (const TReportBuilder::TStatement &statement : statements) {
            const std::optional<TReportDataSet> set = builder.Open(statement);
            if (!set)
                return false;
            if (statement.dataSet == u"FakturaPriloha"_s)
                attachmentRows = int(set->rows.size());
        }
        return true;
    });
    if (boundMs < 0 || postMs < 0 || printMs < 0) {
        out << "a statement failed\n";
        return 1;
    }
    out << "bound:      " << boundMs << " ms (" << boundRows << " boarders)\n";
    out << "posting:    " << postMs << " ms (" << payments << " payments)\n";
    out << "print:      " << printMs << " ms (" << attachmentRows << " attachment lines)\n";
    out << "ratio posting " << Ratio(postMs, boundMs) << " (target at most 1.5)\n";
    out << "ratio print " << Ratio(printMs, boundMs) << " (target at most 3)\n";
    return 0;
}
