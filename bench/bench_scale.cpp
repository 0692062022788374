// How the program's cost grows with the canteen: the generator's price-list canteen at 3,000 and
// at 30,000 boarders (two months of orders, a deposit a month), each path timed on both. A bulk
// path (all boarders) should grow at most linearly, a path of one boarder not at all.
#include "TBenchDatabase.h"
#include "TCanteenGenerator.h"
#include "TStatementWriter.h"
#include "banking/TImportPlatby.h"
#include "base/TCanteenClock.h"
#include "base/TProgram.h"
#include "boarders/TBoarderOptions.h"
#include "boarders/TBoarderRecords.h"
#include "boarders/TFormUdaje.h"
#include "boarders/TStravnik.h"
#include "data/SqlRoutines.h"
#include "data/TADOQueryX.h"
#include "orders/TObjednavky.h"
#include "orders/TObjednavkyList.h"
#include "orders/TOrdersPage.h"
#include "payments/TFinancePanel.h"
#include "payments/TFormPlatebniDenik.h"
#include "payments/TPlatebniDenik.h"
#include "prices/TDotCeny.h"
#include "reports/TPagePainter.h"
#include "reports/TReportBuilder.h"
#include "reports/TReportFonts.h"
#include "reports/forms/TqrUzaverkaV.h"
#include "terminals/TTerminalKD.h"
#include "ui/TBoarderList.h"
#include "users/TRightsManager.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <functional>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// The two months of orders end with the last one: the journal's default range and "today" fall
// in the canteen's time, as at a real desk.
QDate FirstMonth()
{
    const QDate today = TCanteenClock::Today();
    return QDate(today.year(), today.month(), 1).addMonths(-1);
}

QString DatabaseName(int boarders)
{
    return u"velimo_bench_scale_%1"_s.arg(boarders);
}

// The best of `rounds` timed runs after one untimed run that warms the server's caches.
qint64 Best(int rounds, const std::function<bool()> &run)
{
    if (!run())
        return -1;
    qint64 best = std::numeric_limits<qint64>::max();
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        if (!run())
            return -1;
        best = std::min(best, timer.elapsed());
    }
    return best;
}

bool WaitFor(const std::function<bool()> &done, int ms = 120000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

bool Generate(int boarders, const QString &mainSet, QTextStream &out)
{
    const QDate first = FirstMonth();
    QElapsedTimer timer;
    timer.start();
    if (!TCanteenGenerator::Fill({boarders, first, 2, true}))
        return false;
    const bool ok = ExecMulti(QStringList{
        u"UPDATE tchody SET SymbolTerminalu = ELT(Chod_Id, 'O', 'O', 'S', 'SV', 'V'), "
        "CisloChodu = ELT(Chod_Id, 1, 2, 1, 1, 1), "
        "VybranySymbol = ELT(Chod_Id, 'A', 'B', 'P', 'D', 'C')"_s,
        u"UPDATE tcipy SET CipKod = RIGHT(CipKod, 8)"_s,
        u"DELETE FROM tzpusobplatby"_s,
        u"DELETE FROM tdruhplatby"_s,
        u"INSERT INTO tzpusobplatby (ZpusobPlatby_Id, ZpusobPlatbyTxt, ZpusobPlabtyHotovost, "
        "NextNum, Format) VALUES (1, 'Banka', 4, 1, 'B%Nm1'), (2, 'Hotově', 1, 1, 'P%Nm1')"_s,
        u"INSERT INTO tdruhplatby (DruhPlatby_Id, DruhPlatbyTxt, DruhPlatbyTyp, DruhPlatbyKonto) "
        "VALUES (1, 'Stravné', 1, 1)"_s,
        // A deposit a month, every third one in cash.
        FormatSql(u"INSERT INTO tplatby (Stravnik_Id, DatumPlatby, Castka, DruhPlatby_Id, "
                  "ZpusobPlatby_Id) SELECT s.Stravnik_Id, m.d, 1200, 1, 1 + (s.Stravnik_Id %% 3 = 0) "
                  "FROM tstravnicistat s JOIN (SELECT DATE('%0:s') AS d UNION ALL "
                  "SELECT DATE('%1:s')) m"_s,
                  {first.addDays(4), first.addMonths(1).addDays(4)}),
        u"ANALYZE TABLE tobjednavky, tplatby, tstravnici, tstravnicistat, tcenik, tcipy"_s});
    if (!ok)
        return false;
    TDotCeny split(mainSet);
    if (!split.Prepare(0, first, first.addMonths(2).addDays(-1)))
        return false;
    out << "  generated " << boarders << " boarders, "
        << OpenFmtInteger(u"SELECT COUNT(*) AS n FROM tobjednavky"_s, u"n"_s, {})
        << " orders of two months in " << timer.elapsed() << " ms\n";
    return true;
}

// VELIMO_BENCH_ONLY names the paths to time (list, open, save, split, terminal, closure,
// journal, bank, peak; comma-separated); all of them without it.
bool Wanted(const QString &path)
{
    const QString only = qEnvironmentVariable("VELIMO_BENCH_ONLY");
    return only.isEmpty() || only.split(u',').contains(path);
}

struct TPath
{
    QString name;
    bool bulk = false; // grows with the canteen
    qint64 ms = -1;
};

// The paths of one size, in the order they are printed.
QList<TPath> Measure(int boarders, const QString &mainSet, QTextStream &out)
{
    const QDate first = FirstMonth();
    const QDate month = first; // the closed month: the closure, the terminals' weeks
    const QDate last = month.addMonths(1).addDays(-1);
    const int boarder = boarders / 2 + 7;
    QList<TPath> paths;
    const auto add = [&](const QString &name, bool bulk, qint64 ms) {
        paths.append({name, bulk, ms});
        out << "  " << name.leftJustified(28) << ms << " ms\n";
        out.flush();
    };

    // The main window's month list, whole and by a surname prefix.
    QList<std::pair<QString, QString>> lists;
    if (Wanted(u"list"_s))
        lists = {{u"month list"_s, QString()}, {u"month list, prefix \"Dvo\""_s, u"Dvo"_s}};
    for (const auto &[name, search] : std::as_const(lists)) {
        TADOQueryX list;
        add(name, true, Best(3, [&] {
                if (!list.OpenText(TBoarderList::Statement(month, 0, search)))
                    return false;
                list.Sort(u"StravnikPrijmeni"_s);
                return list.RecordCount() > 0;
            }));
    }

    // Opening a boarder as the desk does: his data and periods, then the page with his month's
    // grid, balance, payments and receivables.
    if (Wanted(u"open"_s)) {
        TRightsManager rights;
        rights.SetRights(QString(45, u'1'));
        TBoarderRecords records(mainSet);
        TBoarderOptions options;
        TFormUdaje window(rights, records, options);
        TOrdersPage::TContext context;
        context.mainSetFile = mainSet;
        context.hasRight = [](int) { return true; };
        auto *orders = new TOrdersPage(context);
        window.SetOrdersPage(orders);
        auto *finance = new TFinancePanel(TPaymentContext{}, [](int) { return true; });
        window.SetFinancePanel(finance);
        TStravnik who;
        who.boarderId = boarder;
        who.periodId = OpenFmtInteger(
            u"SELECT MIN(Stravnici_Id) AS n FROM tstravnici WHERE Stravnik_Id = %0:d"_s, u"n"_s,
            {boarder});
        who.periodDate = month.addDays(14);
        add(u"opening a boarder"_s, false, Best(5, [&] {
                window.Open(who);
                if (!WaitFor([&] { return window.Loaded(); }))
                    return false;
                orders->Open(who.boarderId, who.periodId, who.periodDate);
                finance->SetBoarder(who.boarderId, who.periodDate);
                finance->RefreshFinance();
                return WaitFor([&] { return finance->Idle(); });
            }));
    }

    // Saving one order at the desk: a second lunch typed on a day of the month and saved, his
    // month split with it; then taken back, so every round starts from the same orders.
    if (Wanted(u"save"_s)) {
        TObjednavky desk(mainSet);
        int round = 0;
        add(u"saving an order"_s, false, Best(6, [&] {
                if (!desk.Load(boarder, 1, month, false))
                    return false;
                int column = -1;
                for (int i = 0; i < desk.Columns().size(); ++i)
                    if (desk.Columns().at(i).courseId == 2)
                        column = i;
                if (column < 0)
                    return false;
                TObjednavkyList typed;
                typed.Resize(int(desk.Columns().size()));
                // The third Wednesday: always a working day of the month.
                QDate day = month.addDays(14);
                while (day.dayOfWeek() != 3)
                    day = day.addDays(1);
                if (!typed.Record(column, day.day(), round++ % 2 ? u"0"_s : u"1"_s))
                    return false;
                return desk.Save(typed, TObjednavky::Ordered, nullptr) == 0;
            }));
    }

    // The price split of the month for everybody, from unsplit orders.
    if (Wanted(u"split"_s)) {
        TDotCeny split(mainSet);
        add(u"price split of a month"_s, true, Best(2, [&] {
                if (ExecSQLFmt(u"UPDATE tobjednavky SET KusuC1 = 0, KusuC2 = 0 "
                               "WHERE Datum BETWEEN '%0:s' AND '%1:s'"_s,
                               {month, last})
                    < 0)
                    return false;
                return split.Prepare(0, month, last);
            }));
    }

    // The terminals' records of two weeks.
    if (Wanted(u"terminal"_s)) {
        QTemporaryDir routerDir;
        TTerminalKD driver(180, 15, routerDir.path(), 4);
        driver.SetMainSetFile(mainSet);
        QDate monday = month.addDays(7);
        while (monday.dayOfWeek() != 1)
            monday = monday.addDays(1);
        add(u"terminal export, two weeks"_s, true,
            Best(2, [&] { return !driver.Records(monday, monday.addDays(7), 0).isEmpty(); }));
    }

    // The closure of the month to PDF.
    if (Wanted(u"closure"_s)) {
        TReportBuilder builder({mainSet, {}, nullptr});
        QTemporaryDir dir;
        TReportTexts texts;
        texts.dateFrom = month.toString(u"d.M.yyyy"_s);
        texts.dateTo = last.toString(u"d.M.yyyy"_s);
        texts.printed = QDateTime::currentDateTime();
        add(u"closure of a month to PDF"_s, true, Best(2, [&] {
                const std::optional<TBuiltReport> built
                    = BuildClosure(builder, month, last, QString(), false, texts);
                return built
                       && TPagePainter::WritePdf(*built, dir.filePath(u"u.pdf"_s)).isEmpty();
            }));
    }

    // The payment journal on its default range.
    if (Wanted(u"journal"_s)) {
        TFormPlatebniDenik journal(TPaymentContext{}, [](int) { return true; });
        add(u"payment journal"_s, true, Best(3, [&] {
                QEventLoop loop;
                QObject::connect(&journal, &TFormPlatebniDenik::Loaded, &loop, &QEventLoop::quit);
                QTimer::singleShot(300000, &loop, &QEventLoop::quit);
                journal.Load();
                loop.exec();
                return journal.RowCount() > 0;
            }));
    }

    // A bank statement of one item per ten boarders, imported and paired.
    if (Wanted(u"bank"_s)) {
        const QDate statementDay = month.addMonths(1).addDays(1);
        TStatementWriter writer(2);
        writer.AddStatement(statementDay);
        for (int i = 0; i < boarders / 10; ++i) {
            auto item = writer.Credit(500 + i % 700, i % 100);
            item.symbol = QString::number(900000 + 1 + (i * 10 + 3) % boarders);
            item.text = u"Platba %1"_s.arg(i);
            writer.AddItem(item);
        }
        QTemporaryDir dir;
        const QString file = dir.filePath(u"vypis.gpc"_s);
        const auto read = writer.Save(file) ? TImportPlatby::ReadStatement(file, statementDay)
                                            : decltype(TImportPlatby::ReadStatement(file, statementDay)){};
        qint64 importMs = std::numeric_limits<qint64>::max();
        qint64 pairMs = importMs;
        for (int round = 0; round < 2; ++round) {
            if (!read.ok
                || ExecMulti(QStringList{u"DELETE FROM tplatby WHERE ImportPlatby_Id IN (SELECT ImportPlatby_Id FROM timportplatby)"_s,
                                         u"DELETE FROM timportplatby"_s})
                       < 0)
                return paths;
            TImportPlatby banking(mainSet);
            QElapsedTimer timer;
            timer.start();
            const auto imported = banking.ImportParsed(read.statement);
            importMs = std::min(importMs, timer.restart());
            const auto paired = banking.PairStatement(statementDay, false, 1, 0);
            pairMs = std::min(pairMs, timer.elapsed());
            if (!imported.ok || !paired.ok || paired.count <= 0)
                importMs = pairMs = -1;
        }
        add(u"bank statement imported"_s, true, importMs);
        add(u"bank statement paired"_s, true, pairMs);
    }
    return paths;
}

// The peak resident memory of a child process doing one thing on the kept database.
qint64 ChildPeakMB(const QString &dataSource, int boarders, const QString &what)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"VELIMO_BENCH_REUSE"_s, u"1"_s);
    environment.insert(u"VELIMO_BENCH_KEEP"_s, u"1"_s);
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(),
                {dataSource, u"--peak"_s, what, QString::number(boarders)});
    if (!child.waitForFinished(600000) || child.exitCode() != 0)
        return -1;
    bool ok = false;
    const qint64 kb = QString::fromLatin1(child.readAllStandardOutput()).trimmed().toLongLong(&ok);
    return ok ? kb / 1024 : -1;
}

int PeakChild(const QString &dataSource, const QString &what, int boarders)
{
    QTextStream out(stdout);
    QString said;
    QTextStream quiet(&said);
    TBenchDatabase database(DatabaseName(boarders));
    if (!database.Open(dataSource, quiet))
        return 1;
    TProgram::SetFolder(QFileInfo(database.MainSetFile()).absolutePath() + u'/');
    const QDate month = FirstMonth();
    if (what == u"list"_s) {
        // The main window's list of the month: its rows as the window's model holds them.
        TADOQueryX list;
        if (!list.OpenText(TBoarderList::Statement(month, 0, QString())))
            return 1;
        list.Sort(u"StravnikPrijmeni"_s);
    } else {
        TReportBuilder builder({database.MainSetFile(), {}, nullptr});
        QTemporaryDir dir;
        TReportTexts texts;
        texts.printed = QDateTime::currentDateTime();
        const std::optional<TBuiltReport> built = BuildClosure(
            builder, month, month.addMonths(1).addDays(-1), QString(), false, texts);
        if (!built || !TPagePainter::WritePdf(*built, dir.filePath(u"u.pdf"_s)).isEmpty())
            return 1;
    }
    // The high-water mark of this process's own memory: getrusage's would start from the
    // parent's, whose pages the child inherited before it ran this program.
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return 1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            out << line.mid(6).trimmed().split(' ').value(0) << '\n';
    return 0;
}

void PrintServer(QTextStream &out)
{
    TADOQueryX query;
    if (!query.OpenText(
            u"SHOW GLOBAL VARIABLES WHERE Variable_name IN ('version', "
            "'innodb_buffer_pool_size', 'innodb_log_file_size', 'innodb_flush_log_at_trx_commit', "
            "'auto_increment_increment', 'max_connections', 'tmp_table_size')"_s))
        return;
    out << "server:";
    for (query.First(); !query.Eof(); query.Next())
        out << ' ' << query.AsString(u"Variable_name"_s) << '=' << query.AsString(u"Value"_s);
    out << '\n';
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);
    QStringList args = QCoreApplication::arguments();
    if (args.size() >= 5 && args.at(2) == u"--peak"_s)
        return PeakChild(args.at(1), args.at(3), args.at(4).toInt());
    if (args.size() < 2) {
        out << "usage: bench_scale DSN [SMALL [LARGE]]\n";
        return 2;
    }
    const int small = args.size() > 2 ? args.at(2).toInt() : 3000;
    const int large = args.size() > 3 ? args.at(3).toInt() : 30000;
    TReportFonts::Register();

    QHash<int, QList<TPath>> figures;
    for (const int boarders : {small, large}) {
        out << boarders << " boarders:\n";
        out.flush();
        TBenchDatabase database(DatabaseName(boarders));
        if (!database.Open(args.at(1), out))
            return 1;
        // The windows read their statements from the seat's settings file: this copy.
        TProgram::SetFolder(QFileInfo(database.MainSetFile()).absolutePath() + u'/');
        if (boarders == small)
            PrintServer(out);
        if (!database.Reused() && !Generate(boarders, database.MainSetFile(), out)) {
            out << "the canteen could not be generated\n";
            return 1;
        }
        figures.insert(boarders, Measure(boarders, database.MainSetFile(), out));
        if (boarders == large && Wanted(u"peak"_s)) {
            out << "  peak memory, month list:    " << ChildPeakMB(args.at(1), large, u"list"_s)
                << " MB (target below 400 MB)\n";
            out << "  peak memory, closure PDF:   " << ChildPeakMB(args.at(1), large, u"closure"_s)
                << " MB (target below 500 MB)\n";
        }
    }

    // Bulk paths against ten times the small canteen's time, one-boarder paths against it.
    const double scale = double(large) / double(small);
    const QList<TPath> &a = figures.value(small);
    const QList<TPath> &b = figures.value(large);
    for (qsizetype i = 0; i < a.size() && i < b.size(); ++i) {
        const double bound = double(std::max<qint64>(1, a.at(i).ms)) * (a.at(i).bulk ? scale : 1.0);
        out << "ratio " << a.at(i).name.leftJustified(28) << QString::number(double(b.at(i).ms) / bound, 'f', 2)
            << " (" << b.at(i).ms << " ms at " << large << ", " << a.at(i).ms << " ms at " << small
            << "; target at most " << (a.at(i).bulk ? "1.2" : "1.5") << ")\n";
    }
    return 0;
}
