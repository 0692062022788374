#include "TFormSrazky.h"

#include "base/TCanteenClock.h"
#include "base/FileRoutines.h"
#include "base/TDialogs.h"
#include "base/TGlobalStatus.h"
#include "data/TADOQueryTorvik.h"
#include "data/TBackgroundWork.h"
#include "reports/TBuiltReport.h"
#include "reports/TPreviewForm.h"
#include "reports/TReportDataSet.h"
#include "reports/TReportEngine.h"
#include "reports/TReportTexts.h"
#include "reports/forms/PrehledNaroku.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QDateEdit *DateEdit(QWidget *parent)
{
    auto *edit = new QDateEdit(parent);
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(u"d.M.yyyy"_s);
    return edit;
}

QLineEdit *DigitsEdit(QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(u"[0-9]*"_s), edit));
    return edit;
}

} // namespace

TFormSrazky::TFormSrazky(TContext context, QWidget *parent)
    : QDialog(parent), m_context(std::move(context))
{
    setWindowTitle(u"Srážky"_s);
    auto *layout = new QVBoxLayout(this);

    auto *settings = new QGroupBox(u" Nastavení "_s, this);
    auto *form = new QFormLayout(settings);
    m_datumPlatby = DateEdit(settings);
    m_od = DateEdit(settings);
    m_do = DateEdit(settings);
    m_kategorie = new QComboBox(settings);
    m_skupina = new QComboBox(settings);
    m_zdroj = new QComboBox(settings);
    m_zdroj->addItems({u"Objednávky od - do"_s, u"Tarmo"_s, u"Kelto"_s, u"Rast"_s});
    m_zdroj->setCurrentIndex(-1);
    m_zpusob = new QComboBox(settings);
    m_druh = new QComboBox(settings);
    form->addRow(u"Datum platby :"_s, m_datumPlatby);
    form->addRow(u"Datum od :"_s, m_od);
    form->addRow(u"Datum do :"_s, m_do);
    form->addRow(u"Kategorie :"_s, m_kategorie);
    form->addRow(u"Skupina :"_s, m_skupina);
    form->addRow(u"Zdroj srážky :"_s, m_zdroj);
    form->addRow(u"Způsob platby :"_s, m_zpusob);
    form->addRow(u"Druh platby :"_s, m_druh);
    layout->addWidget(settings);

    m_pages = new QTabWidget(this);
    auto *nugget = new QWidget(m_pages);
    auto *nuggetForm = new QFormLayout(nugget);
    m_podnik = new QLineEdit(nugget);
    m_obdobi = new QLineEdit(nugget);
    m_obdobi->setMaxLength(6);
    m_slozka = new QLineEdit(nugget);
    nuggetForm->addRow(u"Podnik :"_s, m_podnik);
    nuggetForm->addRow(u"Období (mmrrrr) :"_s, m_obdobi);
    nuggetForm->addRow(u"Mzdová složka :"_s, m_slozka);
    m_pages->addTab(nugget, u"Nugget LS010P"_s);

    auto *vema = new QWidget(m_pages);
    auto *vemaLayout = new QVBoxLayout(vema);
    m_tisk = new QPushButton(u"Tisk dokladu"_s, vema);
    vemaLayout->addWidget(m_tisk, 0, Qt::AlignLeft);
    vemaLayout->addStretch();
    m_pages->addTab(vema, u"Vema"_s);

    auto *rast = new QWidget(m_pages);
    auto *rastForm = new QFormLayout(rast);
    m_typ = new QComboBox(rast);
    m_typ->addItems({u"Fonda"_s, u"Pelvo"_s, u"Sirbo Služby"_s});
    m_typ->setCurrentIndex(-1);
    m_cislo = DigitsEdit(rast);
    m_dny = DigitsEdit(rast);
    rastForm->addRow(u"Typ exportu :"_s, m_typ);
    rastForm->addRow(u"Číslo podniku :"_s, m_cislo);
    rastForm->addRow(u"Počet dnů :"_s, m_dny);
    m_pages->addTab(rast, u"Rast"_s);
    layout->addWidget(m_pages);

    auto *statusRow = new QHBoxLayout;
    m_status = new QLabel(this);
    m_progress = new QProgressBar(this);
    m_progress->setTextVisible(false);
    m_progress->setMaximumWidth(200);
    m_progress->hide();
    statusRow->addWidget(m_status, 1);
    statusRow->addWidget(m_progress);
    layout->addLayout(statusRow);

    auto *buttons = new QHBoxLayout;
    m_zavrit = new QPushButton(u"Zavřít"_s, this);
    m_zapsat = new QPushButton(u"Zapsat"_s, this);
    m_export = new QPushButton(u"Export"_s, this);
    m_import = new QPushButton(u"Import"_s, this);
    for (QPushButton *button : {m_zavrit, m_zapsat, m_export, m_import}) {
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);

    connect(m_zavrit, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_zapsat, &QPushButton::clicked, this, [this] { Book(); });
    connect(m_export, &QPushButton::clicked, this, [this] { Export(); });
    connect(m_import, &QPushButton::clicked, this, [this] { Import(); });
    connect(m_tisk, &QPushButton::clicked, this, &TFormSrazky::PrintDoklad);
    connect(m_typ, &QComboBox::currentIndexChanged, this, [this](int index) {
        static const QStringList numbers = {u"5631"_s, u"10"_s, u"70"_s};
        if (index >= 0 && index < numbers.size())
            m_cislo->setText(numbers.at(index));
    });
    resize(460, 560);
}

TFormSrazky::~TFormSrazky() = default;

void TFormSrazky::Fill(QComboBox *box, const QString &statement, const QString &textField,
                       const QString &idField)
{
    box->clear();
    TADOQueryX query(nullptr, u"Srazky"_s);
    if (!query.OpenText(statement))
        return;
    for (query.First(); !query.Eof(); query.Next())
        box->addItem(query.AsStringDef(textField), query.AsIntegerDef(idField));
    box->setCurrentIndex(box->count() > 0 ? 0 : -1);
}

void TFormSrazky::Open()
{
    const QDate today = TCanteenClock::Today();
    m_datumPlatby->setDate(today);
    m_od->setDate(QDate(today.year(), today.month(), 1));
    m_do->setDate(m_od->date().addMonths(1).addDays(-1));
    Fill(m_kategorie, u"SELECT * FROM tkategorie ORDER BY kategorietxt"_s, u"kategorietxt"_s,
         u"kategorie_id"_s);
    Fill(m_skupina, u"SELECT * FROM tskupiny ORDER BY skupinatxt"_s, u"skupinatxt"_s,
         u"skupina_id"_s);
    Fill(m_zpusob, u"SELECT * FROM tzpusobplatby ORDER BY zpusobplatbytxt"_s,
         u"zpusobplatbytxt"_s, u"zpusobplatby_id"_s);
    Fill(m_druh, u"SELECT * FROM tdruhplatby ORDER BY druhplatbytxt"_s, u"druhplatbytxt"_s,
         u"druhplatby_id"_s);
    // The operator chooses how the deductions are booked; a preselected first item booked them
    // as a transfer of a kind outside the balance.
    m_zpusob->setCurrentIndex(-1);
    m_druh->setCurrentIndex(-1);
}

void TFormSrazky::Run()
{
    Open();
    exec();
}

QString TFormSrazky::StatusText() const
{
    return m_status->text();
}

TSrazky::TParams TFormSrazky::Params() const
{
    TSrazky::TParams params;
    params.datumPlatby = m_datumPlatby->date();
    params.od = m_od->date();
    params.doDne = m_do->date();
    params.kategorieId = m_kategorie->currentIndex() >= 0 ? m_kategorie->currentData().toInt() : 0;
    params.skupinaId = m_skupina->currentIndex() >= 0 ? m_skupina->currentData().toInt() : 0;
    params.source = m_zdroj->currentIndex();
    params.zpusobPlatbyId = m_zpusob->currentIndex() >= 0 ? m_zpusob->currentData().toInt() : 0;
    params.druhPlatbyId = m_druh->currentIndex() >= 0 ? m_druh->currentData().toInt() : 0;
    bool ok = false;
    const int days = m_dny->text().toInt(&ok);
    if (ok)
        params.pocetDnu = days;
    return params;
}

TSrazky TFormSrazky::Logic() const
{
    return TSrazky({m_context.mainSetFile, m_context.bezDotace && m_context.bezDotace(),
                    m_context.pokladnaId ? m_context.pokladnaId() : 0});
}

std::optional<TSrazkyExport::TFormat> TFormSrazky::Format() const
{
    switch (m_pages->currentIndex()) {
    case 0:
        return TSrazkyExport::TFormat::Nugget;
    case 1:
        return TSrazkyExport::TFormat::Vema;
    default:
        switch (m_typ->currentIndex()) {
        case 0:
            return TSrazkyExport::TFormat::Fonda;
        case 1:
            return TSrazkyExport::TFormat::Pelvo;
        case 2:
            return TSrazkyExport::TFormat::Sirbo;
        default:
            return std::nullopt;
        }
    }
}

void TFormSrazky::SetBusy(bool busy, const QString &text)
{
    m_busy = busy;
    for (QWidget *widget : {static_cast<QWidget *>(m_zapsat), static_cast<QWidget *>(m_export),
                            static_cast<QWidget *>(m_import), static_cast<QWidget *>(m_tisk),
                            static_cast<QWidget *>(m_zavrit), static_cast<QWidget *>(m_pages)})
        widget->setEnabled(!busy);
    m_status->setText(text);
    m_progress->setVisible(busy);
    m_progress->setRange(0, 0);
    if (m_context.status)
        m_context.status->SetStatus(text);
}

void TFormSrazky::Progress(const QString &text, int done, int total)
{
    if (!m_busy)
        return;
    if (!text.isEmpty())
        m_status->setText(text);
    if (total > 0) {
        m_progress->setRange(0, total);
        m_progress->setValue(done);
    }
}

TSrazky::TProgress TFormSrazky::ProgressSink()
{
    // Called on the worker; the texts reach the window on its own thread.
    QPointer<TFormSrazky> window(this);
    return [window](const QString &text, int done, int total) {
        TBackgroundWork::OnUserInterfaceThread([window, text, done, total] {
            if (window)
                window->Progress(text, done, total);
        });
    };
}

TSrazkyExport::TPage TFormSrazky::Page() const
{
    TSrazkyExport::TPage page;
    page.company = m_podnik->text();
    page.period = m_obdobi->text();
    page.component = m_slozka->text();
    page.number = m_cislo->text();
    return page;
}

QString TFormSrazky::ChooseTarget(TSrazkyExport::TFormat format) const
{
    QString target = ChooseSaveFile(u"Uložit soubor exportu"_s, QString(),
                                    TSrazkyExport::ProposedName(format, TCanteenClock::Today()),
                                    u"Text (*.txt);;Všechny soubory (*.*)"_s);
    if (!target.isEmpty() && QFileInfo(target).suffix().isEmpty())
        target += u".txt"_s;
    return target;
}

void TFormSrazky::Book(const QString &fileName)
{
    if (m_busy)
        return;
    const TSrazky::TParams params = Params();
    if (const QString refusal = TSrazky::CheckParams(params); !refusal.isEmpty()) {
        ShowError(refusal);
        return;
    }
    if (params.zpusobPlatbyId <= 0 || params.druhPlatbyId <= 0) {
        ShowError(u"Zvolte způsob platby a druh platby."_s);
        return;
    }
    // Sources with a payroll file book what the file deducts, so both come from one run.
    TSrazky::TPayrollFile file;
    const bool withFile = params.source >= 1 && params.source <= 3;
    if (withFile) {
        file.format = Format();
        if (!file.format) {
            ShowError(u"Zvolte typ exportu."_s);
            return;
        }
        file.page = Page();
        file.tarmo = TSrazky::ReadTarmo();
    }
    if (!AskQuestion(u"Skutečně provést zápis plateb ?"_s))
        return;
    // A month booked already by another method or kind has credited the same boarders: booked
    // again only when the operator says so.
    TSrazky::TParams booked = params;
    const auto otherwise = TSrazky::BookedOtherwise(TSrazky::Period(params), params.zpusobPlatbyId,
                                                    params.druhPlatbyId);
    if (!otherwise)
        return;
    if (*otherwise) {
        if (!AskQuestion(TSrazky::BookedOtherwiseRefusal(TSrazky::Period(params), **otherwise)
                             + u"\r\nPřesto zapsat ?"_s,
                         TDefaultAnswer::No))
            return;
        booked.again = true;
    }
    if (withFile) {
        file.target = fileName.isEmpty() ? ChooseTarget(*file.format) : fileName;
        if (file.target.isEmpty())
            return;
        // The file dialog has asked before an existing file is replaced.
        file.replace = true;
    }
    TSrazky logic = Logic();
    logic.SetOnProgress(ProgressSink());
    TSrazky::TBookResult result;
    SetBusy(true, u"Probíhá zápis plateb..."_s);
    TBackgroundWork::Run([&] { result = logic.Book(booked, file); });
    SetBusy(false);
    if (!result.warning.isEmpty()) {
        ShowWarning(result.warning);
        return;
    }
    if (!result.message.isEmpty()) {
        ShowError(result.message);
        return;
    }
    ShowInfo(u"Zápis plateb ukončen."_s);
}

void TFormSrazky::Export(const QString &fileName)
{
    if (m_busy)
        return;
    const TSrazky::TParams params = Params();
    if (const QString refusal = TSrazky::CheckParams(params); !refusal.isEmpty()) {
        ShowError(refusal);
        return;
    }
    const std::optional<TSrazkyExport::TFormat> format = Format();
    if (!format) {
        ShowError(u"Zvolte typ exportu."_s);
        return;
    }
    if (params.source < 1 || params.source > 3) {
        // No export statement exists for the orders source; said before the question.
        ShowError(TSrazkyExport::Assemble(*format, {}, params.source, {}, {}).refusal);
        return;
    }
    if (!AskQuestion(u"Skutečně vytvořit soubor exportu ?"_s))
        return;
    // The file of the booking as stored: what was credited is what is deducted.
    TSrazky logic = Logic();
    TSrazkyExport::TFile file;
    const TSrazkyExport::TPage page = Page();
    SetBusy(true, u"Probíhá generování souboru exportu ..."_s);
    TBackgroundWork::Run([&] { file = logic.ExportBooked(params, *format, page); });
    SetBusy(false);
    if (!file.refusal.isEmpty()) {
        ShowError(file.refusal);
        return;
    }
    const QString target = fileName.isEmpty() ? ChooseTarget(*format) : fileName;
    if (target.isEmpty())
        return;
    if (const QString error = WriteFileWhole(target, file.bytes); !error.isEmpty()) {
        ShowError(error);
        return;
    }
    ShowInfo(u"Soubor exportu vytvořen."_s);
}

void TFormSrazky::Import(const QString &fileName)
{
    if (m_busy)
        return;
    const QDate od = m_od->date();
    const QDate doDne = m_do->date();
    if (od > doDne) {
        ShowError(u"Datum od je pozdější než datum do."_s);
        return;
    }
    const QString name = fileName.isEmpty()
                             ? ChooseOpenFile(u"Import nároků"_s, QString(),
                                              u"Vema CSV (*.csv);;Všechny soubory (*.*)"_s)
                             : fileName;
    if (name.isEmpty())
        return;
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) {
        ShowError(u"Soubor %1 nelze přečíst."_s.arg(name));
        return;
    }
    const QByteArray bytes = file.readAll();
    TSrazky logic = Logic();
    const std::optional<bool> imported = logic.Imported(od, doDne);
    if (!imported)
        return;
    if (*imported && !AskRepeatQuestion(u"Import byl již proveden. Má se stávající import nahradit ?"_s))
        return;
    logic.SetOnProgress(ProgressSink());
    TSrazky::TImportResult result;
    SetBusy(true, u"Probíhá import..."_s);
    TBackgroundWork::Run([&] { result = logic.Import(bytes, od, doDne, *imported); });
    SetBusy(false);
    if (!result.message.isEmpty()) {
        ShowError(result.message);
        return;
    }
    if (m_context.log)
        for (const QString &symbol : result.bezStravnika)
            m_context.log(u"Import nároků: variabilní symbol %1 nepatří žádnému strávníkovi."_s.arg(
                symbol));
    ShowInfo(u"Import nároků je dokončen. Nároků: %1, bez strávníka: %2."_s.arg(result.naroky).arg(
        result.bezStravnika.size()));
}

void TFormSrazky::PrintDoklad()
{
    if (m_busy || !AskQuestion(u"Tisknout doklad ?"_s))
        return;
    const QDate od = m_od->date();
    const QDate doDne = m_do->date();
    const QString condition = m_kategorie->currentIndex() >= 0
                                  ? u"AND ts.Kategorie_id = %1"_s.arg(m_kategorie->currentData().toInt())
                                  : QString();
    TReportTexts texts;
    texts.dateFrom = QLocale().toString(od, QLocale::ShortFormat);
    texts.dateTo = QLocale().toString(doDne, QLocale::ShortFormat);
    const QString mainSet = m_context.mainSetFile;
    TBuiltReport report;
    bool ok = false;
    SetBusy(true, u"Probíhá výpočet sestavy..."_s);
    TBackgroundWork::Run([&] {
        TADOQueryTorvik query(nullptr, u"VarnoDoklad"_s);
        if (!query.DataSQLOpen(mainSet, u"SQLPrint"_s, 3, {od, doDne, TSqlFragment{condition}},
                               u"VarnoDoklad"_s))
            return;
        TReportDataSet set;
        for (int i = 0; i < query.FieldCount(); ++i)
            set.fields << query.Field(i).name;
        for (const QVariantList &row : query.Rows())
            set.rows << QVector<QVariant>(row.cbegin(), row.cend());
        report = TReportEngine::Build(PrehledNaroku(), {{u"Naroky"_s, set}}, texts);
        ok = true;
    });
    SetBusy(false);
    if (!ok)
        return;
    if (m_context.showReport) {
        m_context.showReport(report, texts, this);
        return;
    }
    TPreviewForm preview(report, texts, this);
    preview.exec();
}

#include "moc_TFormSrazky.cpp"
