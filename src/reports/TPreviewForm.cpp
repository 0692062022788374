#include "reports/TPreviewForm.h"

#include "base/TDialogs.h"
#include "data/TBackgroundWork.h"
#include "reports/TPagePainter.h"
#include "reports/TReportFile.h"
#include "reports/TCsvWriter.h"
#include "reports/TXlsxWriter.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

// The page itself, painted by the one page painter at the view's zoom.
class TPageSheet : public QWidget
{
public:
    explicit TPageSheet(TPageView *view) : QWidget(view), m_view(view) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        if (!m_view->m_page)
            return;
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        const double unit = Unit(m_view->m_zoom, this);
        TPagePainter::PaintPage(painter, *m_view->m_page, unit);
        if (!m_view->m_highlight.isEmpty()) {
            const QRect &h = m_view->m_highlight;
            painter.fillRect(QRectF(h.x() * unit, h.y() * unit, h.width() * unit, h.height() * unit),
                             QColor(255, 200, 0, 110));
        }
    }

public:
    static double Unit(int zoom, const QWidget *widget)
    {
        return zoom / 100.0 * widget->logicalDpiX() / 254.0;
    }

private:
    TPageView *m_view;
};

TPageView::TPageView(QWidget *parent) : QScrollArea(parent)
{
    setBackgroundRole(QPalette::Dark);
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_sheet = new TPageSheet(this);
    setWidget(m_sheet);
    m_sheet->installEventFilter(this);
    m_sheet->setCursor(Qt::OpenHandCursor);
}

void TPageView::SetPage(const TReportPage *page, int zoom, QSize sheet)
{
    m_page = page;
    m_zoom = zoom;
    m_sheetSize = sheet;
    const double unit = TPageSheet::Unit(zoom, m_sheet);
    m_sheet->resize(int(sheet.width() * unit), int(sheet.height() * unit));
    m_sheet->update();
}

int TPageView::PageWidthZoom() const
{
    const double unitAt100 = TPageSheet::Unit(100, m_sheet);
    // A page as wide as the view is taller than it: the vertical scroll bar will take its part
    // of the width.
    const int bar = verticalScrollBar()->isVisible()
                        ? 0
                        : style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const int width = viewport()->width() - 4 - bar;
    return int(100.0 * width / (m_sheetSize.width() * unitAt100));
}

int TPageView::WholePageZoom() const
{
    const double unitAt100 = TPageSheet::Unit(100, m_sheet);
    const int height = viewport()->height() - 4;
    return std::min(PageWidthZoom(),
                    int(100.0 * height / (m_sheetSize.height() * unitAt100)));
}

void TPageView::SetHighlight(const QRect &area)
{
    m_highlight = area;
    m_sheet->update();
    if (area.isEmpty())
        return;
    const double unit = TPageSheet::Unit(m_zoom, m_sheet);
    const QPoint centre = (QPointF(area.center()) * unit).toPoint();
    ensureVisible(centre.x(), centre.y(), int(area.width() * unit / 2) + 20, 60);
}

void TPageView::wheelEvent(QWheelEvent *event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        const int steps = event->angleDelta().y() / 120;
        if (steps != 0)
            emit ZoomSteps(steps);
        event->accept();
        return;
    }
    // Each wheel step scrolls the page by 50 pixels in its direction.
    const int steps = event->angleDelta().y() / 120;
    verticalScrollBar()->setValue(verticalScrollBar()->value() - steps * 50);
    event->accept();
}

bool TPageView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_sheet) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() == Qt::LeftButton) {
                m_dragging = true;
                m_dragFrom = mouse->globalPosition().toPoint();
                m_sheet->setCursor(Qt::ClosedHandCursor);
                return true;
            }
        } else if (event->type() == QEvent::MouseMove && m_dragging) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            const QPoint now = mouse->globalPosition().toPoint();
            const QPoint delta = now - m_dragFrom;
            m_dragFrom = now;
            horizontalScrollBar()->setValue(horizontalScrollBar()->value() - delta.x());
            verticalScrollBar()->setValue(verticalScrollBar()->value() - delta.y());
            return true;
        } else if (event->type() == QEvent::MouseButtonRelease && m_dragging) {
            m_dragging = false;
            m_sheet->setCursor(Qt::OpenHandCursor);
            return true;
        }
    }
    return QScrollArea::eventFilter(watched, event);
}

TPreviewForm::TPreviewForm(TBuiltReport report, TReportTexts texts, QWidget *parent)
    : QDialog(parent), m_report(std::move(report)), m_texts(std::move(texts))
{
    setModal(true);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(m_report.title.isEmpty() ? u"Náhled"_s : m_report.title);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Two rows of tools, so that every action shows at 1024 pixels: pages and zoom, then the
    // outputs.
    auto *pageBar = new QToolBar(this);
    auto *fileBar = new QToolBar(this);
    for (QToolBar *bar : {pageBar, fileBar}) {
        bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
        layout->addWidget(bar);
    }
    QToolBar *toolBar = pageBar;
    m_view = new TPageView(this);
    layout->addWidget(m_view, 1);
    auto *status = new QStatusBar(this);
    status->setSizeGripEnabled(false);
    layout->addWidget(status);
    for (int i = 0; i < 6; ++i) {
        auto *panel = new QLabel(this);
        m_panels << panel;
        status->addWidget(panel);
    }
    m_panels[0]->setText(u"Počet stran :"_s);
    m_panels[2]->setText(u"Zobrazení :"_s);
    m_panels[4]->setText(u"Vytváření náhledu :"_s);
    // The report is laid out before the window opens.
    m_panels[5]->setText(u"100%"_s);

    auto add = [this, &toolBar](const QString &text, const QKeySequence &key, auto slot) {
        QAction *action = toolBar->addAction(text);
        action->setShortcut(key);
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    add(u"První stránka"_s, QKeySequence(Qt::Key_Home), [this] { ShowPage(0); });
    add(u"Předchozí stránka"_s, QKeySequence(Qt::Key_PageUp), [this] { ShowPage(m_page - 1); });
    add(u"Další stránka"_s, QKeySequence(Qt::Key_PageDown), [this] { ShowPage(m_page + 1); });
    add(u"Poslední stránka"_s, QKeySequence(Qt::Key_End),
        [this] { ShowPage(int(m_report.pages.size()) - 1); });
    m_pageField = new QSpinBox(this);
    m_pageField->setAccessibleName(u"Stránka"_s);
    m_pageField->setToolTip(u"Stránka"_s);
    m_pageField->setKeyboardTracking(false);
    toolBar->addWidget(m_pageField);
    connect(m_pageField, &QSpinBox::valueChanged, this, [this](int page) { ShowPage(page - 1); });
    QAction *zoomIn = add(u"Zvětšit"_s, QKeySequence(Qt::KeypadModifier | Qt::Key_Plus),
                          [this] { ZoomStep(1); });
    zoomIn->setShortcuts({QKeySequence(Qt::KeypadModifier | Qt::Key_Plus),
                          QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::Key_Plus)});
    QAction *zoomOut = add(u"Zmenšit"_s, QKeySequence(Qt::KeypadModifier | Qt::Key_Minus),
                           [this] { ZoomStep(-1); });
    zoomOut->setShortcuts({QKeySequence(Qt::KeypadModifier | Qt::Key_Minus),
                           QKeySequence(Qt::CTRL | Qt::Key_Minus), QKeySequence(Qt::Key_Minus)});
    add(u"Přizpůsobit šířce"_s, QKeySequence(), [this] { SetZoom(m_view->PageWidthZoom()); });
    add(u"Celá stránka"_s, QKeySequence(), [this] { SetZoom(m_view->WholePageZoom()); });
    connect(m_view, &TPageView::ZoomSteps, this, [this](int steps) { ZoomStep(steps); });
    add(u"Zavřít náhled"_s, QKeySequence(Qt::Key_Escape), [this] { reject(); });
    toolBar = fileBar;
    m_search = new QLineEdit(this);
    m_search->setPlaceholderText(u"Hledat"_s);
    m_search->setMaximumWidth(160);
    connect(m_search, &QLineEdit::returnPressed, this, [this] { FindText(true); });
    connect(m_search, &QLineEdit::textChanged, this, [this] {
        m_foundPage = -1;
        m_foundItem = -1;
        m_view->SetHighlight({});
    });
    add(u"Hledat"_s, QKeySequence(QKeySequence::Find), [this] {
        m_search->setFocus();
        m_search->selectAll();
    });
    toolBar->addWidget(m_search);
    add(u"Najít další"_s, QKeySequence(Qt::Key_F3), [this] { FindText(true); });
    add(u"Najít předchozí"_s, QKeySequence(Qt::SHIFT | Qt::Key_F3), [this] { FindText(false); });
    add(u"Tisk"_s, QKeySequence(), [this] { PrintReport(); });
    add(u"Nastavení tisku"_s, QKeySequence(), [this] { PrinterSetup(); });
    add(u"Otevřít"_s, QKeySequence(Qt::CTRL | Qt::Key_O), [this] { OpenReport(); });
    add(u"Uložit"_s, QKeySequence(Qt::CTRL | Qt::Key_S), [this] { SaveReport(); });
    add(u"Uložit jako PDF"_s, QKeySequence(), [this] { SavePdf(); });
    add(u"Uložit jako sešit XLSX"_s, QKeySequence(), [this] { SaveXlsx(); });
    add(u"Uložit jako tabulku CSV"_s, QKeySequence(), [this] { SaveCsv(); });

    resize(1000, 740);
    Refresh();
}

TPreviewForm::~TPreviewForm()
{
    delete m_printer;
}

QAction *TPreviewForm::Action(const QString &text) const
{
    for (QAction *action : findChildren<QAction *>())
        if (action->text() == text)
            return action;
    return nullptr;
}

QStringList TPreviewForm::PanelTexts() const
{
    QStringList texts;
    for (const QLabel *panel : m_panels)
        texts << panel->text();
    return texts;
}

void TPreviewForm::ShowPage(int index)
{
    const int page = std::clamp(index, 0, std::max(0, int(m_report.pages.size()) - 1));
    if (page != m_foundPage)
        m_view->SetHighlight({});
    m_page = page;
    Refresh();
}

void TPreviewForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A page wider than the window (a report across) opens in its whole width: its right edge
    // carries the period's dates and the columns that end each row.
    if (!m_fitted) {
        m_fitted = true;
        if (const int fit = m_view->PageWidthZoom(); fit > 0 && fit < m_zoom)
            SetZoom(fit);
    }
}

int TPreviewForm::NextZoom(int zoom, int steps)
{
    // The sizes a reader expects: half, three quarters, the page's own, and on to twice it.
    static constexpr int kSteps[] = {20, 25, 33, 50, 75, 100, 125, 150, 200, 300, 400};
    for (; steps > 0; --steps) {
        const int *next = std::upper_bound(std::begin(kSteps), std::end(kSteps), zoom);
        zoom = next == std::end(kSteps) ? kSteps[std::size(kSteps) - 1] : *next;
    }
    for (; steps < 0; ++steps) {
        const int *below = std::lower_bound(std::begin(kSteps), std::end(kSteps), zoom);
        zoom = below == std::begin(kSteps) ? kSteps[0] : *(below - 1);
    }
    return zoom;
}

void TPreviewForm::ZoomStep(int steps)
{
    SetZoom(NextZoom(m_zoom, steps));
}

void TPreviewForm::SetZoom(int zoom)
{
    m_zoom = std::clamp(zoom, 20, 400);
    Refresh();
    // The text found stays in sight at the new size.
    if (m_foundPage == m_page && m_foundItem >= 0) {
        const TPageItem &item = m_report.pages.at(m_page).items.at(m_foundItem);
        m_view->SetHighlight(QRect(item.x, item.y, std::max(item.w, 1), std::max(item.h, 1)));
    }
}

bool TPreviewForm::FindText(bool forward)
{
    const QString text = m_search->text().trimmed();
    QVector<std::pair<int, int>> hits;
    for (int p = 0; p < m_report.pages.size() && !text.isEmpty(); ++p) {
        const QVector<TPageItem> &items = m_report.pages.at(p).items;
        for (int i = 0; i < items.size(); ++i)
            if (items.at(i).kind == TPageItem::Text
                && items.at(i).text.contains(text, Qt::CaseInsensitive))
                hits.append({p, i});
    }
    if (hits.isEmpty()) {
        m_view->SetHighlight({});
        return false;
    }
    // Items stand in the page's order of building; the next one after the last found wraps
    // round to the first.
    const std::pair<int, int> last{m_foundPage, m_foundItem};
    qsizetype at = 0;
    if (m_foundPage < 0) {
        at = forward ? 0 : hits.size() - 1;
    } else if (forward) {
        at = std::upper_bound(hits.begin(), hits.end(), last) - hits.begin();
        if (at == hits.size())
            at = 0;
    } else {
        at = std::lower_bound(hits.begin(), hits.end(), last) - hits.begin() - 1;
        if (at < 0)
            at = hits.size() - 1;
    }
    m_foundPage = hits.at(at).first;
    m_foundItem = hits.at(at).second;
    ShowPage(m_foundPage);
    const TPageItem &item = m_report.pages.at(m_foundPage).items.at(m_foundItem);
    m_view->SetHighlight(QRect(item.x, item.y, std::max(item.w, 1), std::max(item.h, 1)));
    return true;
}

void TPreviewForm::Refresh()
{
    const int count = int(m_report.pages.size());
    m_view->SetPage(count > 0 ? &m_report.pages.at(m_page) : nullptr, m_zoom,
                    {m_report.Width(), m_report.Height()});
    {
        const QSignalBlocker quiet(m_pageField);
        m_pageField->setRange(count > 0 ? 1 : 0, count);
        m_pageField->setValue(count > 0 ? m_page + 1 : 0);
    }
    m_panels[1]->setText(u"%1 / %2"_s.arg(count > 0 ? m_page + 1 : 0).arg(count));
    m_panels[3]->setText(u"%1 %"_s.arg(m_zoom));
}

void TPreviewForm::PrinterSetup()
{
    if (!m_printer)
        m_printer = new QPrinter(QPrinter::HighResolution);
    QPrintDialog dialog(m_printer, this);
    dialog.setWindowTitle(u"Nastavení tisku"_s);
    dialog.setMinMax(1, int(m_report.pages.size()));
    if (dialog.exec() == QDialog::Accepted)
        m_printerChosen = true;
}

void TPreviewForm::PrintReport()
{
    if (!m_printerChosen) {
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        if (info.isNull()) {
            ShowWarning(u"Není nastavena žádná tiskárna."_s);
            return;
        }
        delete m_printer;
        m_printer = new QPrinter(info, QPrinter::HighResolution);
    }
    if (TPagePainter::Print(m_report, *m_printer))
        m_printed = true;
    else
        ShowError(u"Sestavu nelze vytisknout na tiskárně %1."_s.arg(m_printer->printerName()));
}

QString TPreviewForm::ChooseTarget(const QString &caption, const QString &filter,
                                   const QString &suffix)
{
    // The report's own name is offered, "Faktura_2026-001.pdf", never an empty field.
    QString file
        = ChooseSaveFile(caption, QDir::homePath(), m_report.SuggestedFileName(suffix), filter);
    if (!file.isEmpty() && !file.endsWith(suffix, Qt::CaseInsensitive)
        && !QFileInfo(file).fileName().contains(u'.'))
        file += suffix;
    return file;
}

void TPreviewForm::OpenReport()
{
    const QString file = ChooseOpenFile(u"Otevřít"_s, QDir::homePath(),
                                        u"Sestavy QRP (*.qrp);;Všechny soubory (*)"_s);
    if (file.isEmpty())
        return;
    TBuiltReport report;
    TReportTexts texts;
    const QString message = TReportFile::Open(file, report, texts);
    if (!message.isEmpty()) {
        ShowWarning(message);
        return;
    }
    m_report = std::move(report);
    m_texts = std::move(texts);
    setWindowTitle(m_report.title.isEmpty() ? u"Náhled"_s : m_report.title);
    m_page = 0;
    m_foundPage = -1;
    m_foundItem = -1;
    m_view->SetHighlight({});
    // An opened report is shown from its first page at the page's width.
    SetZoom(m_view->PageWidthZoom());
}

void TPreviewForm::WriteInBackground(
    const std::function<QString(const std::function<void(int)> &)> &write)
{
    m_panels[4]->setText(u"Ukládání :"_s);
    m_panels[5]->setText(u"0%"_s);
    setEnabled(false);
    QLabel *percent = m_panels[5];
    // The report is not changed while it is written: the window takes no input meanwhile.
    auto progress = [percent](int value) {
        TBackgroundWork::OnUserInterfaceThread(
            [percent, value] { percent->setText(u"%1%"_s.arg(value)); });
    };
    QString message;
    TBackgroundWork::Run([&] { message = write(progress); });
    // The last percentages are still queued: they go first, so the panels end as they began.
    QCoreApplication::sendPostedEvents(QCoreApplication::instance(), QEvent::MetaCall);
    setEnabled(true);
    m_panels[4]->setText(u"Vytváření náhledu :"_s);
    m_panels[5]->setText(u"100%"_s);
    if (!message.isEmpty())
        ShowError(message);
}

void TPreviewForm::SaveReport()
{
    const QString file =
        ChooseTarget(u"Uložit"_s, u"Sestavy QRP (*.qrp);;Všechny soubory (*)"_s, u".qrp"_s);
    if (file.isEmpty())
        return;
    WriteInBackground([&](const std::function<void(int)> &) {
        return TReportFile::Save(file, m_report, m_texts);
    });
}

void TPreviewForm::SavePdf()
{
    const QString file = ChooseTarget(u"Uložit jako PDF"_s, u"PDF (*.pdf)"_s, u".pdf"_s);
    if (file.isEmpty())
        return;
    WriteInBackground([&](const std::function<void(int)> &progress) {
        return TPagePainter::WritePdf(m_report, file, progress);
    });
}

void TPreviewForm::SaveXlsx()
{
    const QString file =
        ChooseTarget(u"Uložit jako sešit XLSX"_s, u"Sešit XLSX (*.xlsx)"_s, u".xlsx"_s);
    if (file.isEmpty())
        return;
    WriteInBackground([&](const std::function<void(int)> &) {
        return TXlsxWriter::Write(m_report, m_texts, file);
    });
}

void TPreviewForm::SaveCsv()
{
    const QString file =
        ChooseTarget(u"Uložit jako tabulku CSV"_s, u"Tabulka CSV (*.csv)"_s, u".csv"_s);
    if (file.isEmpty())
        return;
    WriteInBackground([&](const std::function<void(int)> &) {
        return TCsvWriter::Write(m_report, file, {});
    });
}

#include "moc_TPreviewForm.cpp"
