/*
 * Dialog that lists the chips no period holds and assigns the selected one to a validity period
 * through TCipy. ShowModal calls Open, which reads the list only when it is not already open, runs
 * the dialog, and closes the list afterwards unless "Otevřená DB" is ticked, so a kept list is
 * reused at the next opening. While the grid is read-only an event filter turns typed characters
 * into a search in the current column; ticking "Uvolnit" makes the grid editable and leaves the
 * keys to it. Buttons are found again by caption, so the captions passed to Button must match
 * those given in the constructor.
 */
#include "TFormCipy.h"

#include "TCipy.h"
#include "TImportCipu.h"
#include "base/TDialogs.h"
#include "base/TGlobalStatus.h"
#include "controls/TDBGridX.h"
#include "data/TADOQueryX.h"
#include "users/RightsCatalogue.h"

#include <QCheckBox>
#include <QDir>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The chip list: editable in place only in its code and number, never in its key or in the
// state's text (the state is the chip editor's).
class TChipGrid : public TDBGridX
{
public:
    using TDBGridX::TDBGridX;

protected:
    // Refuses the editor for the id and state columns; any other column is left to the base grid.
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override
    {
        // The bound check keeps Columns().at() in range for a column beyond the declared ones.
        if (index.isValid() && index.column() < Columns().size()
            && (Columns().at(index.column()).field == u"Cip_Id"_s
                || Columns().at(index.column()).field == u"Stav"_s))
            return false;
        return TDBGridX::edit(index, trigger, event);
    }
};

} // namespace

TFormCipy::TFormCipy(TCipy &cipy, std::function<bool(int)> hasRight, QWidget *parent)
    : QDialog(parent)
    , m_cipy(cipy)
    , m_hasRight(std::move(hasRight))
    , m_list(new TADOQueryX(this, u"qCipy"_s))
{
    setWindowTitle(u"Seznam čipů"_s);
    auto *layout = new QVBoxLayout(this);
    m_searchLabel = new QLabel(this);
    m_searchLabel->setMinimumHeight(m_searchLabel->fontMetrics().height());
    QFont bold = m_searchLabel->font();
    bold.setBold(true);
    m_searchLabel->setFont(bold);
    layout->addWidget(m_searchLabel);

    m_grid = new TChipGrid(this);
    m_grid->SetDataSet(m_list);
    QList<TDBGridColumn> columns;
    for (const auto &[field, title] :
         {std::pair{u"Cip_Id"_s, u"ID"_s}, std::pair{u"CipPoradCislo"_s, u"Pořadové"_s},
          std::pair{u"CipKod"_s, u"Kód čipu"_s}, std::pair{u"Stav"_s, u"Stav"_s}}) {
        TDBGridColumn column;
        column.field = field;
        column.title = title;
        column.width = 110;
        columns.append(column);
    }
    m_grid->SetColumns(columns);
    m_grid->SetXDMOptions(TDBGridX::xdmoColorSel | TDBGridX::xdmoTitleSort);
    m_grid->SetColorSel(QColor(Qt::yellow));
    // Read-only is also the mode in which the event filter handles search keys.
    m_grid->SetReadOnly(true);
    m_grid->installEventFilter(this);
    layout->addWidget(m_grid, 1);

    auto *checks = new QHBoxLayout;
    m_edit = new QCheckBox(u"Uvolnit"_s, this);
    m_keepOpen = new QCheckBox(u"Otevřená DB"_s, this);
    checks->addWidget(m_edit);
    checks->addWidget(m_keepOpen);
    checks->addStretch(1);
    layout->addLayout(checks);
    connect(m_edit, &QCheckBox::toggled, this, [this](bool on) {
        // A search typed so far is dropped whenever the mode changes.
        SetSearch({});
        m_grid->SetReadOnly(!on);
    });

    auto *buttons = new QHBoxLayout;
    auto button = [this, buttons](const QString &caption, auto slot) {
        auto *b = new QPushButton(caption, this);
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
        m_buttons.append(b);
        return b;
    };
    QPushButton *assign = button(u"Přiřadit čip"_s, &TFormCipy::AssignSelected);
    assign->setDefault(true);
    button(u"Zavrit"_s, &TFormCipy::reject);
    buttons->addStretch(1);
    button(u"Import čipů"_s, &TFormCipy::ImportChips);
    layout->addLayout(buttons);

    setTabOrder(m_grid, assign);
    setTabOrder(assign, Button(u"Zavrit"_s));
    setTabOrder(Button(u"Zavrit"_s), Button(u"Import čipů"_s));
    setTabOrder(Button(u"Import čipů"_s), m_edit);
    setTabOrder(m_edit, m_keepOpen);
    resize(520, 520);
}

TFormCipy::~TFormCipy() = default;

QPushButton *TFormCipy::Button(const QString &caption) const
{
    for (QPushButton *b : m_buttons) {
        if (b->text() == caption)
            return b;
    }
    return nullptr;
}

void TFormCipy::ReadList()
{
    TGlobalStatus *status = m_cipy.Context().status;
    if (status)
        status->SetStatus(u"Otevírám databázi volných čipů"_s);
    m_list->OpenText(TCipy::FreeChipsStatement());
    if (status)
        status->ClearStatus();
}

void TFormCipy::Open(int periodId)
{
    m_periodId = periodId;
    m_assigned = false;
    SetSearch({});
    // A list kept open from an earlier showing is reused as it is.
    if (!m_list->Active())
        ReadList();
    UpdateActions();
    m_grid->setFocus();
}

bool TFormCipy::ShowModal(int periodId)
{
    Open(periodId);
    exec();
    // m_assigned is reset in Open and set only by AssignSelected, so the result tells whether this
    // showing assigned a chip.
    if (!m_keepOpen->isChecked())
        m_list->Close();
    return m_assigned;
}

void TFormCipy::UpdateActions()
{
    // Without a rights function the import stays disabled.
    Button(u"Import čipů"_s)->setEnabled(m_hasRight && m_hasRight(Right::ChipImport));
}

void TFormCipy::AssignSelected()
{
    // The Enter that ends the editing of a cell reaches the default button too: it only ends
    // the editing.
    if (m_grid->indexWidget(m_grid->currentIndex()))
        return;
    // A pending in-place edit is posted first; when posting fails the dialog stays open.
    if (m_list->IsEditing() && !m_list->Post())
        return;
    if (!m_list->Active() || !m_list->HasRecords())
        return;
    m_assigned = m_cipy.AssignChip(m_periodId, m_list->AsInteger(u"Cip_Id"_s));
    // A list kept open must not offer the chip just handed out.
    if (m_assigned && m_keepOpen->isChecked())
        m_list->Requery();
    // The dialog closes after any attempt, a refused assignment included.
    accept();
}

void TFormCipy::reject()
{
    // Escape first clears a search in progress; only the next one closes the dialog.
    if (!m_search.isEmpty()) {
        SetSearch({});
        return;
    }
    if (m_list->IsEditing())
        m_list->Cancel();
    QDialog::reject();
}

void TFormCipy::ImportChips()
{
    UpdateActions();
    // The right is read again at the click; without it nothing is imported.
    if (!Button(u"Import čipů"_s)->isEnabled())
        return;
    const QString file = ChooseOpenFile(u"Otevřít soubor čipů"_s, QDir::homePath(),
                                        u"Text (*.txt);;Všechny soubory (*.*)"_s);
    if (file.isEmpty())
        return;
    // The callback reads the list again, so imported chips appear in it.
    TImportCipu::Run(file, m_cipy.Context().status, [this] { ReadList(); });
}

void TFormCipy::SetSearch(const QString &text)
{
    m_search = text;
    m_searchLabel->setText(text);
}

void TFormCipy::TypeSearch(const QString &typed)
{
    // Each key extends the search, so typing "1" then "2" looks for "12", not "2".
    SetSearch(m_search + typed);
    const QModelIndex current = m_grid->currentIndex();
    const QList<TDBGridColumn> columns = m_grid->Columns();
    // Without a current cell the first column is searched.
    const int column = current.isValid() ? current.column() : 0;
    if (column >= columns.size() || !m_list->HasRecords())
        return;
    const int field = m_list->FieldIndex(columns.at(column).field);
    const int row = field < 0 ? -1 : m_list->FindTyped(field, m_search);
    // The row found counts from 0 and the record number from 1, hence the +1; with no match the
    // current row stays.
    if (row >= 0)
        m_list->SetRecNo(row + 1);
}

bool TFormCipy::eventFilter(QObject *watched, QEvent *event)
{
    // While the chips are edited in place, typing edits them.
    if (watched != m_grid || event->type() != QEvent::KeyPress || !m_grid->ReadOnly())
        return QDialog::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        // The search ends; the Enter goes on to "Přiřadit čip".
        SetSearch({});
        // Returning false lets the key go on, so Enter still reaches the default button.
        return false;
    }
    const QString text = key->text();
    // Only printable characters without Ctrl, Alt or Meta feed the search, and they are consumed;
    // shortcuts and navigation keys pass on to the grid.
    if (!text.isEmpty() && text.at(0).isPrint()
        && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        TypeSearch(text);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

#include "moc_TFormCipy.cpp"
