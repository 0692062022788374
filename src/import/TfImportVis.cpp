/*
 * The page imports from another canteen system's database. Each time the page is shown, it fills
 * the data-source list if that list is empty and reloads the kind-to-course links. Choosing a
 * source reads that source's template kinds on a worker and lists them beside our courses. The
 * links are a list indexed by kind row that holds a course id as text, and it is saved on every
 * change. m_filling mutes the list signal handlers while code repopulates or reselects the lists.
 * Run checks the source and the join fields, asks, then backs up and imports on a worker with the
 * buttons off, and finally reports a warning, an error or the summary.
 */
#include "TfImportVis.h"

#include "base/TCanteenClock.h"
#include "base/TDialogs.h"
#include "base/TGlobalStatus.h"
#include "controls/DateField.h"
#include "data/TBackgroundWork.h"
#include "schema/TDatabaseBackup.h"
#include "data/TFormat.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The role that holds each course item's id beside its displayed name. Links are compared with it
// as text.
constexpr int kSourceIdRole = Qt::UserRole + 1;

} // namespace

TfImportVis::TfImportVis(TImportContext context, QWidget *parent)
    : QWidget(parent)
    , m_context(std::move(context))
{
    auto *box = new QGroupBox(u" Import šablon "_s, this);
    m_joins = new QListWidget(box);
    // There is one checkable item per join field, and the row equals the join index; Settings
    // reads them in the same order.
    for (int join = 0; join < TVisImport::kJoinCount; ++join) {
        auto *item = new QListWidgetItem(TVisImport::JoinName(join), m_joins);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    // The list height fits about three rows, plus 8 pixels for the frame.
    m_joins->setMaximumHeight(m_joins->sizeHintForRow(0) * 3 + 8);
    m_source = new QComboBox(box);
    m_source->setPlaceholderText(u"Vyberte připojení..."_s);
    // activated fires only on the user's choice, so the setCurrentIndex calls in FillDataSources
    // and Connect do not start a new connection.
    connect(m_source, &QComboBox::activated, this,
            [this](int index) { Connect(m_source->itemText(index)); });
    m_courses = new QListWidget(box);
    m_kinds = new QListWidget(box);
    connect(m_kinds, &QListWidget::currentRowChanged, this, &TfImportVis::ShowKindLink);
    connect(m_courses, &QListWidget::itemClicked, this, &TfImportVis::LinkSelectedKind);
    connect(m_courses, &QListWidget::itemDoubleClicked, this, &TfImportVis::UnlinkSelectedKind);
    const QDate today = TCanteenClock::Today();
    m_from = NewDateField(today, box);
    m_to = NewDateField(today, box);

    auto button = [this, box](const QString &text, void (TfImportVis::*slot)()) {
        auto *b = new QPushButton(text, box);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        // Only these buttons go into m_commands, which Run disables. The source list and the other
        // lists stay enabled during an import.
        m_commands.append(b);
        return b;
    };
    auto *templates = button(u"Import šablon"_s, &TfImportVis::ImportTemplates);
    auto *orders = button(u"Import objednávek"_s, &TfImportVis::ImportOrders);
    auto *menu = button(u"Import jídelníčku"_s, &TfImportVis::ImportMenu);
    auto *unlink = button(u"Zrušit všechna spojení"_s, &TfImportVis::RemoveAllLinks);

    auto *left = new QFormLayout;
    left->addRow(u"Připojení :"_s, m_source);
    left->addRow(u"Spojovací pole :"_s, m_joins);
    left->addRow(u"Od :"_s, m_from);
    left->addRow(u"Do :"_s, m_to);
    auto *commands = new QVBoxLayout;
    for (QPushButton *b : {templates, orders, menu, unlink})
        commands->addWidget(b);
    commands->addStretch();
    left->addRow(commands);
    auto *lists = new QGridLayout;
    lists->addWidget(new QLabel(u"Šablony :"_s, box), 0, 0);
    lists->addWidget(new QLabel(u"Chody :"_s, box), 0, 1);
    lists->addWidget(m_kinds, 1, 0);
    lists->addWidget(m_courses, 1, 1);
    auto *inner = new QHBoxLayout(box);
    inner->addLayout(left);
    inner->addLayout(lists, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(box);
}

void TfImportVis::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The source list is filled only while it is empty, so a chosen source survives the page being
    // hidden and shown again. The links, by contrast, are re-read at every show.
    if (m_source->count() == 0)
        FillDataSources();
    m_links = TVisImport::LoadLinks();
    ShowKindLink();
}

void TfImportVis::FillDataSources()
{
    const QString current = m_source->currentText();
    m_source->clear();
    m_source->addItems(TVisImport::DataSources());
    // The previous choice is restored by its text. If that source is no longer listed, findText
    // gives -1, and the combo shows no selection, only its placeholder.
    m_source->setCurrentIndex(m_source->findText(current));
}

void TfImportVis::Connect(const QString &dataSource)
{
    if (m_running || dataSource.isEmpty())
        return;
    QStringList kinds;
    QString error;
    bool read = false;
    // The whole page is disabled while the kinds are read on the worker.
    setEnabled(false);
    TBackgroundWork::Run([&] { read = TVisImport::ReadKinds(dataSource, kinds, error); });
    setEnabled(true);
    // Clearing the lists emits currentRowChanged. m_filling keeps ShowKindLink from running
    // against half-cleared lists.
    m_filling = true;
    m_kinds->clear();
    m_courses->clear();
    m_filling = false;
    if (!read) {
        // After a failed read m_connected is empty, so a later Run warns to choose a connection.
        m_connected.clear();
        ShowError(error);
        return;
    }
    m_connected = dataSource;
    m_source->setCurrentIndex(m_source->findText(dataSource));
    m_filling = true;
    m_kinds->addItems(kinds);
    for (const auto &[id, name] : TVisImport::Courses()) {
        auto *item = new QListWidgetItem(name, m_courses);
        item->setData(kSourceIdRole, id);
    }
    m_filling = false;
    m_links = TVisImport::LoadLinks();
    // Selecting the first kind after m_filling is cleared lets currentRowChanged call ShowKindLink
    // and mark that kind's course.
    if (m_kinds->count() > 0)
        m_kinds->setCurrentRow(0);
}

void TfImportVis::ShowKindLink()
{
    if (m_filling)
        return;
    // value() gives an empty string for row -1 or for a row beyond the list, which means no link.
    // For example, with links "12", "" and "7", kind row 2 selects the course whose id is "7", and
    // row 1 selects nothing.
    const QString link = m_links.value(m_kinds->currentRow());
    m_filling = true;
    m_courses->clearSelection();
    m_courses->setCurrentRow(-1);
    for (int row = 0; row < m_courses->count(); ++row) {
        if (!link.isEmpty() && m_courses->item(row)->data(kSourceIdRole).toString() == link)
            m_courses->setCurrentRow(row);
    }
    m_filling = false;
}

void TfImportVis::LinkSelectedKind()
{
    const int kind = m_kinds->currentRow();
    // The handler ignores clicks while the lists are being filled, when no kind is current, and
    // when no course is current.
    if (m_filling || kind < 0 || !m_courses->currentItem())
        return;
    // The list is padded with empty links up to the kind's index. For example, with one entry and
    // kind 3, three empty strings are appended, and then index 3 is set.
    while (m_links.size() <= kind)
        m_links.append(QString());
    m_links[kind] = m_courses->currentItem()->data(kSourceIdRole).toString();
    SaveLinks();
}

void TfImportVis::UnlinkSelectedKind()
{
    const int kind = m_kinds->currentRow();
    // A kind beyond the list has no link already, so there is nothing to clear or save.
    if (kind < 0 || kind >= m_links.size())
        return;
    m_links[kind].clear();
    SaveLinks();
    ShowKindLink();
}

void TfImportVis::RemoveAllLinks()
{
    m_links.clear();
    SaveLinks();
    ShowKindLink();
}

void TfImportVis::SaveLinks()
{
    // Trailing empty links are trimmed, so the saved list ends at the last linked kind. For
    // example, "5", "", "" is saved as "5". m_links itself keeps the trimmed form.
    while (!m_links.isEmpty() && m_links.last().isEmpty())
        m_links.removeLast();
    if (!TVisImport::SaveLinks(m_links))
        ShowError(u"Spojení šablon s chody nelze uložit do souboru Set.ini."_s);
}

TVisImport::TSettings TfImportVis::Settings() const
{
    TVisImport::TSettings settings;
    // The source comes from the last successful Connect, not from the combo's current text.
    settings.dataSource = m_connected;
    for (int join = 0; join < TVisImport::kJoinCount; ++join)
        settings.join[join] = m_joins->item(join)->checkState() == Qt::Checked;
    settings.links = m_links;
    settings.from = m_from->date();
    settings.to = m_to->date();
    settings.mainSetFile = m_context.mainSetFile;
    return settings;
}

void TfImportVis::Run(const QString &title, const QString &question,
                      TVisImport::TResult (*import)(const TVisImport::TSettings &,
                                                    const TVisImport::TProgress &))
{
    if (m_running)
        return;
    const TVisImport::TSettings settings = Settings();
    // The checks run in order: a connected source, at least one ticked join field, then the
    // question. An empty question skips the confirmation, as ImportMenu relies on.
    if (settings.dataSource.isEmpty()) {
        ShowWarning(u"Vyberte připojení..."_s);
        return;
    }
    if (std::none_of(settings.join.begin(), settings.join.end(), [](bool on) { return on; })) {
        ShowWarning(u"Vyberte spojovací pole..."_s);
        return;
    }
    if (!question.isEmpty() && !ConfirmYesNo(question))
        return;
    m_running = true;
    for (QPushButton *command : std::as_const(m_commands))
        command->setEnabled(false);
    TGlobalStatus *status = m_context.status;
    TVisImport::TResult result;
    // The backup settings are read here, on the user-interface thread. Only
    // TDatabaseBackup::Before runs on the worker, under a step name built from the lowercased
    // title.
    const TDatabaseBackup::TSettings backup = TDatabaseBackup::SeatSettings(m_context.log);
    TBackgroundWork::Run([&] {
        // The import replaces what it brings: the database is backed up first, on the worker.
        result.message = TDatabaseBackup::Before(title.toLower() + u" z VIS"_s, backup, status);
        // A refused backup leaves its message in result and skips the import. The branches after
        // the worker then decide how it is shown.
        if (!result.message.isEmpty())
            return;
        result = import(settings, [status, title](int done, int total) {
            TBackgroundWork::OnUserInterfaceThread([status, title, done, total] {
                if (!status)
                    return;
                // The status shows the total minus one, clamped at 0. For example, a total of 10
                // shows "3 / 9", and a total of 0 shows "0".
                status->SetStatus(FormatText(title + u" %0:d / %1:d"_s, {done, std::max(total - 1, 0)}));
                status->SetProgressOf(done, total);
            });
        });
    });
    // The buttons and the status are restored whatever the outcome, before any message box opens.
    for (QPushButton *command : std::as_const(m_commands))
        command->setEnabled(true);
    m_running = false;
    if (status) {
        status->SetProgress(-1);
        status->ClearStatus();
    }
    // A warning is checked before done, so a result carrying both is shown only as a warning.
    if (result.warning) {
        ShowWarning(result.message);
        return;
    }
    if (!result.done) {
        ShowError(result.message);
        return;
    }
    ShowInfo(u"Konec\n\n"_s + result.Summary().join(u'\n'));
}

void TfImportVis::ImportTemplates()
{
    Run(u"Import šablon"_s,
        u"Import šablon nahradí všechny šablony strávníků. Pokračovat ?"_s,
        &TVisImport::ImportTemplates);
}

void TfImportVis::ImportOrders()
{
    Run(u"Import objednávek"_s,
        FormatText(u"Import objednávek nahradí objednávky od %0:s do %1:s. Pokračovat ?"_s,
                   {m_from->date().toString(u"d.M.yyyy"_s), m_to->date().toString(u"d.M.yyyy"_s)}),
        &TVisImport::ImportOrders);
}

void TfImportVis::ImportMenu()
{
    // The menu's status keeps the orders' text, as the operators know it.
    Run(u"Import objednávek"_s, {}, &TVisImport::ImportMenu);
}

#include "moc_TfImportVis.cpp"
