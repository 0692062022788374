#include "reports/TPreviewForm.h"

#include "base/TDialogs.h"
#include "reports/TPagePainter.h"
#include "reports/TReportFile.h"
#include "reports/TCsvWriter.h"
#include "reports/TXlsxWriter.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScrollBar>
#include <QStatusBar>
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
        TPagePainter::PaintPage(painter, *m_view->m_page, Unit(m_view->m_zoom, this));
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

void TPageView::SetPage(const TReportPage *page, int zoom)
{
    m_page = page;
    m_zoom = zoom;
    const double unit = TPageSheet::Unit(zoom, m_sheet);
    m_sheet->resize(int(TBuiltReport::PageWidth * unit), int(TBuiltReport::PageHeight * unit));
    m_sheet->update();
}

int TPageView::PageWidthZoom() const
{
    const double unitAt100 = TPageSheet::Unit(100, m_sheet);
    const int width = viewport()->width() - 4;
    return int(100.0 * width / (TBuiltReport::PageWidth * unitAt100));
}

void TPageView::wheelEvent(QWheelEvent *event)
{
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
    add(u"Zvětšit"_s, QKeySequence(Qt::KeypadModifier | Qt::Key_Plus), [this] { SetZoom(m_zoom + 20); });
    add(u"Zmenšit"_s, QKeySequence(Qt::KeypadModifier | Qt::Key_Minus), [this] { SetZoom(m_zoom - 20); });
    add(u"Zavřít náhled"_s, QKeySequence(Qt::Key_Escape), [this] { reject(); });
    toolBar = fileBar;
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
    m_page = std::clamp(index, 0, std::max(0, int(m_report.pages.size()) - 1));
    Refresh();
}

void TPreviewForm::SetZoom(int zoom)
{
    m_zoom = std::clamp(zoom, 20, 400);
    Refresh();
}

void TPreviewForm::Refresh()
{
    const int count = int(m_report.pages.size());
    m_view->SetPage(count > 0 ? &m_report.pages.at(m_page) : nullptr, m_zoom);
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
    QString file = ChooseSaveFile(caption, QDir::homePath(), QString(), filter);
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
    // An opened report is shown from its first page at the page's width.
    SetZoom(m_view->PageWidthZoom());
}

void TPreviewForm::SaveReport()
{
    const QString file =
        ChooseTarget(u"Uložit"_s, u"Sestavy QRP (*.qrp);;Všechny soubory (*)"_s, u".qrp"_s);
    if (file.isEmpty())
        return;
    const QString message = TReportFile::Save(file, m_report, m_texts);
    if (!message.isEmpty())
        ShowError(message);
}

void TPreviewForm::SavePdf()
{
    const QString file = ChooseTarget(u"Uložit jako PDF"_s, u"PDF (*.pdf)"_s, u".pdf"_s);
    if (file.isEmpty())
        return;
    const QString message = TPagePainter::WritePdf(m_report, file);
    if (!message.isEmpty())
        ShowError(message);
}

void TPreviewForm::SaveXlsx()
{
    const QString file =
        ChooseTarget(u"Uložit jako sešit XLSX"_s, u"Sešit XLSX (*.xlsx)"_s, u".xlsx"_s);
    if (file.isEmpty())
        return;
    const QString message = TXlsxWriter::Write(m_report, m_texts, file);
    if (!message.isEmpty())
        ShowError(message);
}

void TPreviewForm::SaveCsv()
{
    const QString file =
        ChooseTarget(u"Uložit jako tabulku CSV"_s, u"Tabulka CSV (*.csv)"_s, u".csv"_s);
    if (file.isEmpty())
        return;
    const QString message = TCsvWriter::Write(m_report, file, {});
    if (!message.isEmpty())
        ShowError(message);
}

#include "moc_TPreviewForm.cpp"
