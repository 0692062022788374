#include "reports/TReportBuilder.h"

#include "base/TCanteenClock.h"
#include "base/TGlobalStatus.h"
#include "base/TProgram.h"
#include "data/TADOQueryTorvik.h"
#include "data/TADOQueryX.h"
#include "data/TBackgroundWork.h"
#include "data/TDbConnection.h"
#include "data/TTransaction.h"
#include "reports/TReportEngine.h"

#include <QCoreApplication>
#include <QScopeGuard>

#include <memory>

using namespace Qt::StringLiterals;

TReportBuilder::TReportBuilder(TContext context) : m_context(std::move(context)) {}

std::optional<TReportDataSet> TReportBuilder::Open(const TStatement &statement) const
{
    const bool c1 = statement.priced && m_context.bezDotace && m_context.bezDotace();
    TADOQueryTorvik query(nullptr, statement.key);
    if (!query.DataSQLOpen(m_context.mainSetFile, u"SQLPrint"_s, int(statement.args.size()),
                           statement.args, statement.key + (c1 ? u"_C1"_s : QString())))
        return std::nullopt;
    TReportDataSet set;
    for (const TQueryField &field : query.Fields())
        set.fields << field.name;
    set.rows.reserve(query.Rows().size());
    for (const QVariantList &row : query.Rows())
        set.rows << QVector<QVariant>(row.begin(), row.end());
    return set;
}

QString TReportBuilder::PrintAddress()
{
    TADOQueryTorvik query(nullptr, u"GetPrintAddr"_s);
    if (!query.OpenText(u"SELECT * FROM dodavatel WHERE provozovna = 1 LIMIT 1"_s)
        || !query.HasRecords())
        return u"\n\n"_s;
    return query.Value(u"nazev"_s).toString() + u'\n' + query.Value(u"ulice"_s).toString() + u'\n'
           + query.Value(u"obec"_s).toString() + u' ' + query.Value(u"psc"_s).toString();
}

std::optional<TBuiltReport> TReportBuilder::Build(const TReportDefinition &definition,
                                                  const QList<TStatement> &statements,
                                                  const TReportTexts &texts,
                                                  const TPrepare &prepare)
{
    TGlobalStatus *status = m_context.status;
    if (status)
        status->SetStatus(u"Probíhá příprava sestavy"_s);
    // The status display belongs to the user-interface thread: the worker hands it the
    // progress through queued calls.
    auto progress = [status](int percent) {
        if (!status)
            return;
        TBackgroundWork::OnUserInterfaceThread([status, percent] {
            status->SetStatus(u"Generování náhledu %1%"_s.arg(percent));
            status->SetProgress(percent);
        });
    };

    std::optional<TBuiltReport> built;
    TBackgroundWork::Run([&] {
        // A report may read from another node of a cluster, so that the writer is spared its
        // long reads: a connection of this thread to that source answers every query here.
        std::unique_ptr<TDbConnection> reader;
        if (!m_readSource.isEmpty()) {
            reader = std::make_unique<TDbConnection>();
            if (TDbConnection *program = TDbConnection::Program())
                reader->SetTextEncoding(program->TextEncoding());
            if (!reader->Open(m_readSource)) {
                ShowErrorFromAnyThread(u"Připojení ke zdroji dat pro čtení sestavy %1 se "
                                       "nezdařilo: %2"_s.arg(m_readSource,
                                                             reader->LastError()));
                return;
            }
            TDbConnection::UseOnThisThread(reader.get());
        }
        const auto released = qScopeGuard([&reader] {
            if (reader)
                TDbConnection::UseOnThisThread(nullptr);
        });
        // Every statement of the report reads one snapshot, so its totals agree with its
        // details while other seats write. A transaction the thread's connection has open
        // already (a caller's, when the work runs in place) cannot take a snapshot of its own
        // without committing the caller's work: the report then reads inside it.
        TDbConnection *connection = TDbConnection::ForCurrentThread();
        std::optional<TTransaction> snapshot;
        if (connection && connection->IsOpen() && connection->TransactionDepth() == 0) {
            snapshot.emplace(connection);
            TADOQueryTorvik start(nullptr, u"ReportSnapshot"_s);
            start.SetConnection(connection);
            if (!snapshot->Active()
                || start.ExecText(u"START TRANSACTION WITH CONSISTENT SNAPSHOT, READ ONLY"_s) < 0)
                return;
        }
        QHash<QString, TReportDataSet> dataSets;
        TReportTexts filled = texts;
        // The footer's printing time and program title, unless the caller fixed them.
        if (!filled.printed.isValid())
            filled.printed = TCanteenClock::Now();
        if (filled.version.isEmpty())
            filled.version = TProgram::PrintedTitle();
        if (definition.header == THeaderKind::Standard && definition.showAddress)
            filled.address = PrintAddress();
        for (const TStatement &statement : statements) {
            std::optional<TReportDataSet> set = Open(statement);
            if (!set)
                return;
            dataSets.insert(statement.dataSet, std::move(*set));
        }
        if (prepare && !prepare(dataSets))
            return;
        // Nothing was written: the snapshot ends before the layout, which reads nothing.
        snapshot.reset();
        progress(0);
        built = TReportEngine::Build(definition, dataSets, filled, progress);
    });
    // The last progress calls are still queued: they go first, so the status stays clear.
    if (QCoreApplication *app = QCoreApplication::instance())
        QCoreApplication::sendPostedEvents(app, QEvent::MetaCall);
    if (status)
        status->ClearStatus();
    return built;
}
