/*
 * Imports boarders from a delimited text file and also hosts a chip-file import and the TVK and
 * VIS import pages as tabs. On the format page the operator sets the file, separator, column
 * indices and chip options. Any change reruns RefreshPreview, which parses off the interface
 * thread and hands the result to ShowPreview. ShowPreview keeps it in m_parsed and feeds each code
 * list's file texts into m_map, which the mapping pages show and edit. StartImport plans with the
 * boarder page's settings, lets TfNahledImportu confirm or re-plan, then writes in the background.
 * Run must load the code lists before the dialog is shown, and m_filling mutes the widget handlers
 * while the code itself fills widgets.
 */
#include "TfImport.h"

#include "base/TCanteenClock.h"
#include "TfImportTvk.h"
#include "TfImportVis.h"
#include "TfNahledImportu.h"
#include "base/SetIni.h"
#include "base/TDialogs.h"
#include "base/TGlobalStatus.h"
#include "data/TBackgroundWork.h"
#include "data/TFormat.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Passed to ChooseOpenFile as alternating description and pattern, separated by bars.
const QString kFilter = u"Textový soubor (*.txt)|*.txt|Všechny soubory (*.*)|*.*"_s;
// Set.ini section that holds the saved column indices and every list's saved mapping.
const QString kAdmin = u"Admin"_s;
// Each code-list item keeps its id under this role; both row handlers and ShowMapping read or
// write it there.
constexpr int kIdRole = Qt::UserRole + 1;

// Indexed by the enum's integer value, so the titles must stay in the order Kategorie, Skupina,
// Trida, ZpusobPlatby, Vydejna.
QString BoxTitle(TCodeList list)
{
    // " Kategoie " as the operators have always read it.
    static const QStringList titles{u" Kategoie "_s, u" Skupina "_s, u" Třída "_s,
                                    u" Způsob platby "_s, u" Výdejna "_s};
    return titles.at(int(list));
}

// Starts from day 1 of the current month, so the result is always a first of month; in month 12
// addMonths rolls over to month 1 of the next year.
QDate FirstOfNextMonth()
{
    const QDate today = TCanteenClock::Today();
    return QDate(today.year(), today.month(), 1).addMonths(1);
}

// Auto-default is turned off so that Enter in a line edit or spin box does not press a button of
// the dialog, such as Close.
QPushButton *Button(const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setAutoDefault(false);
    return button;
}

} // namespace

// The tab order fixes the page layout; both mapping pages register their boxes in m_mapping. At
// the end every list gets empty file texts, so the mapping starts blank until a preview fills it.
TfImport::TfImport(TImportContext context, QWidget *parent)
    : QDialog(parent)
    , m_context(std::move(context))
{
    setWindowTitle(u"Importy"_s);
    setModal(true);
    m_pages = new QTabWidget(this);
    m_pages->addTab(FormatPage(), u" Formát "_s);
    m_pages->addTab(MappingPage({TCodeList::Kategorie, TCodeList::Skupina, TCodeList::Trida}),
                    u"Rozdělení"_s);
    m_pages->addTab(MappingPage({TCodeList::ZpusobPlatby, TCodeList::Vydejna}), u"Rozdělení 2"_s);
    m_pages->addTab(BoardersPage(), u"Strávníci"_s);
    m_pages->addTab(ImportPage(), u"Import"_s);
    m_pages->addTab(ChipFilePage(), u"Soubor TXT"_s);
    m_tvk = new TfImportTvk(m_context, this);
    m_pages->addTab(m_tvk, u"TVK"_s);
    m_vis = new TfImportVis(m_context, this);
    m_pages->addTab(m_vis, u"VIS"_s);
    auto *close = Button(u"Zavřít"_s, this);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);
    layout->addLayout(buttons);
    resize(980, 680);
    for (int list = 0; list < kCodeListCount; ++list)
        m_map.SetFileTexts(TCodeList(list), {}, false);
}

QWidget *TfImport::FormatPage()
{
    auto *page = new QWidget(this);
    m_file = new QLineEdit(page);
    auto *find = Button(u"Najít"_s, page);
    connect(find, &QPushButton::clicked, this, [this] {
        const QString name = ChooseOpenFile(u"Otevřít soubor importu"_s,
                                            QFileInfo(m_file->text()).absolutePath(), kFilter);
        if (!name.isEmpty())
            SetFile(name);
    });
    // A typed path is previewed once the edit is left or Enter is pressed, not on every keystroke.
    connect(m_file, &QLineEdit::editingFinished, this, &TfImport::RefreshPreview);
    auto *load = Button(u"Nahrát nastavení"_s, page);
    connect(load, &QPushButton::clicked, this, &TfImport::LoadSettings);
    m_separator = new QLineEdit(u";"_s, page);
    m_separator->setMaxLength(1);
    m_separator->setFixedWidth(40);
    connect(m_separator, &QLineEdit::textChanged, this, &TfImport::RefreshPreview);

    // One row per TImportField in enum order; column 1 holds the file column index as text, which
    // Options parses through TDelimitedImport::Columns.
    m_columns = new QTableWidget(kImportFieldCount, 2, page);
    m_columns->setHorizontalHeaderLabels({u"Pole"_s, u"Index"_s});
    m_columns->verticalHeader()->hide();
    m_columns->verticalHeader()->setDefaultSectionSize(m_columns->fontMetrics().height() + 6);
    for (int field = 0; field < kImportFieldCount; ++field) {
        auto *name = new QTableWidgetItem(TDelimitedImport::MapName(TImportField(field)));
        name->setFlags(Qt::ItemIsEnabled);
        m_columns->setItem(field, 0, name);
        m_columns->setItem(field, 1, new QTableWidgetItem(u"0"_s));
    }
    m_columns->setColumnWidth(0, 120);
    m_columns->setColumnWidth(1, 50);
    m_columns->setFixedWidth(200);
    // LoadSettings rewrites all the cells with m_filling set, so these per-cell signals are
    // ignored and the preview reruns only once afterwards.
    connect(m_columns, &QTableWidget::itemChanged, this, [this] {
        if (!m_filling)
            RefreshPreview();
    });
    auto *mapBox = new QGroupBox(u"Indexy importu"_s, page);
    (new QVBoxLayout(mapBox))->addWidget(m_columns);

    m_numberPosition = new QSpinBox(page);
    m_numberPosition->setRange(-99, 99);
    m_numberPosition->setValue(1);
    m_ignoreCharacters = new QCheckBox(u"Ignorovat znaky"_s, page);
    m_ignoreCharacters->setChecked(true);
    m_codePosition = new QSpinBox(page);
    m_codePosition->setRange(-99, 99);
    m_codePosition->setValue(1);
    auto *conversion = new QGroupBox(u" Převod kódu čipu "_s, page);
    auto *conversionLayout = new QHBoxLayout(conversion);
    // Options turns the position of the checked radio into TCodeConversion, so the captions must
    // keep that enum's order.
    for (const QString &text : {u"1 : 1"_s, u"Dec - Hex"_s, u"Duha - Alcor"_s}) {
        auto *radio = new QRadioButton(text, conversion);
        conversionLayout->addWidget(radio);
        m_conversions.append(radio);
        // A switch fires toggled on both the old and the new radio; only the one turned on
        // refreshes, so a switch previews once.
        connect(radio, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                RefreshPreview();
        });
    }
    // This fires RefreshPreview, which returns at once because no file is set yet.
    m_conversions.first()->setChecked(true);
    connect(m_numberPosition, &QSpinBox::valueChanged, this, &TfImport::RefreshPreview);
    connect(m_codePosition, &QSpinBox::valueChanged, this, &TfImport::RefreshPreview);
    connect(m_ignoreCharacters, &QCheckBox::toggled, this, &TfImport::RefreshPreview);

    m_previewModel = new QStandardItemModel(0, 0, page);
    m_preview = new QTableView(page);
    m_preview->setModel(m_previewModel);
    m_preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_preview->verticalHeader()->setDefaultSectionSize(m_preview->fontMetrics().height() + 6);
    auto *previewBox = new QGroupBox(u" Importovaná data "_s, page);
    (new QVBoxLayout(previewBox))->addWidget(m_preview);

    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel(u"Cesta k souboru :"_s, page));
    fileRow->addWidget(m_file, 1);
    fileRow->addWidget(find);
    fileRow->addWidget(load);
    auto *options = new QHBoxLayout;
    options->addWidget(new QLabel(u"Oddělovač :"_s, page));
    options->addWidget(m_separator);
    options->addSpacing(12);
    options->addWidget(new QLabel(u"Číslo čipu (+8) L"_s, page));
    options->addWidget(m_numberPosition);
    options->addWidget(m_ignoreCharacters);
    options->addSpacing(12);
    options->addWidget(new QLabel(u"Index čipu (+8) L"_s, page));
    options->addWidget(m_codePosition);
    options->addWidget(conversion);
    options->addStretch();
    auto *body = new QHBoxLayout;
    body->addWidget(mapBox);
    body->addWidget(previewBox, 1);
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(fileRow);
    layout->addLayout(options);
    layout->addLayout(body, 1);
    return page;
}

// Builds one group box per given list and stores it in m_mapping at the list's index; ShowMapping,
// the handlers and eventFilter all find the widgets there.
QWidget *TfImport::MappingPage(const QList<TCodeList> &lists)
{
    auto *page = new QWidget(this);
    auto *layout = new QHBoxLayout(page);
    for (const TCodeList list : lists) {
        TMappingBox &box = m_mapping[int(list)];
        box.box = new QGroupBox(BoxTitle(list), page);
        box.fileList = new QListWidget(box.box);
        box.codeList = new QListWidget(box.box);
        // Mouse presses arrive at the viewport, so the filter and the "list" property sit there;
        // eventFilter uses the property to find the box.
        box.fileList->viewport()->installEventFilter(this);
        box.fileList->setProperty("list", int(list));
        box.fileList->viewport()->setProperty("list", int(list));
        // Selecting a file text selects the code item it is mapped to. m_filling is set so the
        // code list's handler does not write that id back.
        connect(box.fileList, &QListWidget::currentRowChanged, this, [this, list](int row) {
            if (m_filling || row < 0)
                return;
            // The code-list item the text is mapped to.
            const int id = m_map.IdAt(list, row);
            QListWidget *codes = m_mapping[int(list)].codeList;
            m_filling = true;
            // Clearing first means an unmapped text, or an id with no matching item, leaves no
            // code selected.
            codes->setCurrentRow(-1);
            for (int i = 0; i < codes->count(); ++i) {
                if (codes->item(i)->data(kIdRole).toInt() == id)
                    codes->setCurrentRow(i);
            }
            m_filling = false;
        });
        // A picked code is always stored as the map's selected id. Only in ByChoice mode with a
        // file row current is that row mapped to it, and its label gets the same "text  →  id"
        // form ShowMapping uses.
        connect(box.codeList, &QListWidget::currentRowChanged, this, [this, list](int row) {
            if (m_filling || row < 0)
                return;
            const int id = m_mapping[int(list)].codeList->item(row)->data(kIdRole).toInt();
            TImportMapping::TMap &map = m_map.Map(list);
            map.selectedId = id;
            const int fileRow = m_mapping[int(list)].fileList->currentRow();
            if (map.mode == TImportMapping::ByChoice && fileRow >= 0) {
                m_map.SetId(list, fileRow, id);
                m_mapping[int(list)].fileList->item(fileRow)->setText(
                    map.fileTexts.value(fileRow) + u"  →  "_s + QString::number(id));
            }
        });
        auto *modes = new QVBoxLayout;
        // A caption's position is the mode number given to SetMode and used by ShowMapping to
        // check a radio; the third mode exists only where CanAdd allows it.
        QStringList captions{u"Roztřídit dle výběru"_s, u"Použít vybranou"_s};
        if (TImportMapping::CanAdd(list))
            captions.append(u"Přidat do číselníku"_s);
        for (int mode = 0; mode < captions.size(); ++mode) {
            auto *radio = new QRadioButton(captions.at(mode), box.box);
            box.modes.append(radio);
            modes->addWidget(radio);
            connect(radio, &QRadioButton::toggled, this, [this, list, mode](bool on) {
                if (on && !m_filling)
                    SetMode(list, mode);
            });
        }
        auto *load = Button(u"Načíst"_s, box.box);
        load->setToolTip(u"Obnoví uložené přiřazení tohoto seznamu"_s);
        connect(load, &QPushButton::clicked, this, [this, list] { LoadMapping(list); });
        modes->addWidget(load);
        auto *lists2 = new QGridLayout;
        lists2->addWidget(new QLabel(u"Soubor :"_s, box.box), 0, 0);
        lists2->addWidget(new QLabel(u"Číselník :"_s, box.box), 0, 1);
        lists2->addWidget(box.fileList, 1, 0);
        lists2->addWidget(box.codeList, 1, 1);
        auto *boxLayout = new QVBoxLayout(box.box);
        boxLayout->addLayout(lists2, 1);
        boxLayout->addLayout(modes);
        // Only Skupina and Trida get a period box; Settings reads both pointers, which the first
        // mapping page sets in the constructor.
        if (list == TCodeList::Skupina || list == TCodeList::Trida) {
            auto *check = new QCheckBox(u"Přidat platnost"_s, box.box);
            (list == TCodeList::Skupina ? m_periodOnGroup : m_periodOnClass) = check;
            boxLayout->addWidget(check);
        }
        layout->addWidget(box.box);
    }
    return page;
}

QWidget *TfImport::BoardersPage()
{
    auto *page = new QWidget(this);
    m_from = new QDateEdit(FirstOfNextMonth(), page);
    m_from->setCalendarPopup(true);
    m_from->setDisplayFormat(u"d.M.yyyy"_s);
    m_from->setMaximumWidth(140);
    m_incremental = new QCheckBox(u"Přírustkový import"_s, page);
    m_incremental->setChecked(true);
    m_updateBox = new QGroupBox(page);
    m_joins = new QListWidget(m_updateBox);
    // Item positions are the TBoarderImport join and update indices; Settings reads the check
    // states back by the same positions.
    for (int join = 0; join < TBoarderImport::kJoinCount; ++join) {
        auto *item = new QListWidgetItem(TBoarderImport::JoinName(join), m_joins);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    m_updates = new QListWidget(m_updateBox);
    for (int update = 0; update < TBoarderImport::kUpdateCount; ++update) {
        auto *item = new QListWidgetItem(TBoarderImport::UpdateName(update), m_updates);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    m_addUnmatched = new QCheckBox(u"Aktualizace s přírustkem"_s, m_updateBox);
    m_addUnmatched->setChecked(true);
    auto *grid = new QGridLayout(m_updateBox);
    grid->addWidget(new QLabel(u"Spojovací pole :"_s, m_updateBox), 0, 0);
    grid->addWidget(new QLabel(u"Aktualizace podle importu :"_s, m_updateBox), 0, 1);
    grid->addWidget(m_joins, 1, 0);
    grid->addWidget(m_updates, 1, 1);
    grid->addWidget(m_addUnmatched, 2, 0, 1, 2);
    // The join and update choices matter only for an update import, so the box is disabled while
    // the incremental box is checked. The direct call sets the first text and state, because the
    // box was checked before the connect.
    auto toggled = [this](bool incremental) {
        m_incremental->setText(incremental ? u"Přírustkový import"_s : u"Aktualizační import"_s);
        m_updateBox->setEnabled(!incremental);
    };
    connect(m_incremental, &QCheckBox::toggled, this, toggled);
    toggled(true);
    auto *form = new QFormLayout;
    form->addRow(u"Platnost od :"_s, m_from);
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(form);
    layout->addWidget(m_incremental);
    layout->addWidget(m_updateBox, 1);
    return page;
}

QWidget *TfImport::ImportPage()
{
    auto *page = new QWidget(this);
    auto *save = Button(u"Uložit nastavení"_s, page);
    connect(save, &QPushButton::clicked, this, &TfImport::SaveSettings);
    auto *run = Button(u"Import"_s, page);
    connect(run, &QPushButton::clicked, this, &TfImport::StartImport);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(save);
    layout->addWidget(run);
    layout->addStretch();
    return page;
}

// The chip file is handled apart from the delimited preview: its lines are shown raw, can be
// edited or deleted, and are checked only when Import is pressed.
QWidget *TfImport::ChipFilePage()
{
    auto *page = new QWidget(this);
    m_chipList = new QListWidget(page);
    m_chipList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    connect(m_chipList, &QListWidget::itemDoubleClicked, this, &TfImport::EditChipLine);
    auto *open = Button(u"Soubor"_s, page);
    connect(open, &QPushButton::clicked, this, [this] {
        const QString name = ChooseOpenFile(u"Otevřít soubor importu"_s,
                                            QFileInfo(m_chipFile).absolutePath(), kFilter);
        if (!name.isEmpty())
            OpenChipFile(name);
    });
    m_chipImport = Button(u"Import"_s, page);
    m_chipImport->setEnabled(false);
    connect(m_chipImport, &QPushButton::clicked, this, &TfImport::ImportChipFile);
    auto *remove = Button(u"Smazat řádek"_s, page);
    connect(remove, &QPushButton::clicked, this, &TfImport::DeleteChipLines);
    // WidgetShortcut makes Delete act only while the chip list has focus, so it never fires from
    // other tabs.
    auto *deleteKey = new QAction(m_chipList);
    deleteKey->setShortcut(QKeySequence::Delete);
    deleteKey->setShortcutContext(Qt::WidgetShortcut);
    connect(deleteKey, &QAction::triggered, this, &TfImport::DeleteChipLines);
    m_chipList->addAction(deleteKey);
    m_chipErrors = new QLabel(page);
    m_chipErrors->setWordWrap(true);
    // Room for six lines, the most refusals ImportChipFile shows.
    m_chipErrors->setMinimumHeight(m_chipErrors->fontMetrics().lineSpacing() * 6);
    m_chipErrors->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(open);
    buttons->addWidget(m_chipImport);
    buttons->addWidget(remove);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(buttons);
    layout->addWidget(m_chipList, 1);
    layout->addWidget(m_chipErrors);
    return page;
}

// If the code lists cannot be loaded, the dialog is not shown. Otherwise every box is refilled,
// the chip page is reset, and the dialog runs modally; chip data is dropped again on close.
void TfImport::Run()
{
    if (!TBoarderImport::LoadCodeLists(m_map))
        return;
    for (int list = 0; list < kCodeListCount; ++list)
        ShowMapping(TCodeList(list));
    m_chipList->clear();
    m_chipErrorLines.clear();
    m_chipErrors->clear();
    m_chipImport->setEnabled(false);
    // Moves the dialog so that its centre lies on the centre of the screen's available area.
    if (const QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    exec();
    m_chipList->clear();
    m_chipErrorLines.clear();
}

void TfImport::SetFile(const QString &fileName)
{
    m_file->setText(fileName);
    RefreshPreview();
}

void TfImport::SetColumn(TImportField field, int column)
{
    m_columns->item(int(field), 1)->setText(QString::number(column));
}

// Reads the current widget state. If no conversion radio is checked, the options keep their
// default conversion.
TDelimitedImport::TOptions TfImport::Options() const
{
    TDelimitedImport::TOptions options;
    options.separator = m_separator->text();
    QStringList texts;
    for (int field = 0; field < kImportFieldCount; ++field)
        texts.append(m_columns->item(field, 1)->text());
    options.columns = TDelimitedImport::Columns(texts);
    options.numberPosition = m_numberPosition->value();
    options.ignoreCharacters = m_ignoreCharacters->isChecked();
    options.codePosition = m_codePosition->value();
    for (int i = 0; i < m_conversions.size(); ++i) {
        if (m_conversions.at(i)->isChecked())
            options.conversion = TDelimitedImport::TCodeConversion(i);
    }
    return options;
}

void TfImport::RefreshPreview()
{
    const QString fileName = m_file->text().trimmed();
    // A missing or empty path keeps the previous preview and m_parsed untouched, with no message.
    if (fileName.isEmpty() || !QFileInfo::exists(fileName))
        return;
    const TDelimitedImport::TOptions options = Options();
    const int generation = ++m_previewGeneration;
    // A large file is read and parsed off the user-interface thread; a newer preview asked for
    // meanwhile drops this one.
    TDelimitedImport::TResult result;
    // Stays false only when the file cannot be opened, which is the one case reported as an error.
    bool read = false;
    TBackgroundWork::Run([&] {
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly))
            return;
        result = TDelimitedImport::Parse(file.readAll(), options);
        read = true;
    });
    if (generation != m_previewGeneration)
        return;
    if (!read) {
        ShowError(u"Soubor %1 nelze otevřít."_s.arg(fileName));
        return;
    }
    ShowPreview(result);
}

// m_parsed is what StartImport imports, so the import always uses the last preview shown. Each
// list's file texts are replaced, flagged by whether its field is among the grid fields. Every new
// preview also resets the validity date to the next month's first.
void TfImport::ShowPreview(const TDelimitedImport::TResult &result)
{
    m_parsed = result;
    m_previewModel->clear();
    m_previewModel->setColumnCount(int(result.headings.size()));
    m_previewModel->setHorizontalHeaderLabels(result.headings);
    for (const TImportRow &row : result.rows) {
        QList<QStandardItem *> items;
        for (const QString &cell : result.Cells(row))
            items.append(new QStandardItem(cell));
        m_previewModel->appendRow(items);
        // The vertical header shows the row's source line number, so the preview rows keep the
        // numbering of the file.
        m_previewModel->setHeaderData(m_previewModel->rowCount() - 1, Qt::Vertical, row.line);
    }
    for (int list = 0; list < kCodeListCount; ++list) {
        const TCodeList code = TCodeList(list);
        m_map.SetFileTexts(code, result.codeTexts[list],
                           result.gridFields.contains(TDelimitedImport::FieldOf(code)));
        ShowMapping(code);
    }
    m_from->setDate(FirstOfNextMonth());
}

// Rebuilds both lists from m_map. A file text shows "  →  id" only for ids above zero, so zero or
// less reads as unmapped. UseSelected disables the file list and AddToList the code list.
// m_filling is held throughout, because clearing lists and checking a radio fire the handlers.
void TfImport::ShowMapping(TCodeList list)
{
    TMappingBox &box = m_mapping[int(list)];
    const TImportMapping::TMap &map = m_map.Map(list);
    m_filling = true;
    box.fileList->clear();
    for (int i = 0; i < map.fileTexts.size(); ++i) {
        const int id = m_map.IdAt(list, i);
        box.fileList->addItem(map.fileTexts.at(i)
                              + (id > 0 ? u"  →  "_s + QString::number(id) : QString()));
    }
    box.codeList->clear();
    for (const TImportMapping::TCodeItem &item : map.codeList) {
        auto *entry = new QListWidgetItem(u"%1  (%2)"_s.arg(item.text).arg(item.id), box.codeList);
        entry->setData(kIdRole, item.id);
    }
    if (map.mode < box.modes.size())
        box.modes.at(map.mode)->setChecked(true);
    box.fileList->setEnabled(map.mode != TImportMapping::UseSelected);
    box.codeList->setEnabled(map.mode != TImportMapping::AddToList);
    m_filling = false;
}

void TfImport::SetMode(TCodeList list, int mode)
{
    m_map.Map(list).mode = mode;
    ShowMapping(list);
}

// Applies the ids saved under the list's key to the current file texts; saved texts the file lacks
// come back and are named in a warning.
void TfImport::LoadMapping(TCodeList list)
{
    const QStringList unknown
        = m_map.LoadIds(list, ReadSetIniString(kAdmin, TImportMapping::SettingsKey(list)));
    ShowMapping(list);
    if (!unknown.isEmpty())
        ShowWarning(u"Uložené přiřazení nezná tyto texty souboru, přiřaďte je: "_s
                    + unknown.join(u", "_s));
}

// Columns are saved as the indices Options parsed, not the raw cell text. Each write comes before
// the && so every list is written even after an earlier write has failed.
void TfImport::SaveSettings()
{
    QStringList columns;
    for (int field = 0; field < kImportFieldCount; ++field)
        columns.append(QString::number(Options().columns[field]));
    bool saved = WriteSetIniString(kAdmin, TImportMapping::ColumnsKey(), columns.join(u','));
    for (int list = 0; list < kCodeListCount; ++list)
        saved = WriteSetIniString(kAdmin, TImportMapping::SettingsKey(TCodeList(list)),
                                  m_map.SavedIds(TCodeList(list)))
                && saved;
    if (!saved)
        ShowError(u"Nastavení importu nelze uložit do souboru Set.ini."_s);
}

// A missing or short entry falls back to "0" for each field. The mappings are loaded after the
// preview, so they apply to the file texts it has just set, and each list may warn on its own.
void TfImport::LoadSettings()
{
    const QStringList columns = ReadSetIniString(kAdmin, TImportMapping::ColumnsKey()).split(u',');
    m_filling = true;
    for (int field = 0; field < kImportFieldCount; ++field)
        m_columns->item(field, 1)->setText(columns.value(field, u"0"_s).trimmed());
    m_filling = false;
    RefreshPreview();
    for (int list = 0; list < kCodeListCount; ++list)
        LoadMapping(TCodeList(list));
}

// The user and desk come from optional callbacks in the context; either is 0 when its callback is
// not set.
TBoarderImport::TSettings TfImport::Settings() const
{
    TBoarderImport::TSettings settings;
    settings.from = m_from->date();
    settings.incremental = m_incremental->isChecked();
    for (int join = 0; join < TBoarderImport::kJoinCount; ++join)
        settings.join[join] = m_joins->item(join)->checkState() == Qt::Checked;
    for (int update = 0; update < TBoarderImport::kUpdateCount; ++update)
        settings.update[update] = m_updates->item(update)->checkState() == Qt::Checked;
    settings.addUnmatched = m_addUnmatched->isChecked();
    settings.periodOnGroup = m_periodOnGroup->isChecked();
    settings.periodOnClass = m_periodOnClass->isChecked();
    settings.operatorId = m_context.userId ? m_context.userId() : 0;
    settings.deskId = m_context.deskId ? m_context.deskId() : 0;
    return settings;
}

// Refuses to start with no rows or any refused row. It copies the parsed file and mapping, so the
// first plan and every re-plan from the preview dialog see the same data. After confirmation it
// writes the chosen plan in the background, then refreshes the caller's list and reports.
void TfImport::StartImport()
{
    if (m_parsed.rows.isEmpty()) {
        ShowWarning(u"Soubor neobsahuje žádné řádky k importu."_s);
        return;
    }
    if (!m_parsed.refusals.isEmpty()) {
        QStringList lines;
        // At most 15 refusals are listed; with 20, for example, the last line reads "… a dalších
        // 5".
        for (const TImportRefusal &refusal : std::as_const(m_parsed.refusals).mid(0, 15))
            lines.append(refusal.Message());
        if (m_parsed.refusals.size() > 15)
            lines.append(u"… a dalších %1"_s.arg(m_parsed.refusals.size() - 15));
        ShowWarning(u"Soubor obsahuje chybné řádky, nic nebude zapsáno.\n\n"_s + lines.join(u'\n'));
        return;
    }
    const TBoarderImport writer(m_context.mainSetFile);
    const TDelimitedImport::TResult parsed = m_parsed;
    const TImportMapping mapping = m_map;
    // The captured locals live until this method returns, which outlasts the modal preview that
    // may call plan again with other settings.
    auto plan = [&writer, &parsed, &mapping](const TBoarderImport::TSettings &settings) {
        TBoarderImport::TPlan result;
        // The plan only reads, on the worker's own connection.
        TBackgroundWork::Run([&] { result = writer.Plan(parsed, mapping, settings); });
        return result;
    };
    setEnabled(false);
    TfNahledImportu preview(plan(Settings()), plan, this);
    setEnabled(true);
    if (preview.exec() != QDialog::Accepted)
        return;
    const TBoarderImport::TPlan chosen = preview.Plan();
    TGlobalStatus *status = m_context.status;
    TBoarderImport::TResult result;
    bool pricesPrepared = true;
    setEnabled(false);
    TBackgroundWork::Run([&] {
        // The callback runs on the worker, so the status bar is touched only through
        // OnUserInterfaceThread; status may be null, and then nothing is shown.
        result = writer.Write(chosen, [status](int done, int total) {
            TBackgroundWork::OnUserInterfaceThread([status, done, total] {
                if (!status)
                    return;
                status->SetStatus(u"Import "_s + FormatText(u"%0:d / %1:d"_s, {done, total}));
                status->SetProgressOf(done, total);
            });
        });
        // Runs only after a completed write and uses the preview's chosen settings, which may
        // differ from the boarder page's current ones.
        if (result.done)
            pricesPrepared = writer.PrepareChangedPrices(result, chosen.settings.from);
    });
    setEnabled(true);
    if (status) {
        status->SetProgress(-1);
        status->ClearStatus();
    }
    if (!result.done) {
        ShowError(result.message);
        return;
    }
    if (m_context.listChanged)
        m_context.listChanged();
    if (!pricesPrepared)
        ShowWarning(u"Import je zapsán, ale rozpis cen strávníků se změněnou kategorií se "
                    "nezdařil. Spusťte rozpis cen znovu."_s);
    ShowDialog(u"fin"_s, TMsgDlgType::Information, {TMsgDlgBtn::Ok});
}

// The loaded line count and byte size are kept for Check, which compares them with the edited
// list. Old error marks go away, and Import is enabled only when the file has lines.
void TfImport::OpenChipFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        ShowError(u"Soubor %1 nelze otevřít."_s.arg(fileName));
        return;
    }
    const QByteArray bytes = file.readAll();
    const QStringList lines = TChipBoarderFile::Lines(bytes);
    m_chipFile = fileName;
    m_chipLoadedLines = int(lines.size());
    m_chipFileSize = bytes.size();
    m_chipErrorLines.clear();
    m_chipErrors->clear();
    m_chipList->clear();
    m_chipList->addItems(lines);
    PaintChipList();
    m_chipImport->setEnabled(m_chipList->count() > 0);
}

// With no error rows every line gets the default background; otherwise listed rows are red and all
// others green. The rows are positions, so deleting lines must clear the marks, as DeleteChipLines
// does.
void TfImport::PaintChipList()
{
    for (int i = 0; i < m_chipList->count(); ++i) {
        QListWidgetItem *item = m_chipList->item(i);
        if (m_chipErrorLines.isEmpty())
            item->setBackground(QBrush());
        else
            item->setBackground(m_chipErrorLines.contains(i) ? QColor(Qt::red) : QColor(0, 255, 0));
    }
}

// On cancel the line keeps its old text; the row number in the prompt counts from one.
void TfImport::EditChipLine(QListWidgetItem *item)
{
    const int row = m_chipList->row(item);
    QString text = item->text();
    if (!InputBox(u"Oprava řádku importovaného souboru"_s,
                  u"Zadejte novou hodnotu řádku číslo : %1"_s.arg(row + 1), QChar(), text))
        return;
    item->setText(text);
}

void TfImport::DeleteChipLines()
{
    const QList<QListWidgetItem *> selected = m_chipList->selectedItems();
    if (selected.isEmpty()
        || !ConfirmYesNo(u"Skutečně smazat vybrané řádky ?"_s, TDefaultAnswer::No))
        return;
    // Deleting the items removes them from the list widget, so the row positions of later lines
    // shift.
    qDeleteAll(selected);
    m_chipErrorLines.clear();
    PaintChipList();
    m_chipImport->setEnabled(m_chipList->count() > 0);
}

// Checks the list as currently edited; the database id check runs only when the format check
// passed. At most six refusals are shown. On failure the first bad line becomes current without
// staying selected, and the write starts only after a yes.
void TfImport::ImportChipFile()
{
    QStringList lines;
    for (int i = 0; i < m_chipList->count(); ++i)
        lines.append(m_chipList->item(i)->text());
    TChipBoarderFile::TCheck check = TChipBoarderFile::Check(lines, m_chipLoadedLines, m_chipFileSize);
    if (check.Passed())
        TBoarderImport::CheckChipFileIds(check);
    m_chipErrorLines = check.errorLines;
    QStringList sentences;
    for (const TImportRefusal &refusal : std::as_const(check.refusals).mid(0, 6))
        sentences.append(refusal.Message());
    m_chipErrors->setText(sentences.join(u'\n'));
    if (!check.Passed()) {
        m_chipList->clearSelection();
        m_chipList->setCurrentRow(check.errorLines.first());
        m_chipList->clearSelection();
        PaintChipList();
        ShowWarning(FormatText(u"Nalezeny chyby v souboru importu.\r\n\r\nPočet chybných řádků : "
                               "%d\r\n\r\nZkontrolujte formát souboru !!!"_s,
                               {int(check.errorLines.size())}));
        return;
    }
    PaintChipList();
    if (!ConfirmYesNo(u"Importní soubor je v pořádku. Opravdu spustit import ?"_s))
        return;
    TBoarderImport::TChipFileResult result;
    setEnabled(false);
    TBackgroundWork::Run([&] { result = TBoarderImport::WriteChipFile(check); });
    setEnabled(true);
    if (!result.done) {
        ShowError(result.message);
        return;
    }
    // Lines skipped by the write, whose chip was already in the database, are painted red and
    // every other line green.
    m_chipErrorLines = result.skippedLines;
    PaintChipList();
    if (m_context.listChanged)
        m_context.listChanged();
    ShowInfo(FormatText(u"Import ukončen.\r\n\r\nPočet chybných řádků (čip byl již zařazen v "
                        "databázi): %d\r\nPočet importovaných řádků řádků : %d\r\n\r\nV případě "
                        "chybně importovaných řádků zkontrolujte označené řádky..."_s,
                        {int(result.skippedLines.size()), result.imported}));
}

// A middle press is consumed on any watched viewport, even when no item is under the cursor. The
// press position is in viewport coordinates, which is what itemAt expects.
bool TfImport::eventFilter(QObject *watched, QEvent *event)
{
    // The middle button on a "Soubor :" item picks it and hands the focus to the code list.
    if (event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent *>(event)->button() == Qt::MiddleButton
        && watched->property("list").isValid()) {
        const int list = watched->property("list").toInt();
        QListWidget *files = m_mapping[list].fileList;
        QListWidgetItem *item = files->itemAt(static_cast<QMouseEvent *>(event)->position().toPoint());
        if (item) {
            files->setCurrentItem(item);
            m_mapping[list].codeList->setFocus();
        }
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

#include "moc_TfImport.cpp"
