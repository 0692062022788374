/*
 * A dialog that edits the program's code lists (groups, classes, courses, payment kinds and
 * methods, categories with their price list, templates, firms and places), each held as a
 * TCiselniky query. Every list is shown in a grid, and other widgets are tied to one field of one
 * list by a TBinding record. Refresh copies the list's current row into those widgets, and Commit
 * writes a changed widget back and posts it. The combos of courses, firms and centres are rebuilt
 * from their own lists, and UpdateActions enables grids, actions and bound widgets by the user's
 * rights. Run opens the lists and fills everything before exec; done closes the lists again.
 */
#include "TFormCiselniky.h"

#include "base/TCanteenClock.h"
#include "TCiselnikGrid.h"
#include "TCisloDokladu.h"
#include "prices/TDotCeny.h"
#include "TVlastniciLoader.h"
#include "base/ProgramLocale.h"
#include "base/TDialogs.h"
#include "base/TGlobalStatus.h"
#include "data/TADOQueryX.h"
#include "users/TRightsManager.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The box takes the content into its own layout, with 4-pixel margins on every side.
QGroupBox *Group(const QString &title, QWidget *content)
{
    auto *box = new QGroupBox(title);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(content);
    return box;
}

// A null or invalid value gives empty text. A double is shown in the program locale with up to 15
// significant digits; 'g' drops trailing zeros, so 12.50 shows as 12.5. Every other type goes
// through ValueText.
QString NumberText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    if (value.typeId() == QMetaType::Double)
        return ProgramLocale().toString(value.toDouble(), 'g', 15);
    return TADOQueryX::ValueText(value);
}

} // namespace

TFormCiselniky::TFormCiselniky(TRightsManager &rights, TDotCeny &prices, TGlobalStatus &status,
                               QWidget *parent)
    : QDialog(parent)
    , m_rights(rights)
    , m_prices(prices)
    , m_status(status)
    , m_lists(new TCiselniky(this))
    , m_ownerLoader(new TVlastniciLoader(this))
{
    // All pages are built before the connections below, because building them creates the queries'
    // grids and bindings that the connected slots look up.
    setWindowTitle(u"Nastavení číselníků programu"_s);
    auto *layout = new QVBoxLayout(this);
    m_pages = new QTabWidget(this);
    m_pages->addTab(BuildGroupsPage(), u"Skupiny, Třídy, Chody"_s);
    m_pages->addTab(BuildPaymentsPage(), u"Druhy, způsoby plateb"_s);
    m_pages->addTab(BuildCategoriesPage(), u"Kategorie - ceník"_s);
    m_pages->addTab(BuildTemplatesPage(), u"Šablony"_s);
    m_pages->addTab(BuildFirmsPage(), u"Firmy"_s);
    m_pages->addTab(BuildPlacesPage(), u" Místa "_s);
    layout->addWidget(m_pages, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    auto *close = new QPushButton(u"Zavřít okno"_s, this);
    close->setAutoDefault(false);
    bottom->addWidget(close);
    layout->addLayout(bottom);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_pages, &QTabWidget::currentChanged, this, &TFormCiselniky::UpdateActions);

    // Any change of a list's current row, its row set or one of its rows shows the list's current
    // row again in the widgets bound to it.
    for (int list = 0; list < TCiselniky::ListCount; ++list) {
        TADOQueryX *query = m_lists->Query(TCiselniky::TList(list));
        const auto refresh = [this, list] { Refresh(TCiselniky::TList(list)); };
        connect(query, &TADOQueryX::CurrentChanged, this, refresh);
        connect(query, &TADOQueryX::RowsChanged, this, refresh);
        connect(query, &TADOQueryX::RowChanged, this, refresh);
    }
    // The combos that offer courses, firms and centres are rebuilt whenever those lists change.
    // Each Fill function then refreshes the lists whose rows those combos show.
    connect(m_lists->Query(TCiselniky::Chody), &TADOQueryX::RowsChanged, this, &TFormCiselniky::FillCourseCombos);
    connect(m_lists->Query(TCiselniky::Chody), &TADOQueryX::RowChanged, this, &TFormCiselniky::FillCourseCombos);
    connect(m_lists->Query(TCiselniky::Firmy), &TADOQueryX::RowsChanged, this, &TFormCiselniky::FillFirmCombos);
    connect(m_lists->Query(TCiselniky::Firmy), &TADOQueryX::RowChanged, this, &TFormCiselniky::FillFirmCombos);
    connect(m_lists->Query(TCiselniky::Strediska), &TADOQueryX::RowsChanged, this, &TFormCiselniky::FillCentreCombo);
    connect(m_ownerLoader, &TVlastniciLoader::Loaded, this, &TFormCiselniky::OnOwnersLoaded);
    // The lists that follow another one are sized again for what their new rows show.
    connect(m_lists, &TCiselniky::ListReopened, this, [this](TCiselniky::TList list) {
        if (TDBGridX *grid = m_grids.value(list))
            grid->resizeColumnsToContents();
    });
    resize(1000, 720);
}

// done already closes the lists and clears m_listsOpen, so they are closed only once here.
TFormCiselniky::~TFormCiselniky()
{
    if (m_listsOpen)
        m_lists->Close();
}

// Builds a grid on the list's query with columns given as (field, title) pairs, the fields in
// readOnly locked, and the fields in checkBoxes shown as check boxes. The grid is recorded in
// m_grids under its list, which UpdateActions and the resize after ListReopened rely on. Returns a
// panel holding the grid and its add and delete buttons.
QWidget *TFormCiselniky::AddGrid(TCiselniky::TList list,
                                 const QList<QPair<QString, QString>> &columns,
                                 const QStringList &readOnly, const QStringList &checkBoxes)
{
    auto *grid = new TCiselnikGrid;
    grid->SetDataSet(m_lists->Query(list));
    QList<TDBGridColumn> gridColumns;
    for (const auto &[field, title] : columns) {
        TDBGridColumn column;
        column.field = field;
        column.title = title;
        gridColumns.append(column);
    }
    grid->SetColumns(gridColumns);
    grid->SetReadOnlyFields(readOnly);
    QStringList boolFields;
    // A check-box field is passed to the grid as "field,1,0", naming the stored values 1 and 0,
    // the same values a TKind::Check binding writes.
    for (const QString &field : checkBoxes)
        boolFields.append(field + u",1,0"_s);
    grid->SetBoolFields(boolFields);
    grid->SetCheckBoxesOnBoolean(true);
    grid->SetXDMOptions(TDBGridX::xdmoColorSel | TDBGridX::xdmoHintCell);
    grid->setProperty("list", int(list));
    // A name standing last takes the grid's width, so a firm's name is not cut beside empty
    // space; a short code last (a symbol, a flag) keeps its own width.
    const QString last = columns.isEmpty() ? QString() : columns.last().first;
    // Example: the firms grid ends with nazev and stretches. The courses grid ends with
    // VybranySymbol and keeps its width. The templates grid ends with TypSablony and also keeps
    // its width.
    grid->horizontalHeader()->setStretchLastSection(last.endsWith(u"Txt"_s, Qt::CaseInsensitive)
                                                    || last == u"nazev"_s || last == u"Chod"_s);
    m_grids.insert(list, grid);

    // One action each for the button, the context menu and the key, so the three never
    // disagree. The keys work in the grid only: in a cell being typed Ctrl+Delete deletes a word.
    auto *add = new QAction(u"Přidat"_s, grid);
    add->setShortcut(QKeySequence(Qt::Key_Insert));
    auto *remove = new QAction(u"Smazat"_s, grid);
    remove->setShortcut(QKeySequence(Qt::ControlModifier | Qt::Key_Delete));
    for (QAction *action : {add, remove}) {
        // WidgetShortcut makes Insert and Ctrl+Delete fire only while the grid itself has focus,
        // not while an editor inside a cell has it.
        action->setShortcutContext(Qt::WidgetShortcut);
        action->setToolTip(u"%1 (%2)"_s.arg(action == add ? u"Přidat řádek"_s : u"Smazat řádek"_s,
                                            action->shortcut().toString(QKeySequence::NativeText)));
        grid->addAction(action);
    }
    grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(add, &QAction::triggered, this, [this, list] { AddRow(list); });
    connect(remove, &QAction::triggered, this, [this, list] { DeleteRow(list); });
    m_addActions.insert(list, add);
    m_deleteActions.insert(list, remove);

    auto *panel = new QWidget;
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(grid, 1);
    auto *buttons = new QHBoxLayout;
    // Each button only triggers its action and copies the action's enabled state. The button is
    // therefore disabled whenever UpdateActions disables the action.
    for (QAction *action : {add, remove}) {
        auto *button = new QPushButton(action->text(), panel);
        button->setAutoDefault(false);
        button->setToolTip(action->toolTip());
        connect(button, &QPushButton::clicked, action, &QAction::trigger);
        connect(action, &QAction::enabledChanged, button, &QPushButton::setEnabled);
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    layout->addLayout(buttons);
    return panel;
}

// Ties a line edit to a field of the list and guards it by the list's edit right. A number edit is
// shown through NumberText and parsed by Commit. The value is written on editingFinished, which
// fires on Enter or when focus leaves the edit.
QLineEdit *TFormCiselniky::BindText(TCiselniky::TList list, const QString &field, bool number)
{
    auto *edit = new QLineEdit;
    const TBinding binding{list, field, number ? TKind::Number : TKind::Text, edit};
    m_bindings.append(binding);
    m_guarded[TCiselniky::EditRight(list)].append(edit);
    connect(edit, &QLineEdit::editingFinished, this, [this, binding] { Commit(binding); });
    return edit;
}

// Each item keeps its code as item data, and the data is what Commit writes. With allowEmpty, an
// empty first item carries 0. Commit runs on activated, which only the user's choice emits, so
// refilling or selecting from code writes nothing.
QComboBox *TFormCiselniky::BindCombo(TCiselniky::TList list, const QString &field,
                                     const TCiselniky::TCodeList &items, bool allowEmpty)
{
    auto *combo = new QComboBox;
    if (allowEmpty)
        combo->addItem(QString(), 0);
    for (const auto &[value, text] : items)
        combo->addItem(text, value);
    const TBinding binding{list, field, TKind::Combo, combo};
    m_bindings.append(binding);
    m_guarded[TCiselniky::EditRight(list)].append(combo);
    connect(combo, &QComboBox::activated, this, [this, binding] { Commit(binding); });
    return combo;
}

// The button ids are the codes, so checkedId is the value written. Buttons are placed row by row:
// five items in 2 columns go to (0,0), (0,1), (1,0), (1,1), (2,0). The whole box is guarded.
QWidget *TFormCiselniky::BindRadio(TCiselniky::TList list, const QString &field,
                                   const QString &title, const TCiselniky::TCodeList &items,
                                   int columns)
{
    auto *box = new QGroupBox(title);
    auto *grid = new QGridLayout(box);
    auto *group = new QButtonGroup(box);
    int i = 0;
    for (const auto &[value, text] : items) {
        auto *button = new QRadioButton(text, box);
        group->addButton(button, value);
        grid->addWidget(button, i / columns, i % columns);
        ++i;
    }
    const TBinding binding{list, field, TKind::Radio, box, group};
    m_bindings.append(binding);
    m_guarded[TCiselniky::EditRight(list)].append(box);
    connect(group, &QButtonGroup::idClicked, this, [this, binding] { Commit(binding); });
    return box;
}

QCheckBox *TFormCiselniky::BindCheck(TCiselniky::TList list, const QString &field,
                                     const QString &text)
{
    auto *check = new QCheckBox(text);
    const TBinding binding{list, field, TKind::Check, check};
    m_bindings.append(binding);
    m_guarded[TCiselniky::EditRight(list)].append(check);
    connect(check, &QCheckBox::clicked, this, [this, binding] { Commit(binding); });
    return check;
}

// Returns the widget of the first binding with that list and field, ignoring case, or nullptr.
// Vlastnik_Id of Sablony is bound twice, and the combo, bound first, is the one returned.
QWidget *TFormCiselniky::Field(TCiselniky::TList list, const QString &field) const
{
    for (const TBinding &binding : m_bindings) {
        if (binding.list == list && binding.field.compare(field, Qt::CaseInsensitive) == 0)
            return binding.widget;
    }
    return nullptr;
}

QWidget *TFormCiselniky::BuildGroupsPage()
{
    auto *page = new QWidget;
    auto *layout = new QGridLayout(page);
    // The ID columns are read-only; only the text can be typed.
    layout->addWidget(Group(u" Skupiny "_s, AddGrid(TCiselniky::Skupiny, {{u"Skupina_Id"_s, u"ID"_s}, {u"SkupinaTxt"_s, u"Skupiny"_s}},
                                                    {u"Skupina_Id"_s})), 0, 0);
    layout->addWidget(Group(u" Třídy "_s, AddGrid(TCiselniky::Tridy, {{u"Trida_Id"_s, u"ID"_s}, {u"TridaTxt"_s, u"Třídy"_s}},
                                                  {u"Trida_Id"_s})), 0, 1);
    // The courses grid spans both columns under the groups and classes, and its row takes the
    // spare height.
    layout->addWidget(Group(u" Chody "_s,
                            AddGrid(TCiselniky::Chody,
                                    {{u"Chod_Id"_s, u"ID"_s}, {u"TypChodu"_s, u"Typ"_s}, {u"ChodTxt"_s, u"Název chodu"_s},
                                     {u"ZkratkaChodu"_s, u"Zkr."_s}, {u"PoradiChodu"_s, u"Pořadí"_s},
                                     {u"ZobrazitChod"_s, u"Zobrazit"_s}, {u"SymbolTerminalu"_s, u"T-sym"_s},
                                     {u"CisloChodu"_s, u"T-č."_s}, {u"VybranySymbol"_s, u"T-vyb"_s}},
                                    {u"Chod_Id"_s}, {u"ZobrazitChod"_s})),
                      1, 0, 1, 2);
    layout->setRowStretch(1, 1);
    return page;
}

QWidget *TFormCiselniky::BuildPaymentsPage()
{
    auto *page = new QWidget;
    auto *layout = new QHBoxLayout(page);

    auto *kinds = new QWidget;
    auto *kindsLayout = new QVBoxLayout(kinds);
    kindsLayout->addWidget(AddGrid(TCiselniky::DruhyPlatby,
                                   {{u"DruhPlatby_Id"_s, u"ID"_s}, {u"DruhPlatbyTxt"_s, u"Druhy plateb"_s},
                                    {u"DruhPlatbyKonto"_s, u"Konto"_s}},
                                   {u"DruhPlatby_Id"_s}, {u"DruhPlatbyKonto"_s}), 1);
    // The radio group under the kinds grid edits the type of the kind currently selected in that
    // grid.
    kindsLayout->addWidget(BindRadio(TCiselniky::DruhyPlatby, u"DruhPlatbyTyp"_s, u" Typ druhu platby"_s,
                                     TCiselniky::DruhPlatbyTypy(), 2));
    layout->addWidget(Group(u" Druhy plateb "_s, kinds));

    auto *methods = new QWidget;
    auto *methodsLayout = new QVBoxLayout(methods);
    methodsLayout->addWidget(AddGrid(TCiselniky::ZpusobyPlatby,
                                     {{u"ZpusobPlatby_Id"_s, u"ID"_s}, {u"ZpusobPlatbyTxt"_s, u"Způsoby plateb"_s},
                                      {u"Format"_s, u"Formát"_s}},
                                     {u"ZpusobPlatby_Id"_s}), 1);
    methodsLayout->addWidget(BindRadio(TCiselniky::ZpusobyPlatby, u"ZpusobPlabtyHotovost"_s, u" Typ způsobu "_s,
                                       TCiselniky::ZpusobPlatbyTypy(), 2));
    // The object name "Test" lets the button be found by name from outside.
    auto *test = new QPushButton(u"Test"_s);
    test->setObjectName(u"Test"_s);
    test->setAutoDefault(false);
    connect(test, &QPushButton::clicked, this, &TFormCiselniky::TestFormat);
    methodsLayout->addWidget(test, 0, Qt::AlignLeft);
    layout->addWidget(Group(u" Způsoby plateb "_s, methods));
    return page;
}

QWidget *TFormCiselniky::BuildCategoriesPage()
{
    auto *page = new QWidget;
    auto *layout = new QGridLayout(page);
    layout->addWidget(AddGrid(TCiselniky::Kategorie,
                              {{u"Kategorie_Id"_s, u"ID"_s}, {u"KategorieTxt"_s, u"Název kategorie"_s},
                               {u"VelikostPorce"_s, u"VP"_s}, {u"CisloKateg"_s, u"ČK"_s}},
                              {u"Kategorie_Id"_s}),
                      0, 0);

    auto *links = new QWidget;
    auto *linksLayout = new QVBoxLayout(links);
    linksLayout->setContentsMargins(0, 0, 0, 0);
    // Chod is the course's name shown beside the link's Chod_Id. It is read-only in the grid and
    // is chosen through the combo below.
    linksLayout->addWidget(AddGrid(TCiselniky::KategChody, {{u"KategChody_id"_s, u"ID"_s}, {u"Chod"_s, u"Chod"_s}},
                                   {u"KategChody_id"_s, u"Chod"_s}), 1);
    // Starts empty. FillCourseCombos fills it from the courses list, and Commit refreshes the row
    // after a change so the Chod column shows the new name.
    auto *linkCourse = BindCombo(TCiselniky::KategChody, u"Chod_Id"_s, {});
    m_courseCombos.append(linkCourse);
    auto *linkForm = new QFormLayout;
    linkForm->addRow(u"Chod :"_s, linkCourse);
    linksLayout->addLayout(linkForm);
    layout->addWidget(links, 0, 1);

    auto *prices = new QWidget;
    auto *pricesLayout = new QVBoxLayout(prices);
    pricesLayout->setContentsMargins(0, 0, 0, 0);
    pricesLayout->addWidget(AddGrid(TCiselniky::Cenik,
                                    {{u"PocetKusu"_s, u"Kusů od"_s}, {u"PocetKusuDo"_s, u"Kusů do"_s},
                                     {u"Stredisko"_s, u"Středisko"_s}, {u"koef_ksk"_s, u"Koef."_s},
                                     {u"PlatnostCenyOd"_s, u"Platnost od"_s}, {u"PlatnostCenyDo"_s, u"Platnost do"_s}},
                                    {u"Stredisko"_s}), 1);
    // The centre is chosen here, with an empty item (0) for no centre; the Stredisko column only
    // shows its name.
    m_centreCombo = BindCombo(TCiselniky::Cenik, u"Stredisko_Id"_s, {}, true);
    auto *centreForm = new QFormLayout;
    centreForm->addRow(u"Středisko :"_s, m_centreCombo);
    pricesLayout->addLayout(centreForm);
    layout->addWidget(prices, 0, 2);

    auto *tabs = new QTabWidget;
    tabs->setObjectName(u"CenikTabs"_s);
    tabs->addTab(BuildPriceTab(), u" Základní ceník vybraného chodu "_s);
    QWidget *more = BuildMoreTab();
    // The whole tab is disabled without the category edit right, even though it also holds
    // price-list bindings guarded by their own right.
    m_guarded[TCiselniky::EditRight(TCiselniky::Kategorie)].append(more);
    tabs->addTab(more, u"Další vlastnosti"_s);
    tabs->addTab(BuildToolsTab(), u"Pomůcky"_s);
    layout->addWidget(tabs, 1, 0, 1, 3);
    layout->setRowStretch(0, 1);
    return page;
}

QWidget *TFormCiselniky::BuildPriceTab()
{
    auto *tab = new QWidget;
    auto *layout = new QGridLayout(tab);
    // Every firm combo of the price list joins m_firmCombos, so FillFirmCombos refills it when the
    // firms change.
    auto firm = [this](const QString &field) {
        QComboBox *combo = BindCombo(TCiselniky::Cenik, field, {}, true);
        m_firmCombos.append(combo);
        return combo;
    };
    // Adds the four price fields of one prefix, with the firm it is invoiced to. Example: prefix
    // "Cena1", label "1." and firm "FirmaC1" bind Cena1BezDPH, Cena1SazbaDPH, Cena1DPH and
    // Cena1VcetneDPH. Their labels are "1.bez DPH :", "1. DPH :", "1. % DPH :" and "1. s DPH :",
    // followed by a FirmaC1 combo.
    auto fourFields = [this, &firm](QFormLayout *form, const QString &prefix, const QString &label,
                                    const QString &firmField) {
        form->addRow(label + u"bez DPH :"_s, BindText(TCiselniky::Cenik, prefix + u"BezDPH"_s, true));
        form->addRow((label.isEmpty() ? QString() : label + u" "_s) + u"DPH :"_s,
                     BindText(TCiselniky::Cenik, prefix + u"SazbaDPH"_s, true));
        form->addRow((label.isEmpty() ? QString() : label + u" "_s) + u"% DPH :"_s,
                     BindText(TCiselniky::Cenik, prefix + u"DPH"_s, true));
        form->addRow((label.isEmpty() ? QString() : label + u" "_s) + u"s DPH :"_s,
                     BindText(TCiselniky::Cenik, prefix + u"VcetneDPH"_s, true));
        form->addRow(u"Fakturovat firmě :"_s, firm(firmField));
    };

    auto *pricesBox = new QGroupBox(u" Nastavení cen chodu "_s);
    auto *pricesLayout = new QHBoxLayout(pricesBox);
    auto *price1 = new QFormLayout;
    fourFields(price1, u"Cena1"_s, u"1."_s, u"FirmaC1"_s);
    auto *price2 = new QFormLayout;
    fourFields(price2, u"Cena2"_s, u"2."_s, u"FirmaC2"_s);
    pricesLayout->addLayout(price1);
    pricesLayout->addLayout(price2);

    auto *normBox = new QGroupBox(u" Finanční norma "_s);
    auto *norm = new QFormLayout(normBox);
    fourFields(norm, u"FN"_s, QString(), u"FirmaFN"_s);

    auto *contributionsBox = new QGroupBox(u" Příspěvky "_s);
    auto *contributionsLayout = new QHBoxLayout(contributionsBox);
    auto *contribution1 = new QFormLayout;
    fourFields(contribution1, u"Prisp1"_s, u"1."_s, u"FirmaP1"_s);
    auto *contribution2 = new QFormLayout;
    fourFields(contribution2, u"Prisp2"_s, u"2."_s, u"FirmaP2"_s);
    contributionsLayout->addLayout(contribution1);
    contributionsLayout->addLayout(contribution2);

    auto *costsBox = new QGroupBox(u" Náklady, režie "_s);
    auto *costs = new QGridLayout(costsBox);
    // Each row gives a label, the amount field and the field of the firm it is invoiced to.
    const QList<std::tuple<QString, QString, QString>> costRows = {
        {u"Mzdová režie :"_s, u"MzdovaRezie"_s, u"FirmaMR"_s},
        {u"Provozní režie :"_s, u"ProvozniRezie"_s, u"FirmaPR"_s},
        {u"Věcné náklady :"_s, u"VecneNaklady"_s, u"FirmaVN"_s}};
    int row = 0;
    for (const auto &[label, field, firmField] : costRows) {
        costs->addWidget(new QLabel(label), row, 0);
        costs->addWidget(BindText(TCiselniky::Cenik, field, true), row, 1);
        costs->addWidget(firm(firmField), row, 2);
        ++row;
    }

    layout->addWidget(pricesBox, 0, 0);
    layout->addWidget(normBox, 0, 1);
    layout->addWidget(contributionsBox, 1, 0);
    layout->addWidget(costsBox, 1, 1);
    return tab;
}

QWidget *TFormCiselniky::BuildMoreTab()
{
    auto *tab = new QWidget;
    auto *layout = new QGridLayout(tab);
    auto *chips = new QGroupBox(u"Platba čipů za kategorii"_s);
    auto *chipsLayout = new QVBoxLayout(chips);
    // This firm combo is bound to the category, not to the price list, yet FillFirmCombos refills
    // it with the others.
    QComboBox *chipFirm = BindCombo(TCiselniky::Kategorie, u"FirmaCipy_Id"_s, {}, true);
    m_firmCombos.append(chipFirm);
    chipsLayout->addWidget(chipFirm);
    layout->addWidget(chips, 0, 0);

    auto *basket = new QGroupBox(u" Kategorie spotř. koše"_s);
    auto *basketLayout = new QVBoxLayout(basket);
    basketLayout->addWidget(BindCombo(TCiselniky::Cenik, u"KatSpotr"_s, TCiselniky::KategorieSpotrKose()));
    layout->addWidget(basket, 1, 0);

    auto *subsidy = new QGroupBox(u" Dotace "_s);
    auto *subsidyLayout = new QVBoxLayout(subsidy);
    // The subsidy period is stored as 0 for a day and 1 for a month.
    subsidyLayout->addWidget(BindRadio(TCiselniky::Kategorie, u"DM"_s, QString(), {{0, u"Den"_s}, {1, u"Měsíc"_s}}, 2));
    auto *most = new QFormLayout;
    most->addRow(u"Maximálně :"_s, BindText(TCiselniky::Kategorie, u"PocetDot"_s, true));
    subsidyLayout->addLayout(most);
    subsidyLayout->addWidget(BindCheck(TCiselniky::Cenik, u"DotChod"_s, u"Dotovaný chod"_s));
    layout->addWidget(subsidy, 0, 1, 2, 1);

    auto *weight = new QGroupBox(u" Váha v receptuře "_s);
    auto *weightLayout = new QVBoxLayout(weight);
    weightLayout->addWidget(BindCombo(TCiselniky::Cenik, u"Norm_id"_s, TCiselniky::Normy()));
    layout->addWidget(weight, 0, 2);
    layout->setRowStretch(2, 1);
    return tab;
}

QWidget *TFormCiselniky::BuildToolsTab()
{
    auto *tab = new QWidget;
    auto *layout = new QHBoxLayout(tab);
    auto *category = new QGroupBox(u" Nastavení vybrané kategorie "_s);
    auto *categoryLayout = new QFormLayout(category);
    // The limit and the free-account box are bound to no list; ApplyCreditLimit reads them as they
    // stand when the button is pressed.
    m_limit = new QLineEdit(u"0"_s);
    m_freeAccount = new QCheckBox(u"Volný účet"_s);
    m_applyLimit = new QPushButton(u"Promítnout"_s);
    m_applyLimit->setAutoDefault(false);
    categoryLayout->addRow(u"Limit kreditu :"_s, m_limit);
    categoryLayout->addRow(QString(), m_freeAccount);
    categoryLayout->addRow(QString(), m_applyLimit);
    connect(m_applyLimit, &QPushButton::clicked, this, &TFormCiselniky::ApplyCreditLimit);

    auto *recalc = new QGroupBox(u" Přepočítaní cen  "_s);
    auto *recalcLayout = new QFormLayout(recalc);
    // The dates start as the current month, set by OpenLists.
    m_from = new QDateEdit;
    m_to = new QDateEdit;
    for (QDateEdit *edit : {m_from, m_to}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(u"dd.MM.yyyy"_s);
    }
    m_recalculate = new QPushButton(u"Přepočítat"_s);
    m_recalculate->setAutoDefault(false);
    recalcLayout->addRow(u"Od data :"_s, m_from);
    recalcLayout->addRow(u"Do data :"_s, m_to);
    recalcLayout->addRow(QString(), m_recalculate);
    connect(m_recalculate, &QPushButton::clicked, this, &TFormCiselniky::Recalculate);

    layout->addWidget(category);
    layout->addWidget(recalc);
    layout->addStretch(1);
    return tab;
}

QWidget *TFormCiselniky::BuildTemplatesPage()
{
    auto *page = new QWidget;
    auto *layout = new QHBoxLayout(page);
    layout->addWidget(AddGrid(TCiselniky::Sablony,
                              {{u"SablonaTxt"_s, u"Název"_s}, {u"Chod"_s, u"Chod"_s}, {u"TypSablony"_s, u"Typ ID"_s}},
                              {u"Chod"_s}),
                      1);
    auto *box = new QGroupBox(u" Vlastnosti šablony "_s);
    auto *form = new QFormLayout(box);
    form->addRow(u"Název šablony :"_s, BindText(TCiselniky::Sablony, u"SablonaTxt"_s));
    QComboBox *course = BindCombo(TCiselniky::Sablony, u"Chod_Id"_s, {});
    m_courseCombos.append(course);
    form->addRow(u"Chod :"_s, course);
    form->addRow(BindRadio(TCiselniky::Sablony, u"TypSablony"_s, QString(), TCiselniky::TypySablon(), 1));
    // m_owner gets its items asynchronously from m_ownerLoader, for the owner kind of the current
    // template. Vlastnik_Id is also bound as a number edit below, so the raw id can be seen and
    // typed.
    m_owner = BindCombo(TCiselniky::Sablony, u"Vlastnik_Id"_s, {});
    form->addRow(u"Vlastník :"_s, m_owner);
    form->addRow(u"Vlastník ID :"_s, BindText(TCiselniky::Sablony, u"Vlastnik_Id"_s, true));
    form->addRow(u"Lichý týden :"_s, BindText(TCiselniky::Sablony, u"LichyTyden"_s));
    form->addRow(u"Sudý týden :"_s, BindText(TCiselniky::Sablony, u"SudyTyden"_s));
    // The box is guarded as a whole, on top of the guard each binding in it already has.
    m_guarded[TCiselniky::EditRight(TCiselniky::Sablony)].append(box);
    layout->addWidget(box);
    return page;
}

QWidget *TFormCiselniky::BuildFirmsPage()
{
    auto *page = new QWidget;
    auto *layout = new QHBoxLayout(page);
    layout->addWidget(AddGrid(TCiselniky::Firmy, {{u"nazev"_s, u"Název"_s}}), 1);
    auto *box = new QGroupBox(u" Nastavení firmy "_s);
    auto *form = new QFormLayout(box);
    const QList<QPair<QString, QString>> fields = {
        {u"Název :"_s, u"nazev"_s},        {u"Ulice :"_s, u"ulice"_s},       {u"Obec :"_s, u"obec"_s},
        {u"PSČ :"_s, u"psc"_s},            {u"IČO :"_s, u"ico"_s},           {u"DIČ :"_s, u"dico"_s},
        {u"Číslo účtu :"_s, u"cislo_uctu"_s}, {u"Kód banky :"_s, u"kod_banky"_s},
        {u"Název banky :"_s, u"nazev_banky"_s}, {u"Telefon :"_s, u"telefon"_s}, {u"Fax :"_s, u"fax"_s},
        {u"E-mail :"_s, u"email"_s},       {u"Pracovník :"_s, u"pracovnik"_s}, {u"Poznámka :"_s, u"poznamka"_s}};
    // Every firm field is plain text, including the numeric ones such as IČO and the account
    // number.
    for (const auto &[label, field] : fields)
        form->addRow(label, BindText(TCiselniky::Firmy, field));
    // The three kinds of firm sit side by side in one row.
    form->addRow(BindRadio(TCiselniky::Firmy, u"ss"_s, u" Rozlišení firem "_s, TCiselniky::DruhyFirem(), 3));
    m_guarded[TCiselniky::EditRight(TCiselniky::Firmy)].append(box);
    layout->addWidget(box, 1);
    return page;
}

QWidget *TFormCiselniky::BuildPlacesPage()
{
    auto *page = new QWidget;
    auto *layout = new QGridLayout(page);
    layout->addWidget(Group(u" Výdejny "_s, AddGrid(TCiselniky::Vydejny, {{u"Vydejna_Id"_s, u"ID"_s}, {u"VydejnaTxt"_s, u"Výdejna"_s}},
                                                    {u"Vydejna_Id"_s})), 0, 0);
    layout->addWidget(Group(u" Pokladny "_s, AddGrid(TCiselniky::Pokladny, {{u"id"_s, u"ID"_s}, {u"nazev"_s, u"Pokladny"_s}},
                                                     {u"id"_s})), 0, 1);
    // The terminal columns under titles the operator reads; the time-outs are in seconds, the
    // second pair for the on-line command queue.
    const QList<QPair<QString, QString>> sources = {
        {u"ZdrojObj_Id"_s, u"ID"_s},           {u"ZdrojObjTxt"_s, u"Zdroj"_s},
        {u"Datum1"_s, u"1. týden"_s},          {u"Datum2"_s, u"2. týden"_s},
        {u"gr"_s, u"Skupina"_s},               {u"poradi"_s, u"Pořadí"_s},
        {u"datavt"_s, u"Data v terminálu"_s},  {u"todata"_s, u"Limit dat (s)"_s},
        {u"tocom"_s, u"Limit povelů (s)"_s},   {u"todatac"_s, u"Limit dat fronty (s)"_s},
        {u"tocomc"_s, u"Limit povelů fronty (s)"_s}};
    // The order-source grid has no read-only or check-box columns, so every column, the ID
    // included, can be typed.
    layout->addWidget(Group(u" Zdroje objednávek "_s, AddGrid(TCiselniky::ZdrojeObj, sources)), 1, 0, 1, 2);
    return page;
}

// Rebuilds every course combo from the current rows of the courses list, each item's data being
// Chod_Id. Signals are blocked while clearing, so nothing is written back. Without the two fields
// the combos stay empty. The lists showing these combos are refreshed afterwards so each combo
// selects its row's course again.
void TFormCiselniky::FillCourseCombos()
{
    TADOQueryX *courses = m_lists->Query(TCiselniky::Chody);
    const int field = courses->FieldIndex(u"Chod_Id"_s);
    const int text = courses->FieldIndex(u"ChodTxt"_s);
    for (QComboBox *combo : std::as_const(m_courseCombos)) {
        const QSignalBlocker block(combo);
        combo->clear();
        if (field < 0 || text < 0)
            continue;
        for (const QVariantList &row : courses->Rows())
            combo->addItem(TADOQueryX::ValueText(row.at(text)), row.at(field).toInt());
    }
    Refresh(TCiselniky::KategChody);
    Refresh(TCiselniky::Sablony);
}

void TFormCiselniky::FillFirmCombos()
{
    TADOQueryX *firms = m_lists->Query(TCiselniky::Firmy);
    const int id = firms->FieldIndex(u"id"_s);
    const int name = firms->FieldIndex(u"nazev"_s);
    for (QComboBox *combo : std::as_const(m_firmCombos)) {
        const QSignalBlocker block(combo);
        combo->clear();
        // The empty first item clears the firm.
        combo->addItem(QString(), 0);
        if (id < 0 || name < 0)
            continue;
        for (const QVariantList &row : firms->Rows())
            combo->addItem(TADOQueryX::ValueText(row.at(name)), row.at(id).toInt());
    }
    Refresh(TCiselniky::Cenik);
    Refresh(TCiselniky::Kategorie);
}

void TFormCiselniky::FillCentreCombo()
{
    TADOQueryX *centres = m_lists->Query(TCiselniky::Strediska);
    const int id = centres->FieldIndex(u"id"_s);
    const int name = centres->FieldIndex(u"nazev"_s);
    // Rebuilt like the firm combos, with 0 as "no centre". The price list is refreshed afterwards
    // to select the row's centre again.
    const QSignalBlocker block(m_centreCombo);
    m_centreCombo->clear();
    m_centreCombo->addItem(QString(), 0);
    if (id >= 0 && name >= 0) {
        for (const QVariantList &row : centres->Rows())
            m_centreCombo->addItem(TADOQueryX::ValueText(row.at(name)), row.at(id).toInt());
    }
    Refresh(TCiselniky::Cenik);
}

void TFormCiselniky::Refresh(TCiselniky::TList list)
{
    // m_refreshing stops Refresh from running inside itself. Commit checks the same flag, so
    // signals raised while values are being set are not written back.
    if (m_refreshing)
        return;
    m_refreshing = true;
    TADOQueryX *query = m_lists->Query(list);
    const bool any = query->HasRecords();
    for (const TBinding &binding : std::as_const(m_bindings)) {
        if (binding.list != list)
            continue;
        // With no rows, or a field the query lacks, the value is invalid. Texts then go empty,
        // combos select nothing, no radio button is checked and check boxes are cleared.
        const QVariant value = any && query->FieldExists(binding.field) ? query->Value(binding.field)
                                                                        : QVariant();
        switch (binding.kind) {
        case TKind::Text:
            static_cast<QLineEdit *>(binding.widget)->setText(TADOQueryX::ValueText(value));
            break;
        case TKind::Number:
            static_cast<QLineEdit *>(binding.widget)->setText(NumberText(value));
            break;
        case TKind::Combo: {
            auto *combo = static_cast<QComboBox *>(binding.widget);
            const QSignalBlocker block(combo);
            // findData gives -1 for a code not in the combo, for example a deleted course, so the
            // combo then shows nothing rather than a wrong item.
            combo->setCurrentIndex(value.isValid() ? combo->findData(value.toInt()) : -1);
            break;
        }
        case TKind::Radio: {
            QAbstractButton *button = value.isValid() ? binding.group->button(value.toInt()) : nullptr;
            if (button) {
                button->setChecked(true);
            } else {
                // No choice shown for a value outside the list.
                binding.group->setExclusive(false);
                for (QAbstractButton *b : binding.group->buttons())
                    b->setChecked(false);
                binding.group->setExclusive(true);
            }
            break;
        }
        case TKind::Check:
            // Only the value 1 checks the box; null, 0 and any other number leave it unchecked.
            static_cast<QCheckBox *>(binding.widget)->setChecked(value.toInt() == 1);
            break;
        }
    }
    m_refreshing = false;

    // A template of another owner kind needs the owners of that kind.
    if (list == TCiselniky::Sablony && m_listsOpen) {
        // Owners are requested only when the kind differs from the last one requested, or when
        // none has been requested yet, since an unset property also reads as 0. With no templates,
        // kind 0 is used. While the lists are closed (during construction), nothing is requested.
        const int kind = any ? int(query->AsIntegerDef(u"TypSablony"_s, 0)) : 0;
        if (m_owner->property("kind").toInt() != kind || !m_owner->property("kind").isValid()) {
            m_owner->setProperty("kind", kind);
            m_ownerLoader->Request(kind);
        }
    }
}

// Writes the widget's value into the list's current row and posts it. When there is no row, the
// field is absent, the number does not parse or the post fails, the widget is given the row's
// value again instead.
void TFormCiselniky::Commit(const TBinding &binding)
{
    if (m_refreshing)
        return;
    TADOQueryX *query = m_lists->Query(binding.list);
    if (!query->HasRecords() || !query->FieldExists(binding.field)) {
        Refresh(binding.list);
        return;
    }
    QVariant value;
    switch (binding.kind) {
    case TKind::Text:
        value = static_cast<QLineEdit *>(binding.widget)->text();
        break;
    case TKind::Number: {
        const QString text = static_cast<QLineEdit *>(binding.widget)->text();
        // An empty number edit stores 0, not null.
        if (text.trimmed().isEmpty()) {
            value = 0;
            break;
        }
        const std::optional<double> number = TCiselniky::ParseLimit(text);
        if (!number) {
            ShowWarning(u"\""_s + text + u"\" není číslo."_s);
            Refresh(binding.list);
            return;
        }
        value = *number;
        break;
    }
    case TKind::Combo:
        value = static_cast<QComboBox *>(binding.widget)->currentData();
        break;
    case TKind::Radio:
        value = binding.group->checkedId();
        break;
    case TKind::Check:
        value = static_cast<QCheckBox *>(binding.widget)->isChecked() ? 1 : 0;
        break;
    }
    const QVariant old = query->Value(binding.field);
    // Unchanged values are not posted. Texts, combos, radios and checks compare by their text.
    // Numbers compare as doubles, so typing 12.50 over a stored 12.5 writes nothing.
    if (old.isValid() && TADOQueryX::ValueText(old) == TADOQueryX::ValueText(value)
        && binding.kind != TKind::Number)
        return;
    if (binding.kind == TKind::Number && old.isValid() && old.toDouble() == value.toDouble())
        return;
    query->SetValue(binding.field, value);
    // A price-list field goes through CompleteVat with the name of the field that changed, before
    // the post.
    if (binding.list == TCiselniky::Cenik)
        TCiselniky::CompleteVat(query, binding.field);
    // On a failed post the edit is cancelled, so the query is not left in edit state, and the
    // widgets show the stored row again.
    if (!query->Post()) {
        query->Cancel();
        Refresh(binding.list);
        return;
    }
    // Names shown beside a chosen key, and the owners of a new kind.
    if (binding.field == u"Chod_Id"_s || binding.field == u"Stredisko_Id"_s)
        query->RefreshKeep();
    // A new template kind refreshes the templates, and the end of Refresh then requests the owners
    // of that kind.
    if (binding.list == TCiselniky::Sablony && binding.field == u"TypSablony"_s)
        Refresh(TCiselniky::Sablony);
}

// Answers for a kind that is no longer current are dropped. ok is not checked, so the owners are
// replaced by whatever list came back. Refreshing the templates afterwards selects the row's owner
// in the new items.
void TFormCiselniky::OnOwnersLoaded(int kind, const TCiselniky::TCodeList &owners, bool ok)
{
    Q_UNUSED(ok);
    if (m_owner->property("kind").toInt() != kind)
        return;
    const QSignalBlocker block(m_owner);
    m_owner->clear();
    for (const auto &[key, text] : owners)
        m_owner->addItem(text, key);
    Refresh(TCiselniky::Sablony);
}

void TFormCiselniky::UpdateActions()
{
    for (int list = 0; list < TCiselniky::ListCount; ++list) {
        // A list's grid becomes read-only, and its add and delete actions are disabled (and with
        // them the buttons), when the user may not edit that list.
        const bool editable = TCiselniky::CanEdit(m_rights, TCiselniky::TList(list));
        if (TDBGridX *grid = m_grids.value(list))
            grid->SetReadOnly(!editable);
        for (QAction *action : {m_addActions.value(list), m_deleteActions.value(list)})
            if (action)
                action->setEnabled(editable);
    }
    for (auto it = m_guarded.cbegin(); it != m_guarded.cend(); ++it) {
        // Widgets guarded under right 0 are always enabled. The rest follow HasRight, checked
        // again on each tab change.
        const bool editable = it.key() == 0 || m_rights.HasRight(it.key());
        for (QWidget *widget : it.value())
            widget->setEnabled(editable);
    }
}

bool TFormCiselniky::OpenLists()
{
    // The flag is set before anything is refreshed, so refreshing the templates already requests
    // their owners.
    m_listsOpen = true;
    const bool ok = m_lists->Open();
    // The combos are filled before the lists are refreshed, so each one can select its row's code.
    FillCourseCombos();
    FillFirmCombos();
    FillCentreCombo();
    const auto month = TCiselniky::MonthOf(TCanteenClock::Today());
    m_from->setDate(month.first);
    m_to->setDate(month.second);
    for (int list = 0; list < TCiselniky::ListCount; ++list)
        Refresh(TCiselniky::TList(list));
    // The grids are sized for the rows they show now.
    for (TDBGridX *grid : std::as_const(m_grids))
        grid->resizeColumnsToContents();
    UpdateActions();
    // Returns whether the lists opened; combos, dates and actions are set up even when they did
    // not. Run ignores this result.
    return ok;
}

int TFormCiselniky::Run()
{
    OpenLists();
    return exec();
}

void TFormCiselniky::done(int result)
{
    // Whatever is still being typed is posted before the lists close.
    if (QWidget *focus = focusWidget())
        focus->clearFocus();
    if (m_listsOpen) {
        m_lists->Close();
        // Cleared so that the destructor does not close the lists a second time.
        m_listsOpen = false;
    }
    QDialog::done(result);
}

void TFormCiselniky::ApplyCreditLimit()
{
    m_lists->ApplyCreditLimit(m_limit->text(), m_freeAccount->isChecked());
}

void TFormCiselniky::Recalculate()
{
    // The recalculation runs synchronously. The button is disabled for its duration, and progress
    // texts go to the status bar through the callback.
    m_recalculate->setEnabled(false);
    m_lists->Recalculate(m_prices, m_from->date(), m_to->date(),
                         [this](const QString &text) { m_status.SetStatus(text); });
    m_recalculate->setEnabled(true);
}

void TFormCiselniky::AddRow(TCiselniky::TList list)
{
    // The new row is typed into at once, also after a click on the button.
    if (m_lists->AddRow(list))
        if (TDBGridX *grid = m_grids.value(list))
            grid->setFocus();
}

void TFormCiselniky::DeleteRow(TCiselniky::TList list)
{
    m_lists->DeleteRow(list);
}

// Shows the document number the current payment method would give now. A row still being edited is
// posted first, so the number uses what was typed; a failed post is not reported. With no methods
// nothing is shown.
void TFormCiselniky::TestFormat()
{
    TADOQueryX *methods = m_lists->Query(TCiselniky::ZpusobyPlatby);
    if (!methods->HasRecords())
        return;
    if (methods->IsEditing())
        methods->Post();
    ShowInfo(TCisloDokladu::ForMethod(int(methods->AsIntegerDef(u"ZpusobPlatby_Id"_s, 0))));
}

#include "moc_TFormCiselniky.cpp"
