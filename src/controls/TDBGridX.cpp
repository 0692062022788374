/*
 * Shows a query in a table view through TDBGridModel and TDBGridDelegate, and keeps the view's
 * current cell and the query's current record in step both ways. currentChanged moves the query;
 * the query's row change and every model reset call FollowQuery to move the view; m_following
 * stops each from echoing the other. Column widths and visibility live in the model's columns:
 * ApplyColumns copies them to the header after each reset, and header resizes copy them back
 * unless m_applying is set. Cell colours come from CellLook through DecideCellLook.
 */
#include "TDBGridX.h"

#include "GridColors.h"
#include "TDBGridDelegate.h"
#include "TGridLayout.h"
#include "base/ColorRoutines.h"
#include "base/TextRoutines.h"
#include "data/TADOQueryX.h"
#include "data/TQueryModel.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QToolTip>

using namespace Qt::StringLiterals;

TDBGridX::TDBGridX(QWidget *parent)
    : QTableView(parent)
    , m_model(new TDBGridModel(this))
    , m_rowColor(ColorFromBgr(3524863))
{
    setModel(m_model);
    setItemDelegate(new TDBGridDelegate(this));
    // One cell selected at a time; with single item selection a title click leaves the current
    // record alone instead of selecting the column.
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    verticalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);

    // Sorting happens only with xdmoTitleSort, but TitleClick is emitted either way.
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (m_options.testFlag(xdmoTitleSort))
            SortByColumn(column);
        // The header flips its arrow on every click; it shows the query's sort instead.
        UpdateSortIndicator();
        emit TitleClick(column);
    });
    connect(horizontalHeader(), &QHeaderView::sectionDoubleClicked, this,
            &TDBGridX::FitColumnWidth);
    connect(horizontalHeader(), &QHeaderView::customContextMenuRequested, this,
            [this](const QPoint &pos) {
                if (!m_options.testFlag(xdmoPopupMenu))
                    return;
                // logicalIndexAt gives -1 outside any section, where no menu opens.
                const int column = horizontalHeader()->logicalIndexAt(pos);
                if (column >= 0)
                    ColumnMenu(column)->popup(horizontalHeader()->mapToGlobal(pos));
            });
    connect(horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int column, int, int width) {
                // Sizes set by ApplyColumns are skipped, since they came from the model already. A
                // width of 0 is not stored, because 0 means not yet sized.
                if (!m_applying && width > 0)
                    m_model->SetColumnWidth(column, width);
            });
    // Every reset (open, post, sort, new columns) rebuilds the header's sections and drops the
    // current index: widths, visibility and the current record are put back from the columns
    // and the query.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        ApplyColumns();
        FollowQuery();
        UpdateSortIndicator();
    });
    UpdateEditTriggers();
}

TDBGridX::~TDBGridX() = default;

void TDBGridX::SetDataSet(TADOQueryX *query)
{
    // Connections to the previous query are dropped so it no longer moves this grid.
    for (const QMetaObject::Connection &c : std::as_const(m_queryConnections))
        disconnect(c);
    m_queryConnections.clear();
    // Read before the query is replaced, so the grid reports the old query's close and then the
    // new one's open, and listeners see the switch as a close followed by an open.
    const bool wasActive = m_query && m_query->Active();
    m_query = query;
    m_model->SetQuery(query);
    if (query) {
        // The query's own open and close are passed on as the grid's signals.
        m_queryConnections << connect(query, &TADOQueryX::AfterOpen, this, &TDBGridX::AfterOpen)
                           << connect(query, &TADOQueryX::AfterClose, this, &TDBGridX::AfterClose)
                           << connect(m_model->QueryModel(), &TQueryModel::CurrentRowChanged, this,
                                      [this] { FollowQuery(); });
        // Editability follows the read-only setting, as SetReadOnly does for later changes.
        m_model->QueryModel()->SetEditable(!m_readOnly);
    }
    if (wasActive)
        emit AfterClose();
    if (query && query->Active())
        emit AfterOpen();
}

TADOQueryX *TDBGridX::DataSet() const
{
    return m_query;
}

void TDBGridX::SetColumns(const QList<TDBGridColumn> &columns)
{
    m_model->SetColumns(columns);
}

void TDBGridX::SetDefaultColumns()
{
    m_model->SetDefaultColumns();
}

QString TDBGridX::LayoutText() const
{
    TGridLayout layout;
    layout.anchor = m_columnResize;
    const QList<TDBGridColumn> columns = m_model->Columns();
    for (int i = 0; i < columns.size(); ++i) {
        const TDBGridColumn &c = columns.at(i);
        layout.columns.append(
            {c.title, c.field, i, c.width > 0 ? c.width : DefaultWidth(i), c.visible});
    }
    return layout.Text();
}

void TDBGridX::SetLayoutText(const QString &text)
{
    const TGridLayout layout = TGridLayout::FromText(text);
    QList<TDBGridColumn> columns = m_model->Columns();
    // Column by column as the text lists them; each one is then moved to its position, so a
    // later column of the text may shift an earlier one, as saving never produces.
    for (int i = 0; i < layout.columns.size(); ++i) {
        const TGridLayoutColumn &saved = layout.columns.at(i);
        // A text listing more columns than the grid has adds empty ones; columns past the text's
        // count stay as they are.
        if (i >= columns.size())
            columns.append(TDBGridColumn());
        TDBGridColumn &c = columns[i];
        // An empty saved title keeps the current one, but the field is taken even when empty.
        if (!saved.title.isEmpty())
            c.title = saved.title;
        c.field = saved.field;
        c.width = saved.width;
        c.visible = saved.visible;
        // Text produced by LayoutText saves index i at position i, so each move lands in place and
        // the order stands; the index is clamped to the list.
        columns.move(i, qBound(0, saved.index, int(columns.size()) - 1));
    }
    // One reset for the whole layout, after which ApplyColumns puts the widths and visibility on
    // the header.
    m_model->SetColumns(columns);
    SetColumnResize(layout.anchor);
}

void TDBGridX::SetColumnResize(bool on)
{
    m_columnResize = on;
    // Fixed keeps the operator from resizing any column; ApplyColumns reapplies the same mode
    // after each reset.
    horizontalHeader()->setSectionResizeMode(on ? QHeaderView::Interactive : QHeaderView::Fixed);
}

void TDBGridX::SetXDMOptions(TXDMOptions options)
{
    m_options = options;
    // The indicator shows only when titles sort.
    horizontalHeader()->setSortIndicatorShown(options.testFlag(xdmoTitleSort));
    UpdateSortIndicator();
    // Edit triggers depend on find-as-you-type, so they are set again here.
    UpdateEditTriggers();
    UpdateBackground();
    // Turning find-as-you-type off drops any text typed so far.
    if (!options.testFlag(xdmoFindRec))
        ClearFindText();
    viewport()->update();
}

void TDBGridX::SetAlternateColor(const QColor &color)
{
    m_alternateColor = color;
    viewport()->update();
}

void TDBGridX::SetColorRow(const QColor &color)
{
    m_colorRow = color;
    viewport()->update();
}

void TDBGridX::SetColorSel(const QColor &color)
{
    m_colorSel = color;
    viewport()->update();
}

void TDBGridX::SetColorFind(const QColor &color)
{
    m_colorFind = color;
    viewport()->update();
}

void TDBGridX::SetColorEnter(const QColor &color)
{
    m_colorEnter = color;
    // The enter colour becomes the viewport's base only while the grid has focus, so the palette
    // is recomputed.
    UpdateBackground();
}

void TDBGridX::SetBoolFields(const QStringList &lines)
{
    m_boolFieldLines = lines;
    m_boolFields.clear();
    for (const QString &line : lines) {
        // Each line reads field, true text, false text: "Done,A,N" marks field Done with "A" for
        // true and "N" for false. Missing texts read as empty, a line with no field name is
        // skipped, and a later line for the same field replaces an earlier one.
        const QStringList items = SplitDelimitedText(line, u',');
        if (items.isEmpty() || items.at(0).isEmpty())
            continue;
        m_boolFields.insert(items.at(0).toLower(), {items.value(1), items.value(2)});
    }
    viewport()->update();
}

void TDBGridX::SetCheckBoxesOnBoolean(bool on)
{
    m_checkBoxes = on;
    viewport()->update();
}

void TDBGridX::SetRowColorBoolField(const QString &field)
{
    m_rowColorField = field;
    viewport()->update();
}

void TDBGridX::SetRowColorOnBoolean(const QColor &color)
{
    m_rowColor = color;
    viewport()->update();
}

QCursor TDBGridX::TitleMouseCursor() const
{
    return horizontalHeader()->cursor();
}

void TDBGridX::SetTitleMouseCursor(const QCursor &cursor)
{
    horizontalHeader()->setCursor(cursor);
}

void TDBGridX::SetReadOnly(bool on)
{
    m_readOnly = on;
    // The query model exists only while a query is set; SetDataSet applies the setting when a
    // query comes.
    if (m_model->QueryModel())
        m_model->QueryModel()->SetEditable(!on);
    UpdateEditTriggers();
    UpdateBackground();
}

void TDBGridX::SetBGImage(const QPixmap &image)
{
    m_bgImage = image;
    viewport()->update();
}

QString TDBGridX::SortFld() const
{
    return m_query ? m_query->SortField() : QString();
}

void TDBGridX::SortByColumn(int column)
{
    const QString field = m_model->Column(column).field;
    // Nothing happens without an open query, or for a column that shows no field of the result.
    if (!m_query || !m_query->Active() || field.isEmpty() || m_model->FieldIndex(column) < 0)
        return;
    const bool sameField = m_query->SortField().compare(field, Qt::CaseInsensitive) == 0;
    // Clicking the field already sorted ascending sorts it descending; any other click sorts
    // ascending. Example: with A ascending, a click on A sorts descending, another click on A
    // sorts ascending, and a click on B sorts ascending.
    m_query->Sort(field, sameField && !m_query->SortDescending());
}

void TDBGridX::FitColumnWidth(int column)
{
    // An empty list keeps the current width.
    if (column < 0 || column >= m_model->columnCount() || m_model->rowCount() == 0)
        return;
    const QFontMetrics metrics(CellFont());
    int widest = 0;
    for (int row = 0; row < m_model->rowCount(); ++row)
        widest = qMax(widest, metrics.horizontalAdvance(m_model->DisplayText(row, column)));
    // Measured in CellFont, which is bold when the selected cell is, plus 8 pixels; setting the
    // width reaches the model through sectionResized.
    setColumnWidth(column, widest + 8);
}

QMenu *TDBGridX::ColumnMenu(int column)
{
    // The previous menu is deleted each time one is built, so only one lives at a time.
    delete m_menu;
    m_menu = new QMenu(this);
    const QList<TDBGridColumn> columns = m_model->Columns();
    const QString title = m_model->Column(column).title;
    if (m_columnResize) {
        QMenu *all = m_menu->addMenu(u"Všechna pole"_s);
        // One submenu per column, hidden ones included; each show action carries its column's
        // index.
        for (int i = 0; i < columns.size(); ++i) {
            QMenu *one = all->addMenu(columns.at(i).title);
            QAction *show = one->addAction(u"Zobrazit"_s);
            show->setCheckable(true);
            show->setChecked(columns.at(i).visible);
            connect(show, &QAction::triggered, this, [this, i] { ToggleColumnVisible(i); });
            one->addAction(u"Obnovit"_s);
        }
        all->addSeparator();
        all->addAction(u"Zobrazit všecha pole"_s)->setEnabled(false);
        all->addAction(u"Skrýt všecha pole"_s)->setEnabled(false);
        m_menu->addSeparator();
        QAction *show = m_menu->addAction(u"Zobrazit sloupec \"%1\""_s.arg(title));
        show->setCheckable(true);
        show->setChecked(m_model->Column(column).visible);
        connect(show, &QAction::triggered, this, [this, column] { ToggleColumnVisible(column); });
        m_menu->addAction(u"Obnovit sloupec \"%1\""_s.arg(title));
        m_menu->addSeparator();
    }
    QAction *anchor = m_menu->addAction(u"Ukotvit vše"_s);
    anchor->setCheckable(true);
    // Checked while columns cannot be resized.
    anchor->setChecked(!m_columnResize);
    connect(anchor, &QAction::triggered, this, &TDBGridX::ToggleColumnResize);
    return m_menu;
}

bool TDBGridX::ToggleBoolean(const QModelIndex &index)
{
    QString trueValue;
    QString falseValue;
    // Toggling needs an editable grid with check boxes, an open query with records, and a column
    // listed in SetBoolFields.
    if (m_readOnly || !m_checkBoxes || !m_query || !m_query->HasRecords() || !index.isValid()
        || !IsBoolColumn(index.column(), &trueValue, &falseValue))
        return false;
    const QString field = m_model->Column(index.column()).field;
    // The query's record numbers start at 1, so grid row 0 is record 1.
    m_query->SetRecNo(index.row() + 1);
    // Any value other than the true text, an empty one included, counts as false and becomes true.
    // Example with "A" and "N": "a" becomes "N", and "" becomes "A".
    const bool isTrue = m_query->AsString(field).compare(trueValue, Qt::CaseInsensitive) == 0;
    if (!m_query->Edit())
        return false;
    m_query->SetValue(field, isTrue ? falseValue : trueValue);
    // A failed post is cancelled so the record does not stay in editing.
    if (!m_query->Post()) {
        m_query->Cancel();
        return false;
    }
    return true;
}

void TDBGridX::ClearFindText()
{
    if (m_findText.isEmpty())
        return;
    m_findText.clear();
    viewport()->update();
}

QString TDBGridX::CellHint(const QModelIndex &index) const
{
    // No hint while an editor is open, or for check box cells, which show no text.
    if (!index.isValid() || state() == QAbstractItemView::EditingState
        || (m_checkBoxes && IsBoolColumn(index.column())))
        return {};
    const QString text = m_model->DisplayText(index.row(), index.column());
    QFont f = font();
    // Measured with the cell's own boldness, so the selected cell gets a hint once its bold text
    // no longer fits.
    f.setBold(CellLook(index).bold);
    const int needed = QFontMetrics(f).horizontalAdvance(text) + 2;
    // The hint is the whole text, given only when the column is narrower than the text plus 2
    // pixels.
    return columnWidth(index.column()) < needed ? text : QString();
}

QFont TDBGridX::CellFont() const
{
    // The selected cell is painted bold: a column must hold its text that way too.
    QFont f = font();
    f.setBold(m_options.testFlag(xdmoColorSel));
    return f;
}

TDBGridX::TCellLook TDBGridX::CellLook(const QModelIndex &index) const
{
    // Listed in the order TDBGridColors declares its members.
    const TDBGridColors colors{BaseColor(),
                               palette().color(QPalette::Text),
                               palette().color(QPalette::Highlight),
                               palette().color(QPalette::HighlightedText),
                               m_rowColor,
                               m_colorFind,
                               m_colorSel,
                               m_colorRow,
                               m_alternateColor,
                               m_options.testFlag(xdmoColorSel),
                               m_options.testFlag(xdmoColorRow)};
    // An index outside the grid gets the look of a plain cell.
    if (!index.isValid())
        return DecideCellLook({}, colors);
    const QModelIndex current = currentIndex();
    const bool currentCell = index == current;
    // Rows 1, 3, 5 and so on count as odd, that is the second, fourth and sixth rows shown.
    TCellLook look = DecideCellLook(
        {currentCell, current.isValid() && index.row() == current.row(), RowFlagged(index.row()),
         currentCell && !m_findText.isEmpty(), index.row() % 2 == 1},
        colors);
    QString trueValue;
    if (m_checkBoxes && IsBoolColumn(index.column(), &trueValue)) {
        look.checkBox = true;
        // Checked when the shown text equals the true text exactly.
        look.checked = m_model->DisplayText(index.row(), index.column()) == trueValue;
    }
    return look;
}

bool TDBGridX::IsBoolColumn(int column, QString *trueValue, QString *falseValue) const
{
    const QString field = m_model->Column(column).field;
    if (field.isEmpty())
        return false;
    const auto it = m_boolFields.constFind(field.toLower());
    if (it == m_boolFields.constEnd())
        return false;
    if (trueValue)
        *trueValue = it->trueValue;
    if (falseValue)
        *falseValue = it->falseValue;
    return true;
}

void TDBGridX::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    // Remembered so FollowQuery and FindRecord keep the column when the current index is lost in a
    // reset.
    if (current.isValid())
        m_lastColumn = current.column();
    // The row and selection colours follow the current cell.
    viewport()->update();
    // While FollowQuery moves the view, the query already stands on that row, so nothing is sent
    // back.
    if (m_following || !current.isValid() || !m_query)
        return;
    if (current.row() != m_query->RecNo() - 1) {
        // Set around the move so the query's row change does not make FollowQuery move the view
        // again.
        m_following = true;
        m_query->SetRecNo(current.row() + 1);
        m_following = false;
    }
}

bool TDBGridX::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    // A boolean column is changed by clicking it, never typed into.
    if (index.isValid() && m_checkBoxes && IsBoolColumn(index.column()))
        return false;
    return QTableView::edit(index, trigger, event);
}

void TDBGridX::keyPressEvent(QKeyEvent *event)
{
    // Keys that move or end editing also end find-as-you-type, so the next typed character starts
    // a new search.
    switch (event->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        ClearFindText();
        break;
    default:
        break;
    }
    // With tab-on-enter, Enter moves focus to the next control and Shift+Enter to the previous
    // one, unless a cell is being edited.
    if (m_tabOnEnter && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && state() != QAbstractItemView::EditingState) {
        focusNextPrevChild(!event->modifiers().testFlag(Qt::ShiftModifier));
        event->accept();
        return;
    }
    const QString typed = event->text();
    // Printable text without Ctrl, Alt or Meta extends the search: typing "N" then "o" searches
    // for "No" in the current column.
    if (m_options.testFlag(xdmoFindRec) && !typed.isEmpty() && typed.at(0).isPrint()
        && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        m_findText += typed;
        FindRecord();
        viewport()->update();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void TDBGridX::mousePressEvent(QMouseEvent *event)
{
    ClearFindText();
    // The base handler runs first, so the click has made the cell current before the boolean
    // toggles.
    QTableView::mousePressEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    const QModelIndex index = indexAt(event->position().toPoint());
    // ToggleBoolean itself refuses when check boxes are off or the grid is read-only.
    if (index.isValid() && IsBoolColumn(index.column()))
        ToggleBoolean(index);
}

void TDBGridX::wheelEvent(QWheelEvent *event)
{
    // Always accepted, so the wheel never scrolls a parent; a handler that returns true takes over
    // the event.
    event->accept();
    if (OnMouseWheel && OnMouseWheel(event))
        return;
    if (!m_query || !m_query->HasRecords())
        return;
    // Each wheel event moves one record, whatever its size: rolling away from the operator goes
    // back, rolling towards goes forward.
    const int delta = event->angleDelta().y();
    if (delta > 0)
        m_query->Prior();
    else if (delta < 0)
        m_query->Next();
}

bool TDBGridX::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip && m_options.testFlag(xdmoHintCell)) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const QModelIndex index = indexAt(help->pos());
        const QString hint = CellHint(index);
        if (hint.isEmpty()) {
            QToolTip::hideText();
        } else {
            const QRect cell = visualRect(index);
            QToolTip::showText(viewport()->mapToGlobal(cell.topLeft()), hint, viewport(), cell);
        }
        // Returning true keeps the view's own tooltip from showing; passing the cell's rect hides
        // the hint once the pointer leaves that cell.
        return true;
    }
    return QTableView::viewportEvent(event);
}

void TDBGridX::focusInEvent(QFocusEvent *event)
{
    QTableView::focusInEvent(event);
    // BaseColor depends on focus, so the background changes when the grid gains or loses focus.
    UpdateBackground();
}

void TDBGridX::focusOutEvent(QFocusEvent *event)
{
    QTableView::focusOutEvent(event);
    UpdateBackground();
}

void TDBGridX::paintEvent(QPaintEvent *event)
{
    // Drawn first and then covered by every cell, each of which fills its own rectangle, so the
    // image shows only where there are no cells.
    if (!m_bgImage.isNull()) {
        QPainter painter(viewport());
        painter.drawPixmap(viewport()->rect(), m_bgImage);
    }
    QTableView::paintEvent(event);
}

void TDBGridX::ApplyColumns()
{
    // Stops sectionResized from writing these widths back while they are applied.
    m_applying = true;
    const QList<TDBGridColumn> columns = m_model->Columns();
    for (int i = 0; i < columns.size(); ++i) {
        int width = columns.at(i).width;
        // A column without a width gets its default, which is also stored so later layouts and
        // saving see it.
        if (width <= 0) {
            width = DefaultWidth(i);
            m_model->SetColumnWidth(i, width);
        }
        setColumnWidth(i, width);
        setColumnHidden(i, !columns.at(i).visible);
    }
    horizontalHeader()->setSectionResizeMode(m_columnResize ? QHeaderView::Interactive
                                                            : QHeaderView::Fixed);
    m_applying = false;
}

void TDBGridX::FollowQuery()
{
    if (!m_query || m_following)
        return;
    // The query moves its current record before it tells of new rows; until the reset that
    // follows, the view does not know them yet.
    const int row = m_query->RecNo() - 1;
    // The header's count is the view's row count, which can lag behind the query until the next
    // reset.
    if (row < 0 || row >= verticalHeader()->count() || m_model->columnCount() == 0)
        return;
    int column = qBound(0, m_lastColumn, m_model->columnCount() - 1);
    // Skips hidden columns forward, wrapping around: with four columns, column 3 remembered but
    // hidden and column 0 shown, the target becomes 0. If every column is hidden, the loop stops
    // after one round.
    for (int i = 0; i < m_model->columnCount() && isColumnHidden(column); ++i)
        column = (column + 1) % m_model->columnCount();
    const QModelIndex target = m_model->index(row, column);
    if (target == currentIndex())
        return;
    m_following = true;
    // m_following keeps currentChanged from setting the query's record back.
    selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect);
    m_following = false;
}

void TDBGridX::UpdateSortIndicator()
{
    const QString field = SortFld();
    int column = -1;
    if (!field.isEmpty()) {
        for (int i = 0; i < m_model->columnCount() && column < 0; ++i) {
            if (m_model->Column(i).field.compare(field, Qt::CaseInsensitive) == 0)
                column = i;
        }
    }
    // The column is -1 when no grid column shows the sort field, which leaves no arrow on any
    // title.
    horizontalHeader()->setSortIndicator(
        column, m_query && m_query->SortDescending() ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void TDBGridX::UpdateEditTriggers()
{
    // A read-only grid opens no editor by any gesture.
    if (m_readOnly) {
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        return;
    }
    EditTriggers triggers = QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed;
    // With find-as-you-type, typing searches instead of starting the editor.
    if (!m_options.testFlag(xdmoFindRec))
        triggers |= QAbstractItemView::AnyKeyPressed;
    setEditTriggers(triggers);
}

void TDBGridX::UpdateBackground()
{
    // The viewport's Base colour fills the area the cells do not cover.
    QPalette p = viewport()->palette();
    p.setColor(QPalette::Base, BaseColor());
    viewport()->setPalette(p);
    viewport()->update();
}

void TDBGridX::FindRecord()
{
    const QModelIndex current = currentIndex();
    // Falls back to the last current column when the view has no current cell.
    const int field = m_model->FieldIndex(current.isValid() ? current.column() : m_lastColumn);
    if (!m_query || field < 0)
        return;
    // FindTyped gives a 0-based row, and a negative row leaves the record where it is; moving the
    // record brings the view along through FollowQuery.
    const int row = m_query->FindTyped(field, m_findText);
    if (row >= 0)
        m_query->SetRecNo(row + 1);
}

void TDBGridX::ToggleColumnVisible(int column)
{
    // Goes through the layout text so the change takes the same path as loading a saved layout,
    // ending in a reset that hides or shows the column.
    TGridLayout layout = TGridLayout::FromText(LayoutText());
    if (column < 0 || column >= layout.columns.size())
        return;
    layout.columns[column].visible = !layout.columns.at(column).visible;
    SetLayoutText(layout.Text());
}

void TDBGridX::ToggleColumnResize()
{
    TGridLayout layout = TGridLayout::FromText(LayoutText());
    // Flips whether columns are anchored, through the layout text like ToggleColumnVisible.
    layout.anchor = !layout.anchor;
    SetLayoutText(layout.Text());
}

bool TDBGridX::RowFlagged(int row) const
{
    // With no colour field, no query, or a row outside the result, a row is never flagged.
    if (m_rowColorField.isEmpty() || !m_query || row < 0 || row >= m_query->RecordCount())
        return false;
    const int field = m_query->FieldIndex(m_rowColorField);
    if (field < 0)
        return false;
    const QVariant value = m_query->Rows().at(row).at(field);
    const auto listed = m_boolFields.constFind(m_rowColorField.toLower());
    if (listed != m_boolFields.constEnd())
        return TADOQueryX::ValueText(value).compare(listed->trueValue, Qt::CaseInsensitive) == 0;
    if (!value.isValid())
        return false;
    const QString text = TADOQueryX::ValueText(value).trimmed();
    bool isNumber = false;
    const double number = text.toDouble(&isNumber);
    // Otherwise a number is true when non-zero, and text only when it reads "true": "0" is false,
    // "1" and "-2" are true, and "yes" is false.
    return isNumber ? number != 0 : text.compare(u"true"_s, Qt::CaseInsensitive) == 0;
}

QColor TDBGridX::BaseColor() const
{
    // The enter colour applies only with xdmoColorOnEnter, while focused and editable.
    if (m_options.testFlag(xdmoColorOnEnter) && hasFocus() && !m_readOnly)
        return m_colorEnter;
    return palette().color(QPalette::Base);
}

int TDBGridX::DefaultWidth(int column) const
{
    // As wide as the title or the field's declared size (up to 30 characters), whichever is
    // more, the way a new list first shows.
    const QFontMetrics metrics(CellFont());
    // The heading as the header draws it (its font, margins and sort mark), whole even over an
    // empty list.
    int width = qMax(metrics.horizontalAdvance(m_model->Column(column).title) + 8,
                     horizontalHeader()->sectionSizeHint(column));
    const int field = m_model->FieldIndex(column);
    if (m_query && field >= 0) {
        // The declared size counts as at least 4 and at most 30 characters.
        const int chars = qBound(4, m_query->Field(field).size, 30);
        width = qMax(width, metrics.averageCharWidth() * chars + 8);
    }
    // Example: a 50-pixel title gives 58, while a 10-character field with 7-pixel characters gives
    // 78, the wider of the two unless the header's own hint is more; the result is kept between 24
    // and 300 pixels.
    return qBound(24, width, 300);
}

#include "moc_TDBGridX.cpp"
