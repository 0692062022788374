/*
 * The page runs the migration steps from the predecessor program's folder. The constructor builds
 * date fields defaulting to the current month, the read-only grid and the command buttons. Each
 * step reads the controls once through Settings, runs on a worker through RunStep and reports
 * through Finish. While a step runs, m_running and SetBusy disable every command button and enable
 * only Storno, which merely sets the atomic m_cancelled that RunStep hands to the step as its
 * cancel check. ReadSoc fills the grid, and only a non-empty grid enables "Import S, O, C". Each
 * writing step calls Refused first, on the worker, so the backup comes before any write.
 */
#include "TfImportTvk.h"

#include "base/TCanteenClock.h"
#include "base/TDialogs.h"
#include "base/TGlobalStatus.h"
#include "base/TextRoutines.h"
#include "controls/DateField.h"
#include "data/TBackgroundWork.h"
#include "schema/TDatabaseBackup.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Shown beside the date fields in a word-wrapped label, so the line breaks here separate the
// numbered steps.
const QString kInstructions =
    u"Postup převodu z programu TVK:\n"
    "1. Každý krok databázi nejprve zazálohuje (složka Zalohy místa).\n"
    "2. Vyplňte číselník chodů: název, symbol terminálu, číslo chodu, vybraný symbol, pořadí; "
    "pro hromadné strávníky zkratky chodů S, O1, O2, V.\n"
    "3. Vyprázdněte způsoby a druhy plateb a čipy (tlačítko Pripravit).\n"
    "4. Zvolte adresář TVK, měsíce importu a začátek platnosti, načtěte data (ReadSOC) a spusťte "
    "importy.\n"
    "5. Potom zkontrolujte číselníky, ceník, duplicity, objednávky a součty."_s;

// Dates are shown as d.M.yyyy, with no leading zeros on the day or month. Every other value uses
// QVariant's own text conversion, so a null value shows as an empty cell.
QString CellText(const QVariant &value)
{
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().toString(u"d.M.yyyy"_s);
    return value.toString();
}

} // namespace

TfImportTvk::TfImportTvk(TImportContext context, QWidget *parent)
    : QWidget(parent)
    , m_context(std::move(context))
{
    // The validity start and the import start default to the first day of the current month.
    const QDate today = TCanteenClock::Today();
    const QDate month(today.year(), today.month(), 1);
    m_validFrom = NewDateField(month, this);
    m_importFrom = NewDateField(month, this);
    // The first day of the month plus one month, minus one day, is that month's last day: the
    // 28th, 29th, 30th or 31st as the month needs.
    m_importTo = NewDateField(month.addMonths(1).addDays(-1), this);
    m_folderLabel = new QLabel(u"Adresář TVK není zvolen."_s, this);
    m_folderLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *dates = new QFormLayout;
    dates->addRow(u"Platnost od :"_s, m_validFrom);
    dates->addRow(u"Import od :"_s, m_importFrom);
    dates->addRow(u"Import do :"_s, m_importTo);
    m_skipBadKeys = new QCheckBox(u"Vynechat strávníky s chybným osobním číslem"_s, this);
    dates->addRow(QString(), m_skipBadKeys);
    auto *instructions = new QLabel(kInstructions, this);
    instructions->setWordWrap(true);
    auto *top = new QHBoxLayout;
    top->addLayout(dates);
    top->addWidget(instructions, 1);

    m_progress = new QProgressBar(this);
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_model = new QStandardItemModel(this);
    m_grid = new QTableView(this);
    m_grid->setModel(m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Rows are sized to the font's line height plus 6 pixels instead of the style's default row
    // height.
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 6);

    // Every button is built the same way. With autoDefault off, a focused button inside the
    // enclosing dialog does not become the default button that Enter presses.
    auto button = [this](const QString &text, void (TfImportTvk::*slot)()) {
        auto *b = new QPushButton(text, this);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    auto *folder = button(u"Adresář TVK"_s, &TfImportTvk::ChooseFolder);
    auto *read = button(u"ReadSOC"_s, &TfImportTvk::ReadSoc);
    m_boarders = button(u"Import S, O, C"_s, &TfImportTvk::ImportBoarders);
    auto *payments = button(u"Import plateb"_s, &TfImportTvk::ImportPayments);
    auto *prepare = button(u"Pripravit"_s, &TfImportTvk::Prepare);
    auto *chips = button(u"Volne cipy"_s, &TfImportTvk::ImportFreeChips);
    m_cancel = button(u"Storno"_s, &TfImportTvk::Cancel);
    // m_commands holds the six commands that SetBusy toggles together. Storno is left out.
    // m_boarders is included, but SetBusy then sets it again from m_haveRows.
    m_commands = {folder, read, m_boarders, payments, prepare, chips};
    // The boarders import stays off until ReadSoc has produced rows. Storno is usable only while a
    // step runs.
    m_boarders->setEnabled(false);
    m_cancel->setEnabled(false);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {folder, read, m_boarders, payments, prepare, chips})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(m_cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_folderLabel);
    layout->addLayout(buttons);
    layout->addWidget(m_progress);
    layout->addWidget(m_grid, 1);
}

TTvkImport::TSettings TfImportTvk::Settings() const
{
    TTvkImport::TSettings settings;
    settings.folder = m_folder;
    settings.validFrom = m_validFrom->date();
    settings.importFrom = m_importFrom->date();
    settings.importTo = m_importTo->date();
    settings.skipBadKeys = m_skipBadKeys->isChecked();
    // Both context callbacks are optional, and a missing one gives 0.
    settings.operatorId = m_context.userId ? m_context.userId() : 0;
    settings.deskId = m_context.deskId ? m_context.deskId() : 0;
    return settings;
}

void TfImportTvk::ChooseFolder()
{
    // The import range is snapped to whole months before the folder is browsed, even when the
    // browse is then cancelled. For example, a start on the 17th becomes the 1st, and the end
    // becomes the last day of its own month.
    const QDate from = m_importFrom->date();
    m_importFrom->setDate(QDate(from.year(), from.month(), 1));
    const QDate to = m_importTo->date();
    m_importTo->setDate(QDate(to.year(), to.month(), to.daysInMonth()));
    const QString folder = BrowseFolder(u"Adresář programu TVK"_s, {}, m_folder);
    // A cancelled browse returns an empty string and keeps the previous folder and label.
    if (folder.isEmpty())
        return;
    m_folder = WithBackslash(folder);
    m_folderLabel->setText(u"Adresář TVK: "_s + QDir::toNativeSeparators(m_folder));
}

void TfImportTvk::SetBusy(bool busy)
{
    m_running = busy;
    for (QPushButton *command : std::as_const(m_commands))
        command->setEnabled(!busy);
    // The boarders import needs both an idle page and rows from the last ReadSoc.
    m_boarders->setEnabled(!busy && m_haveRows);
    m_grid->setEnabled(!busy);
    m_cancel->setEnabled(busy);
    // Only at the end of the work is the shared status reset: progress -1 and the text cleared.
    // The status pointer may be null.
    if (!busy && m_context.status) {
        m_context.status->SetProgress(-1);
        m_context.status->ClearStatus();
    }
}

TTvkImport::TResult TfImportTvk::RunStep(
    const QString &title,
    const std::function<TTvkImport::TResult(const TTvkImport::TProgress &,
                                            const TTvkImport::TCancelled &)> &step)
{
    TTvkImport::TResult result;
    // A second step while one runs is ignored and gets a default-constructed result.
    if (m_running)
        return result;
    m_cancelled = false;
    m_progress->setValue(0);
    SetBusy(true);
    TGlobalStatus *status = m_context.status;
    QProgressBar *bar = m_progress;
    std::atomic<bool> &cancelled = m_cancelled;
    // The worker lambda captures result, step and the locals by reference, and SetBusy(false)
    // follows at once. This code therefore relies on Run returning only after the step has ended.
    TBackgroundWork::Run([&] {
        result = step(
            [status, bar, title](int done, int total) {
                // The progress callback is called on the worker. It copies its values into a
                // closure that updates the bar and the status on the user-interface thread. For
                // example, 3 done of 12 gives 3 * 100 / 12 = 25 in integer arithmetic.
                TBackgroundWork::OnUserInterfaceThread([status, bar, title, done, total] {
                    // One row, or none, is the whole of the work: no division by zero.
                    bar->setValue(total > 0 ? done * 100 / total : 100);
                    if (status) {
                        status->SetStatus(u"%1 %2 / %3"_s.arg(title).arg(done).arg(total));
                        status->SetProgressOf(done, total);
                    }
                });
            },
            [&cancelled] { return cancelled.load(); });
    });
    SetBusy(false);
    return result;
}

void TfImportTvk::Finish(const TTvkImport::TResult &result, const QString &closing)
{
    // A cancelled step is reported as information rather than an error, and its log lines and the
    // list refresh are skipped.
    if (result.cancelled) {
        ShowInfo(result.message);
        return;
    }
    if (!result.done) {
        ShowError(result.message);
        return;
    }
    if (m_context.log) {
        for (const QString &line : result.logLines)
            m_context.log(line);
    }
    // Other windows are told to reload only when the step actually brought boarders or payments.
    if (m_context.listChanged && (result.boarders > 0 || result.payments > 0))
        m_context.listChanged();
    // The closing text, a blank line, and then one summary item per line.
    ShowInfo(closing + u"\n\n"_s + result.Summary().join(u'\n'));
}

void TfImportTvk::ReadSoc()
{
    // Without a chosen folder that holds the boarder tables, the read silently does nothing.
    if (m_running || !TTvkImport::HasBoarderTables(m_folder))
        return;
    const TTvkImport::TSettings settings = Settings();
    const TTvkImport import(m_context.mainSetFile);
    TTvkImport::TJoined joined;
    SetBusy(true);
    TBackgroundWork::Run([&] { joined = import.ReadJoined(settings); });
    // The grid is emptied after the read whatever its outcome, so a failed read leaves no stale
    // rows behind.
    m_model->clear();
    if (!joined.error.isEmpty()) {
        m_haveRows = false;
        SetBusy(false);
        ShowError(joined.error);
        return;
    }
    m_model->setHorizontalHeaderLabels(joined.columns);
    for (const QVariantList &row : std::as_const(joined.rows)) {
        QList<QStandardItem *> items;
        for (const QVariant &value : row)
            items.append(new QStandardItem(CellText(value)));
        m_model->appendRow(items);
    }
    // m_haveRows is set before SetBusy(false), so the re-enabled boarders button reflects this
    // read.
    m_haveRows = !joined.rows.isEmpty();
    SetBusy(false);
}

TTvkImport::TResult TfImportTvk::Refused(const QString &step) const
{
    // On the step's worker, before it writes anything.
    TTvkImport::TResult refused;
    // Any non-empty text from TDatabaseBackup::Before becomes the refusal. Each caller returns
    // this result unchanged, so the step's own write never starts.
    refused.message = TDatabaseBackup::Before(step, TDatabaseBackup::SeatSettings(m_context.log),
                                              m_context.status);
    return refused;
}

void TfImportTvk::ImportBoarders()
{
    // The settings are taken on the user-interface thread before the worker starts, so the worker
    // reads no widgets. Unlike the other writing steps, this one asks no question first.
    const TTvkImport::TSettings settings = Settings();
    const TTvkImport import(m_context.mainSetFile);
    const TTvkImport::TResult result = RunStep(
        u"Import S, O, C"_s, [&](const TTvkImport::TProgress &progress,
                                 const TTvkImport::TCancelled &cancelled) {
            if (TTvkImport::TResult refused = Refused(u"import strávníků z TVK"_s);
                !refused.message.isEmpty())
                return refused;
            return import.ImportBoarders(settings, progress, cancelled);
        });
    Finish(result, u"Import strávníků dokončen..."_s);
}

void TfImportTvk::ImportPayments()
{
    // The question comes before RunStep, so declining it writes nothing and makes no backup.
    if (m_running
        || !ConfirmYesNo(u"Opravdu spustit import plateb ?\r\nNejdříve je nutné vyplnit číselníky "
                         "způsobů a druhu plateb... "_s))
        return;
    const TTvkImport::TSettings settings = Settings();
    const TTvkImport import(m_context.mainSetFile);
    const TTvkImport::TResult result = RunStep(
        u"Import plateb"_s, [&](const TTvkImport::TProgress &progress,
                                const TTvkImport::TCancelled &cancelled) {
            if (TTvkImport::TResult refused = Refused(u"import plateb z TVK"_s);
                !refused.message.isEmpty())
                return refused;
            return import.ImportPayments(settings, progress, cancelled);
        });
    Finish(result, u"Import dokončen..."_s);
}

void TfImportTvk::Prepare()
{
    if (m_running || !ConfirmYesNo(u"Spustit přípravu převodu z TVK ?"_s))
        return;
    const TTvkImport::TResult result = RunStep(
        u"Příprava"_s, [this](const TTvkImport::TProgress &, const TTvkImport::TCancelled &) {
            if (TTvkImport::TResult refused = Refused(u"příprava převodu z TVK"_s);
                !refused.message.isEmpty())
                return refused;
            return TTvkImport::Prepare();
        });
    // Unlike Finish, a success here always asks other windows to reload and shows no summary. A
    // cancelled result is not told apart from a failure.
    if (!result.done) {
        ShowError(result.message);
        return;
    }
    if (m_context.listChanged)
        m_context.listChanged();
    ShowInfo(u"ok"_s);
}

void TfImportTvk::ImportFreeChips()
{
    if (m_running || !ConfirmYesNo(u"Pokračovat s importem neobsazených čipů ?"_s))
        return;
    const TTvkImport::TSettings settings = Settings();
    const TTvkImport import(m_context.mainSetFile);
    const TTvkImport::TResult result = RunStep(
        u"Volne cipy"_s, [&](const TTvkImport::TProgress &progress,
                             const TTvkImport::TCancelled &cancelled) {
            if (TTvkImport::TResult refused = Refused(u"import volných čipů z TVK"_s);
                !refused.message.isEmpty())
                return refused;
            return import.ImportFreeChips(settings, progress, cancelled);
        });
    Finish(result, u"fin"_s);
}

void TfImportTvk::Cancel()
{
    // The default answer is No. Confirming only raises the flag: the running step stops when its
    // cancel check sees it, and Finish then reports the cancelled result.
    if (m_running && ConfirmYesNo(u"Skutečně ukončit import ?"_s, TDefaultAnswer::No))
        m_cancelled = true;
}

#include "moc_TfImportTvk.cpp"
