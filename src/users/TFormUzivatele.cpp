/*
 * Manages operators and their rights in one dialog. A table over the users query shows only the
 * names, and two lists show the selected operator's assigned and available rights, which m_editor
 * holds. Row and right clicks, the << and >> buttons and Ok all change m_editor, and ShowLists
 * then redraws both lists. m_shownId records whose rights the editor holds, and before anything
 * replaces them SaveIfChanged offers to save or discard, or, when closing, to stay. One operator
 * dialog is reused for adding and editing, and afterwards the query is re-read with the same
 * operator selected.
 */
#include "TFormUzivatele.h"

#include "TFormUzivatel.h"
#include "TOperators.h"
#include "base/TDialogs.h"
#include "base/TProgram.h"
#include "data/TADOQueryX.h"
#include "data/TQueryModel.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TFormUzivatele::TFormUzivatele(QWidget *parent)
    : QDialog(parent)
    , m_query(new TADOQueryX(this, u"qUsers"_s))
    , m_model(new TQueryModel(m_query, this))
    , m_operatorDialog(new TFormUzivatel(this))
{
    setWindowTitle(u"Uživatelská práva"_s);

    auto *usersBox = new QGroupBox(u" Uživatelé "_s, this);
    auto *usersLayout = new QVBoxLayout(usersBox);
    auto *toolbar = new QHBoxLayout;
    m_edit = new QPushButton(u"Opravit"_s, usersBox);
    m_add = new QPushButton(u"Přidat"_s, usersBox);
    m_delete = new QPushButton(u"Smazat"_s, usersBox);
    toolbar->addWidget(m_edit);
    toolbar->addWidget(m_add);
    toolbar->addWidget(m_delete);
    toolbar->addStretch();
    m_view = new QTableView(usersBox);
    // The view only displays the model; selecting a row is handled through SelectRow, not by
    // editing in the table.
    m_view->setModel(m_model);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Single whole-row selection matches the single current record of the query.
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->verticalHeader()->hide();
    m_view->horizontalHeader()->setStretchLastSection(true);
    usersLayout->addLayout(toolbar);
    usersLayout->addWidget(m_view);

    auto *rightsBox = new QGroupBox(u"Nastavení"_s, this);
    auto *rightsLayout = new QHBoxLayout(rightsBox);
    auto *assignedColumn = new QVBoxLayout;
    m_assigned = new QListWidget(rightsBox);
    assignedColumn->addWidget(new QLabel(u"Přiřazená práva :"_s, rightsBox));
    assignedColumn->addWidget(m_assigned);
    auto *moveColumn = new QVBoxLayout;
    auto *all = new QPushButton(u"<<"_s, rightsBox);
    auto *none = new QPushButton(u">>"_s, rightsBox);
    auto *ok = new QPushButton(u"Ok"_s, rightsBox);
    moveColumn->addStretch();
    moveColumn->addWidget(all);
    moveColumn->addWidget(none);
    moveColumn->addStretch();
    moveColumn->addWidget(ok);
    auto *availableColumn = new QVBoxLayout;
    m_available = new QListWidget(rightsBox);
    availableColumn->addWidget(new QLabel(u"Dostupná práva :"_s, rightsBox));
    availableColumn->addWidget(m_available);
    rightsLayout->addLayout(assignedColumn);
    rightsLayout->addLayout(moveColumn);
    rightsLayout->addLayout(availableColumn);

    auto *boxes = new QHBoxLayout;
    boxes->addWidget(usersBox, 1);
    boxes->addWidget(rightsBox, 2);
    auto *close = new QPushButton(u"Zavřít"_s, this);
    close->setAutoDefault(false);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(boxes, 1);
    layout->addLayout(bottom);
    // Esc and "Zavřít" close the window; the buttons beside the lists never take Enter or Esc.
    for (QPushButton *button : {all, none, ok, m_edit, m_add, m_delete})
        button->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    // The jmeno column gets the header Jméno; the model reset handler below hides all other
    // columns.
    m_model->SetTitle(u"jmeno"_s, u"Jméno"_s);
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        // Only the name is shown, under its Czech title.
        for (int c = 0; c < m_model->columnCount(); ++c)
            m_view->setColumnHidden(c, m_query->Field(c).name.compare(u"jmeno"_s, Qt::CaseInsensitive) != 0);
    });
    // A click goes through SelectRow, so leaving an operator with changed rights asks first.
    connect(m_view, &QTableView::clicked, this, [this](const QModelIndex &index) { SelectRow(index.row()); });
    connect(m_view, &QTableView::doubleClicked, this, [this] {
        // A double-click on an empty list opens nothing.
        if (m_query->HasRecords())
            EditOperator();
    });
    connect(m_assigned, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { ToggleRight(item->text()); });
    connect(m_available, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { ToggleRight(item->text()); });
    // << assigns every right and >> removes every right; neither is stored until Ok or the
    // question on leaving.
    connect(all, &QPushButton::clicked, this, &TFormUzivatele::AssignAll);
    connect(none, &QPushButton::clicked, this, &TFormUzivatele::RemoveAll);
    connect(ok, &QPushButton::clicked, this, &TFormUzivatele::SaveRights);
    connect(m_edit, &QPushButton::clicked, this, &TFormUzivatele::EditOperator);
    connect(m_add, &QPushButton::clicked, this, &TFormUzivatele::AddOperator);
    connect(m_delete, &QPushButton::clicked, this, &TFormUzivatele::DeleteOperator);
}

TFormUzivatele::~TFormUzivatele() = default;

int TFormUzivatele::ShowModal()
{
    // The table is re-read before each exec, so every opening shows the current state of the users
    // table.
    ReadOperators();
    return exec();
}

int TFormUzivatele::CurrentId() const
{
    // -1 means no operator; SaveRights and SaveIfChanged do nothing for it.
    return m_query->HasRecords() ? m_query->AsInteger(u"id"_s) : -1;
}

void TFormUzivatele::UpdateCommands()
{
    const bool any = m_query->HasRecords();
    m_delete->setEnabled(any);
    m_edit->setEnabled(any);
}

void TFormUzivatele::ReadOperators(int selectId)
{
    TOperators::OpenWithRights(*m_query);
    // With the default -1 no Locate is done, and the query stays on the record where opening it
    // left it.
    if (selectId >= 0)
        m_query->Locate(u"id"_s, selectId);
    UpdateCommands();
    ShowOperator();
}

void TFormUzivatele::ShowOperator()
{
    m_shownId = CurrentId();
    if (m_query->HasRecords()) {
        // RecNo counts from 1 and view rows from 0, so record 3 selects row 2.
        m_view->selectRow(m_query->RecNo() - 1);
        // The stravne column holds the operator's rights text, which the editor turns into the two
        // lists.
        m_editor.Load(m_query->AsString(u"stravne"_s));
    } else {
        // With no operators the editor loads an empty text, and the lists show whatever the editor
        // derives from it.
        m_editor.Load(QString());
    }
    ShowLists();
}

void TFormUzivatele::ShowLists()
{
    m_assigned->clear();
    m_assigned->addItems(m_editor.Assigned());
    m_available->clear();
    m_available->addItems(m_editor.Available());
    // Every right's whole text shows: the lists are as wide as their longest text.
    const int width = qMax(m_assigned->sizeHintForColumn(0), m_available->sizeHintForColumn(0))
                      + 2 * m_assigned->frameWidth() + 24;
    // When both lists are empty the earlier minimum width stays.
    if (m_editor.Assigned().size() + m_editor.Available().size() > 0) {
        m_assigned->setMinimumWidth(width);
        m_available->setMinimumWidth(width);
    }
}

void TFormUzivatele::SelectRow(int row)
{
    // m_moving blocks re-entry while SetRecNo moves the query, and a click on the current row does
    // nothing; for example, row 0 while RecNo is 1 returns at once.
    if (m_moving || row + 1 == m_query->RecNo())
        return;
    // The question comes before the query moves, while m_shownId still names the operator whose
    // rights are in the editor.
    SaveIfChanged();
    m_moving = true;
    m_query->SetRecNo(row + 1);
    m_moving = false;
    // While the program starts the list only fills; the rights are shown once it runs.
    if (TProgram::Started())
        ShowOperator();
}

void TFormUzivatele::ToggleRight(const QString &caption)
{
    m_editor.Toggle(caption);
    ShowLists();
}

void TFormUzivatele::AssignAll()
{
    m_editor.AssignAll();
    ShowLists();
}

void TFormUzivatele::RemoveAll()
{
    m_editor.RemoveAll();
    ShowLists();
}

bool TFormUzivatele::SaveRights()
{
    // With no operator shown there is nothing to save, and false is returned.
    if (m_shownId < 0)
        return false;
    const QString text = m_editor.TextToSave();
    // When the update fails the editor is not reloaded and keeps the edited rights.
    if (!TOperators::SaveRights(m_shownId, text))
        return false;
    // The logged-in operator's own rights change at his next log-in, not now.
    m_editor.Load(text);
    m_query->RefreshKeep();
    return true;
}

TFormUzivatele::TAnswer TFormUzivatele::SaveIfChanged()
{
    // With no operator shown, or no change reported by the editor, nothing is asked and the result
    // counts as No.
    if (m_shownId < 0 || !m_editor.Changed())
        return TAnswer::No;
    const TDialogAnswer answer = ShowDialog(
        u"Práva byla změněna. Uložit ?"_s, TMsgDlgType::Confirmation,
        {TMsgDlgBtn::Yes, TMsgDlgBtn::No, TMsgDlgBtn::Cancel}, {}, false, {},
        {u"Ano"_s, u"Ne"_s, u"Storno"_s});
    // Yes saves through SaveRights, the same path as the Ok button.
    if (answer.result == mrYes) {
        SaveRights();
        return TAnswer::Yes;
    }
    if (answer.result == mrNo) {
        // No reloads the rights stored in the table, dropping the edits from the editor.
        m_editor.Load(TOperators::StoredRights(m_shownId));
        return TAnswer::No;
    }
    // Any other result counts as Cancel, which only done acts on.
    return TAnswer::Cancel;
}

void TFormUzivatele::AddOperator()
{
    SaveIfChanged();
    // The current operator is remembered so the list returns to him after re-reading; the new
    // operator is not selected.
    const int keep = CurrentId();
    m_operatorDialog->Open(0, TFormUzivatel::Add);
    m_operatorDialog->exec();
    // The list is re-read whether the operator dialog saved anything or not.
    ReadOperators(keep);
}

void TFormUzivatele::EditOperator()
{
    if (!m_query->HasRecords())
        return;
    SaveIfChanged();
    const int id = CurrentId();
    m_operatorDialog->Open(id, TFormUzivatel::Edit);
    m_operatorDialog->exec();
    // Locating by id keeps the edited operator selected even when a new name moves him in the name
    // order.
    ReadOperators(id);
}

void TFormUzivatele::DeleteOperator()
{
    if (!m_query->HasRecords())
        return;
    // The name is read before deleting, for the confirmation text.
    const QString name = m_query->AsString(u"jmeno"_s);
    // No is the default answer, so just pressing Enter keeps the operator.
    if (!ConfirmYesNo(FormatText(u"Skutečně odstranit uživatele : \"%0:s\" ?"_s, {name}),
                      TDefaultAnswer::No))
        return;
    TOperators::Delete(CurrentId());
    // After a delete the list is re-read with no operator chosen to select.
    ReadOperators();
}

void TFormUzivatele::done(int result)
{
    // Zavřít, Esc and closing the window all pass through done; Cancel in the question keeps the
    // dialog open.
    if (SaveIfChanged() == TAnswer::Cancel)
        return;
    QDialog::done(result);
}

#include "moc_TFormUzivatele.cpp"
