#pragma once

#include "reports/TBuiltReport.h"
#include "reports/TReportTexts.h"

#include <QDialog>
#include <QScrollArea>

#include <functional>

class QAction;
class QLabel;
class QLineEdit;
class QSpinBox;
class QPrinter;

// Shows one page of a built report at a zoom, scrolled by the wheel and by dragging.
class TPageView : public QScrollArea
{
    Q_OBJECT

public:
    explicit TPageView(QWidget *parent = nullptr);

    // The page and the size of its sheet in tenths of a millimetre.
    void SetPage(const TReportPage *page, int zoom, QSize sheet = {TBuiltReport::PageWidth,
                                                                   TBuiltReport::PageHeight});
    // The zoom at which the page fills the view's width; at which it shows whole.
    int PageWidthZoom() const;
    int WholePageZoom() const;
    // Marks a found text (none: an empty rectangle), in tenths of a millimetre, and scrolls to it.
    void SetHighlight(const QRect &area);

signals:
    // Ctrl with the wheel: steps up (positive) or down.
    void ZoomSteps(int steps);

protected:
    void wheelEvent(QWheelEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_sheet = nullptr;
    const TReportPage *m_page = nullptr;
    int m_zoom = 100;
    QSize m_sheetSize{TBuiltReport::PageWidth, TBuiltReport::PageHeight};
    QRect m_highlight;
    QPoint m_dragFrom;
    bool m_dragging = false;

    friend class TPageSheet;
};

// The preview window of every report: pages, zoom, print, printer set-up, open and save of a
// prepared report, PDF and XLSX. Modal to its caller.
class TPreviewForm : public QDialog
{
    Q_OBJECT

public:
    TPreviewForm(TBuiltReport report, TReportTexts texts, QWidget *parent = nullptr);
    ~TPreviewForm() override;

    int PageIndex() const { return m_page; }
    int Zoom() const { return m_zoom; }
    const TBuiltReport &Report() const { return m_report; }
    // The status panels' texts, left to right.
    QStringList PanelTexts() const;
    TPageView *PageView() const { return m_view; }
    QAction *Action(const QString &text) const;
    // Whether the report went to a printer from this window.
    bool Printed() const { return m_printed; }

    void ShowPage(int index);
    void SetZoom(int zoom);
    // "Zvětšit" (positive steps) and "Zmenšit": from step to step of 25, 50, 75, 100, 125,
    // 150, 200 … %; a zoom between the steps goes to the nearest one in that direction.
    void ZoomStep(int steps);
    static int NextZoom(int zoom, int steps);
    void PrintReport();
    void PrinterSetup();
    void OpenReport();
    void SaveReport();
    void SavePdf();
    void SaveXlsx();
    void SaveCsv();
    // The next (or previous) text item holding the search field's text, from the one found
    // last, over every page; false when there is none.
    bool FindText(bool forward = true);
    QLineEdit *SearchField() const { return m_search; }
    QSpinBox *PageField() const { return m_pageField; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void Refresh();
    QString ChooseTarget(const QString &caption, const QString &filter, const QString &suffix);
    // Runs a writing of the report on a worker while the window stays painted, takes no input
    // and shows the percentage written; the message of `write` (empty: done) is shown after.
    void WriteInBackground(const std::function<QString(const std::function<void(int)> &)> &write);

    TBuiltReport m_report;
    TReportTexts m_texts;
    int m_page = 0;
    int m_zoom = 100;
    TPageView *m_view = nullptr;
    QSpinBox *m_pageField = nullptr;
    QLineEdit *m_search = nullptr;
    // The page and item of the text found last; -1: none yet.
    int m_foundPage = -1;
    int m_foundItem = -1;
    QList<QLabel *> m_panels;
    QPrinter *m_printer = nullptr;
    bool m_printerChosen = false;
    bool m_printed = false;
    bool m_fitted = false;
};
