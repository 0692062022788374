#pragma once

#include "TCellProps.h"
#include "TGridRules.h"

#include <QPixmap>
#include <QTableView>

class QAbstractButton;
class TStringGridHeader;
class TStringGridModel;

// A string grid whose cells carry their own colours, font style, alignment and program values,
// and whose look follows a small rule language matched against each cell at every painting
// (the order grid and the import preview). Cells are addressed (column, row) with the fixed
// row and column counted, as the windows address them; at most one row and one column are
// fixed, shown as headers that stay in place while the cells scroll.
class TStringGridX : public QTableView
{
    Q_OBJECT

public:
    explicit TStringGridX(QWidget *parent = nullptr);
    ~TStringGridX() override;

    TStringGridModel *Model() const { return m_model; }

    int ColCount() const;
    void SetColCount(int count);
    int RowCount() const;
    void SetRowCount(int count);
    int FixedCols() const;
    void SetFixedCols(int count);
    int FixedRows() const;
    void SetFixedRows(int count);

    QString Cells(int col, int row) const;
    void SetCells(int col, int row, const QString &text);
    const TCellProps &CellProps(int col, int row) const;
    void SetCellProps(int col, int row, const TCellProps &props);

    int DefaultColWidth() const { return m_defaultColWidth; }
    void SetDefaultColWidth(int width);
    int DefaultRowHeight() const { return m_defaultRowHeight; }
    void SetDefaultRowHeight(int height);
    int ColWidth(int col) const;
    void SetColWidth(int col, int width);
    int RowHeight(int row) const;
    void SetRowHeight(int row, int height);
    // Widths and heights applied in order from the first column or row.
    QList<int> GridCWidths() const { return m_gridCWidths; }
    void SetGridCWidths(const QList<int> &widths);
    QList<int> GridRHeigths() const { return m_gridRHeights; }
    void SetGridRHeigths(const QList<int> &heights);
    // Every row as high as the grid's font needs.
    bool AutoHeight() const { return m_autoHeight; }
    void SetAutoHeight(bool on);

    // The selected cell, -1 when there is none.
    int Col() const;
    int Row() const;
    void SetCurrentCell(int col, int row);
    void MoveCurrentCell(int cols, int rows);

    QColor Color() const { return m_color; }
    void SetColor(const QColor &color);
    QColor FixedColor() const { return m_fixedColor; }
    void SetFixedColor(const QColor &color);
    QColor FontColor() const { return m_fontColor; }
    void SetFontColor(const QColor &color);

    QStringList GridRules() const { return m_rules.Lines(); }
    void SetGridRules(const QStringList &lines);
    QString Napoveda() const { return m_napoveda; }
    void SetNapoveda(const QString &text) { m_napoveda = text; }
    // Texts of the first row from the first column on.
    QStringList Titles() const { return m_titles; }
    void SetTitles(const QStringList &titles);

    QColor SelColor() const { return m_selColor; }
    void SetSelColor(const QColor &color);
    TSelOpt SelTitles() const { return m_selTitles; }
    void SetSelTitles(const TSelOpt &option);
    TSelOpt SelColRows() const { return m_selColRows; }
    void SetSelColRows(const TSelOpt &option);

    bool AutoInvalidate() const { return m_autoInvalidate; }
    void SetAutoInvalidate(bool on) { m_autoInvalidate = on; }
    // The cell under the pointer becomes the selected one without a click.
    bool MouseMoveSelect() const { return m_mouseMoveSelect; }
    void SetMouseMoveSelect(bool on);
    // Drawn behind the cells that have the grid's colour.
    QPixmap BGImage() const { return m_bgImage; }
    void SetBGImage(const QPixmap &image);

    bool Editing() const;
    void SetEditing(bool on);
    bool ArrowKeysLeaveEditor() const { return m_arrowKeysLeaveEditor; }
    void SetArrowKeysLeaveEditor(bool on) { m_arrowKeysLeaveEditor = on; }

    // The cell's properties after the rules have been applied to it.
    const TCellProps &CellLook(int col, int row);
    // The background the cell is painted with, the selection included.
    QColor PaintColor(int col, int row);
    void Invalidate();

    // Paints one cell, fixed or not, as the grid shows it (for its delegate and headers).
    void PaintCell(QPainter *painter, const QRect &rect, int col, int row, bool drawLines);

signals:
    // The operator typed a text into a cell.
    void CellEdited(int col, int row, const QString &text);
    void CellSelected(int col, int row);

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void Changed();
    void ApplySizes();
    void ApplyTitles();
    void ResizeLists();
    TGridLookDefaults LookDefaults() const;

    TStringGridModel *m_model = nullptr;
    TStringGridHeader *m_top = nullptr;
    TStringGridHeader *m_left = nullptr;
    QAbstractButton *m_corner = nullptr;

    TGridRules m_rules;
    QString m_napoveda;
    QStringList m_titles;
    QColor m_color = Qt::white;
    QColor m_fixedColor = QColor(240, 240, 240);
    QColor m_fontColor = Qt::black;
    QColor m_selColor = QColor(0, 0, 128);
    TSelOpt m_selTitles;
    TSelOpt m_selColRows;

    int m_defaultColWidth = 64;
    int m_defaultRowHeight = 24;
    QList<int> m_colWidths;
    QList<int> m_rowHeights;
    QList<int> m_gridCWidths;
    QList<int> m_gridRHeights;
    bool m_autoHeight = false;
    bool m_autoInvalidate = true;
    bool m_mouseMoveSelect = false;
    bool m_arrowKeysLeaveEditor = false;
    QPixmap m_bgImage;
};
