#include "TfBanky.h"

#include "TImportPlatby.h"
#include "TVypisyBanky.h"
#include "base/TDialogs.h"
#include "base/TProgram.h"
#include "controls/TDBGridDelegate.h"
#include "controls/TDBGridX.h"
#include "data/TADOQueryX.h"
#include "data/TBackgroundWork.h"
#include "data/TFormat.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMetaProperty>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QString kCaption = u"Bankovní operace"_s;

// The item grid: only the booking date, the symbol and the state are the operator's to change.
class TItemGrid : public TDBGridX
{
public:
    using TDBGridX::TDBGridX;

protected:
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override
    {
        if (index.isValid() && index.column() < Columns().size()) {
            const QString field = Columns().at(index.column()).field;
            if (field != u"Datum"_s && field != u"VariabilniSymbol"_s && field != u"StavImportu"_s)
                return false;
        }
        return TDBGridX::edit(index, trigger, event);
    }
};

// Refuses an edit the rules do not allow, saying why; the old value stays.
class TCheckedDelegate : public TDBGridDelegate
{
public:
    explicit TCheckedDelegate(TDBGridX *grid) : TDBGridDelegate(grid), m_grid(grid) {}

    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override
    {
        const QByteArray property = editor->metaObject()->userProperty().name();
        const QVariant value = editor->property(property.constData());
        const QString field = index.column() < m_grid->Columns().size()
                                  ? m_grid->Columns().at(index.column()).field
                                  : QString();
        const QString refusal = TVypisyBanky::CheckEdit(field, value);
        if (!refusal.isEmpty()) {
            ShowWarning(refusal);
            return;
        }
        TDBGridDelegate::setModelData(editor, model, index);
    }

private:
    TDBGridX *m_grid;
};

} // namespace

TfBanky::TfBanky(TBankyContext context, QWidget *parent)
    : QDialog(parent), m_context(std::move(context)), m_list(new TADOQueryX(this, u"qVypisy"_s))
{
    setWindowTitle(kCaption);
    auto *layout = new QVBoxLayout(this);
    m_pages = new QTabWidget(this);
    layout->addWidget(m_pages, 1);

    auto *page = new QWidget(m_pages);
    m_pages->addTab(page, u"Bankovní výpisy"_s);
    auto *pageLayout = new QVBoxLayout(page);
    auto *group = new QGroupBox(u"Výpisy"_s, page);
    pageLayout->addWidget(group, 1);
    auto *groupLayout = new QVBoxLayout(group);

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(u"Zobrazené platby :"_s, group));
    m_view = new QComboBox(group);
    m_view->addItems(TVypisyBanky::ViewNames());
    top->addWidget(m_view);
    top->addSpacing(24);
    top->addWidget(new QLabel(u"Vybrané datum výpisu :"_s, group));
    m_date = new QLabel(group);
    QFont bold = m_date->font();
    bold.setBold(true);
    m_date->setFont(bold);
    m_date->setMinimumWidth(90);
    top->addWidget(m_date);
    top->addStretch(1);
    groupLayout->addLayout(top);

    m_grid = new TItemGrid(group);
    m_grid->SetDataSet(m_list);
    QList<TDBGridColumn> columns;
    for (const auto &[field, title, width] :
         {std::tuple{u"VypisDatum"_s, u"Výpis"_s, 80}, std::tuple{u"Datum"_s, u"Datum"_s, 80},
          std::tuple{u"VariabilniSymbol"_s, u"V symbol"_s, 90},
          std::tuple{u"Poznamka"_s, u"Poznámka"_s, 220},
          std::tuple{u"Castka"_s, u"Částka"_s, 90}, std::tuple{u"Ucet"_s, u"Účet"_s, 130},
          std::tuple{u"KodBanky"_s, u"Banka"_s, 50}, std::tuple{u"StavImportu"_s, u"Stav"_s, 40}}) {
        TDBGridColumn column;
        column.field = field;
        column.title = title;
        column.width = width;
        if (field == u"Castka"_s)
            column.decimals = 2;
        columns.append(column);
    }
    m_grid->SetColumns(columns);
    m_grid->SetXDMOptions(TDBGridX::xdmoColorSel);
    m_grid->SetColorSel(QColor(Qt::yellow));
    m_grid->setItemDelegate(new TCheckedDelegate(m_grid));
    groupLayout->addWidget(m_grid, 1);

    auto *buttons = new QHBoxLayout;
    m_open = new QPushButton(u"Otevřít výpis"_s, group);
    m_pair = new QPushButton(u"Spárovat platby"_s, group);
    m_print = new QPushButton(u"Tisk"_s, group);
    for (QPushButton *button : {m_open, m_pair, m_print})
        buttons->addWidget(button);
    buttons->addStretch(1);
    m_progress = new QProgressBar(group);
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setMaximumWidth(200);
    m_progress->hide();
    buttons->addWidget(m_progress);
    groupLayout->addLayout(buttons);

    auto *bottom = new QHBoxLayout;
    m_count = new QLabel(this);
    m_status = new QLabel(this);
    bottom->addWidget(m_count);
    bottom->addSpacing(24);
    bottom->addWidget(m_status, 1);
    m_close = new QPushButton(u"Zavřít"_s, this);
    bottom->addWidget(m_close);
    layout->addLayout(bottom);

    connect(m_view, &QComboBox::activated, this, [this](int view) { SetView(view); });
    connect(m_open, &QPushButton::clicked, this, [this] { OpenStatement(); });
    connect(m_pair, &QPushButton::clicked, this, &TfBanky::PairPayments);
    connect(m_print, &QPushButton::clicked, this, &TfBanky::Print);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { CurrentMoved(); });
    resize(980, 640);
}

TfBanky::~TfBanky() = default;

void TfBanky::Run()
{
    SetView(ViewImported);
    exec();
}

int TfBanky::View() const
{
    return m_view->currentIndex();
}

void TfBanky::SetView(int view)
{
    m_view->setCurrentIndex(view);
    ReadList();
}

void TfBanky::ReadList()
{
    m_list->OpenText(TVypisyBanky::ViewStatement(View()));
    m_list->First();
    if (m_list->HasRecords())
        m_grid->setCurrentIndex(m_grid->model()->index(0, 0));
    CurrentMoved();
}

QString TfBanky::CountText() const
{
    return m_count->text();
}

void TfBanky::CurrentMoved()
{
    const QModelIndex current = m_grid->currentIndex();
    if (current.isValid() && m_list->HasRecords())
        m_list->SetRecNo(current.row() + 1);
    m_selectedDate = m_list->HasRecords() ? m_list->AsDate(u"VypisDatum"_s) : QDate();
    m_date->setText(m_selectedDate.isValid() ? m_selectedDate.toString(u"d.M.yyyy"_s) : QString());
    m_count->setText(u"  Počet zobrazených řádků : %1"_s.arg(m_list->RecordCount()));
    QString caption = kCaption;
    if (TProgram::ServiceMode() && m_selectedDate.isValid()) {
        if (const auto hellers = TVypisyBanky::StatementHellers(m_selectedDate))
            caption += u"  "_s + TVypisyBanky::AmountText(*hellers);
    }
    setWindowTitle(caption);
    UpdateActions();
}

void TfBanky::UpdateActions()
{
    const bool pairable = (View() == ViewImported || View() == ViewUnpaired)
                          && m_list->HasRecords();
    m_pair->setEnabled(!m_busy && pairable);
    m_open->setEnabled(!m_busy);
    m_print->setEnabled(!m_busy && m_list->HasRecords());
    m_view->setEnabled(!m_busy);
    m_grid->setEnabled(!m_busy);
    m_close->setEnabled(!m_busy);
}

void TfBanky::SetBusy(bool busy, const QString &text)
{
    m_busy = busy;
    m_status->setText(text);
    m_progress->setVisible(busy);
    UpdateActions();
}

void TfBanky::ShowSeconds(const QString &text, int seconds)
{
    m_status->setText(seconds > 0 ? u"%1 (%2 s)"_s.arg(text).arg(seconds) : text);
}

void TfBanky::OpenStatement(const QString &fileName)
{
    if (m_busy)
        return;
    QString file = fileName;
    if (file.isEmpty())
        file = ChooseOpenFile(u"Otevřít výpis"_s, QString(),
                              u"Formát KB BEST (*.okm);;Formát ČSOB ABO (*.gpc);;"
                              "Všechny soubory (*)"_s);
    if (file.isEmpty())
        return;
    if (!QFileInfo(file).isReadable()) {
        ShowWarning(u"Soubor %1 nelze přečíst."_s.arg(file));
        return;
    }
    const int format = TImportPlatby::DetectStatementFormat(file);
    if (format == kBankaNeznamy) {
        ShowWarning(u"Neznámý formát souboru."_s);
        return;
    }
    TImportPlatby::TImportResult result;
    SetBusy(true, u"Probíhá import výpisu..."_s);
    const QString mainSet = m_context.mainSetFile;
    TBackgroundWork::Run(
        [&result, mainSet, format, file] {
            result = TImportPlatby(mainSet).ImportStatement(format, file);
        },
        [this](int seconds) { ShowSeconds(u"Probíhá import výpisu..."_s, seconds); });
    SetBusy(false);
    if (!result.ok) {
        if (result.detail.isEmpty())
            ShowWarning(result.message);
        else
            ShowError(result.message + u"\n"_s + result.detail);
        return;
    }
    SetView(ViewImported);
    // The new statement's first item.
    for (const TStatementLine &line : result.statement.lines) {
        if (!line.item)
            continue;
        for (int row = 0; row < m_list->Rows().size(); ++row) {
            m_list->SetRecNo(row + 1);
            if (m_list->AsDate(u"VypisDatum"_s) == line.vypisDatum
                && m_list->AsInteger(u"BankaID"_s) == result.statement.bankaId) {
                m_grid->setCurrentIndex(m_grid->model()->index(row, 0));
                break;
            }
        }
        break;
    }
    CurrentMoved();
    ShowInfo(u"Import výpisu je dokončen."_s);
}

void TfBanky::PairPayments()
{
    if (m_busy || !m_pair->isEnabled() || !m_selectedDate.isValid())
        return;
    if (!AskQuestion(u"Skutečně provést spárování plateb ?"_s))
        return;
    const bool retry = View() == ViewUnpaired;
    const QDate date = m_selectedDate;
    const QString mainSet = m_context.mainSetFile;
    const int pokladna = m_context.Number(m_context.pokladnaId);
    const int user = m_context.Number(m_context.userId);
    TImportPlatby::TPairResult result;
    SetBusy(true, u"Probíhá spárování plateb..."_s);
    TBackgroundWork::Run(
        [&result, mainSet, date, retry, pokladna, user] {
            result = TImportPlatby(mainSet).PairStatement(date, retry, pokladna, user);
        },
        [this](int seconds) { ShowSeconds(u"Probíhá spárování plateb..."_s, seconds); });
    SetBusy(false);
    ReadList();
    if (!result.ok) {
        if (result.detail.isEmpty())
            ShowWarning(result.message);
        else
            ShowError(result.message + u"\n"_s + result.detail);
        return;
    }
    ShowInfo(FormatText(u"Platby spárovány.(%0:d)"_s, {result.count}));
}

void TfBanky::Print()
{
    if (m_busy || !m_list->HasRecords())
        return;
    const QString viewName = m_view->currentText();
    QDate only;
    if (View() == ViewImported)
        only = m_selectedDate;
    TADOQueryX rows(nullptr, u"TiskVypisu"_s);
    if (!rows.OpenText(TVypisyBanky::ViewStatement(View(), only)))
        return;
    const QStringList lines =
        TVypisyBanky::ReportLines(rows, viewName, only, QDateTime::currentDateTime());
    if (m_context.printLines)
        m_context.printLines(u"Importované platby"_s, lines, this);
}

#include "moc_TfBanky.cpp"
