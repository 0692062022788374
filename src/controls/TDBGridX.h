#pragma once

#include "TDBGridCellLook.h"
#include "TDBGridModel.h"

#include <QCursor>
#include <QHash>
#include <QPixmap>
#include <QPointer>
#include <QTableView>

#include <functional>

class QMenu;
class TADOQueryX;

// The data grid of the list windows: a table over a query whose current record follows the
// selected row, with title sorting, a column menu and a column layout text that windows save,
// find-as-you-type, boolean columns shown as check boxes, row and selection colouring, hints
// with the whole text of cut cells, and a mouse wheel that moves one record.
class TDBGridX : public QTableView
{
    Q_OBJECT

public:
    enum TXDMOption {
        xdmoColorOnEnter = 0x01,
        xdmoColorRow = 0x02,
        xdmoFindRec = 0x04,
        xdmoHintCell = 0x08,
        xdmoPopupMenu = 0x10,
        xdmoColorSel = 0x20,
        xdmoTitleSort = 0x40,
    };
    Q_DECLARE_FLAGS(TXDMOptions, TXDMOption)

    using TCellLook = ::TCellLook;

    explicit TDBGridX(QWidget *parent = nullptr);
    ~TDBGridX() override;

    using QTableView::edit;

    void SetDataSet(TADOQueryX *query);
    TADOQueryX *DataSet() const;
    TDBGridModel *GridModel() const { return m_model; }

    QList<TDBGridColumn> Columns() const { return m_model->Columns(); }
    void SetColumns(const QList<TDBGridColumn> &columns);
    void SetDefaultColumns();
    // The column layout text (titles, fields, positions, widths, visibility, resizing).
    QString LayoutText() const;
    void SetLayoutText(const QString &text);
    // Whether the operator may resize columns ("Anchor" of the layout text).
    bool ColumnResize() const { return m_columnResize; }
    void SetColumnResize(bool on);

    TXDMOptions XDMOptions() const { return m_options; }
    void SetXDMOptions(TXDMOptions options);
    QColor ColorRow() const { return m_colorRow; }
    void SetColorRow(const QColor &color);
    // The background of every second row (an invalid colour: all rows alike).
    QColor AlternateColor() const { return m_alternateColor; }
    void SetAlternateColor(const QColor &color);
    QColor ColorSel() const { return m_colorSel; }
    void SetColorSel(const QColor &color);
    QColor ColorFind() const { return m_colorFind; }
    void SetColorFind(const QColor &color);
    QColor ColorEnter() const { return m_colorEnter; }
    void SetColorEnter(const QColor &color);
    // Lines "field,true value,false value".
    QStringList BoolFields() const { return m_boolFieldLines; }
    void SetBoolFields(const QStringList &lines);
    bool CheckBoxesOnBoolean() const { return m_checkBoxes; }
    void SetCheckBoxesOnBoolean(bool on);
    // Rows whose boolean field is true are painted RowColorOnBoolean.
    QString RowColorBoolField() const { return m_rowColorField; }
    void SetRowColorBoolField(const QString &field);
    QColor RowColorOnBoolean() const { return m_rowColor; }
    void SetRowColorOnBoolean(const QColor &color);
    QCursor TitleMouseCursor() const;
    void SetTitleMouseCursor(const QCursor &cursor);
    // Enter moves to the next control, Shift+Enter to the previous one.
    bool TabOnEnter() const { return m_tabOnEnter; }
    void SetTabOnEnter(bool on) { m_tabOnEnter = on; }
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool on);
    QPixmap BGImage() const { return m_bgImage; }
    void SetBGImage(const QPixmap &image);
    // The field the data set is sorted by, empty when unsorted.
    QString SortFld() const;

    // Handles the wheel itself when it returns true; otherwise the wheel moves one record.
    std::function<bool(QWheelEvent *)> OnMouseWheel;

    // What a title click does: sorts by the column's field, the other way round on the next
    // click of the same field.
    void SortByColumn(int column);
    // What a double click on the title does.
    void FitColumnWidth(int column);
    // The column menu for a right click on the column's title; rebuilt on every call.
    QMenu *ColumnMenu(int column);
    // What a click on a boolean cell does; false when nothing was written.
    bool ToggleBoolean(const QModelIndex &index);
    QString FindText() const { return m_findText; }
    void ClearFindText();
    // The widest font a cell is painted with (bold where the selected cell is bold).
    QFont CellFont() const;
    // The whole text when the cell cuts it, else empty.
    QString CellHint(const QModelIndex &index) const;
    TCellLook CellLook(const QModelIndex &index) const;
    // The true and false value of a column listed in BoolFields.
    bool IsBoolColumn(int column, QString *trueValue = nullptr,
                      QString *falseValue = nullptr) const;

signals:
    // The data set became active or inactive.
    void AfterOpen();
    void AfterClose();
    void TitleClick(int column);

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    struct TBoolField
    {
        QString trueValue;
        QString falseValue;
    };

    void ApplyColumns();
    void FollowQuery();
    void UpdateSortIndicator();
    void UpdateEditTriggers();
    void UpdateBackground();
    void FindRecord();
    void ToggleColumnVisible(int column);
    void ToggleColumnResize();
    bool RowFlagged(int row) const;
    QColor BaseColor() const;
    int DefaultWidth(int column) const;

    TDBGridModel *m_model = nullptr;
    QPointer<TADOQueryX> m_query;
    QList<QMetaObject::Connection> m_queryConnections;
    QPointer<QMenu> m_menu;
    bool m_applying = false;
    bool m_following = false;
    int m_lastColumn = 0;

    TXDMOptions m_options;
    bool m_columnResize = true;
    QColor m_colorRow = QColor(0, 255, 255);
    QColor m_alternateColor;
    QColor m_colorSel = QColor(0, 0, 128);
    QColor m_colorFind = QColor(255, 255, 0);
    QColor m_colorEnter = QColor(255, 251, 240);
    QStringList m_boolFieldLines;
    QHash<QString, TBoolField> m_boolFields; // by lower-case field name
    bool m_checkBoxes = true;
    QString m_rowColorField;
    QColor m_rowColor;
    bool m_tabOnEnter = false;
    bool m_readOnly = false;
    QPixmap m_bgImage;
    QString m_findText;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TDBGridX::TXDMOptions)
