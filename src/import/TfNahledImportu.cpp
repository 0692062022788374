#include "TfNahledImportu.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TfNahledImportu::TfNahledImportu(TBoarderImport::TPlan plan, TReplan replan, QWidget *parent)
    : QDialog(parent)
    , m_plan(std::move(plan))
    , m_replan(std::move(replan))
{
    setWindowTitle(u"Náhled importu"_s);
    resize(960, 640);
    m_rows = new QStandardItemModel(0, 7, this);
    m_rows->setHorizontalHeaderLabels({u"Řádek"_s, u"Strávník"_s, u"Akce"_s, u"Kategorie"_s,
                                       u"Skupina"_s, u"Třída"_s, u"Poznámka"_s});
    m_table = new QTableView(this);
    m_table->setModel(m_rows);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 6);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_text = new QPlainTextEdit(this);
    m_text->setReadOnly(true);
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto *splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(m_table);
    splitter->addWidget(m_text);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);

    m_duplicates = new QCheckBox(u"Importovat i duplicitní VS"_s, this);
    m_duplicates->setChecked(m_plan.settings.allowDuplicateVs);
    m_skipBadKeys = new QCheckBox(u"Vynechat strávníky s chybným spojovacím polem"_s, this);
    m_skipBadKeys->setChecked(m_plan.settings.skipBadKeys);
    // Only the update mode finds boarders by their join fields.
    m_skipBadKeys->setVisible(!m_plan.settings.incremental);
    connect(m_duplicates, &QCheckBox::toggled, this, &TfNahledImportu::Replan);
    connect(m_skipBadKeys, &QCheckBox::toggled, this, &TfNahledImportu::Replan);
    m_import = new QPushButton(u"Importovat"_s, this);
    auto *cancel = new QPushButton(u"Storno"_s, this);
    cancel->setAutoDefault(false);
    connect(m_import, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_duplicates);
    buttons->addWidget(m_skipBadKeys);
    buttons->addStretch();
    buttons->addWidget(m_import);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addLayout(buttons);
    Show();
}

QString TfNahledImportu::Text() const
{
    return m_text->toPlainText();
}

void TfNahledImportu::Replan()
{
    if (!m_replan)
        return;
    TBoarderImport::TSettings settings = m_plan.settings;
    settings.allowDuplicateVs = m_duplicates->isChecked();
    settings.skipBadKeys = m_skipBadKeys->isChecked();
    m_plan = m_replan(settings);
    Show();
}

void TfNahledImportu::Show()
{
    QStringList lines{u"Přidat: %1, změnit: %2, vynechat: %3"_s
                          .arg(m_plan.Count(TBoarderImport::TRow::Add))
                          .arg(m_plan.Count(TBoarderImport::TRow::Update))
                          .arg(m_plan.Count(TBoarderImport::TRow::LeftOut)),
                      QString()};
    lines += m_plan.Preview();
    m_text->setPlainText(lines.join(u'\n'));

    m_rows->removeRows(0, m_rows->rowCount());
    for (const TBoarderImport::TPreviewLine &line : m_plan.Lines()) {
        QList<QStandardItem *> items;
        auto *number = new QStandardItem(QString::number(line.line));
        number->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        items << number;
        for (const QString &text :
             {line.person, line.action, line.kategorie, line.skupina, line.trida, line.note})
            items << new QStandardItem(text);
        m_rows->appendRow(items);
    }
    // The note takes what is left.
    for (int column = 0; column + 1 < m_rows->columnCount(); ++column)
        m_table->resizeColumnToContents(column);

    const bool writes = m_plan.refusal.isEmpty()
                        && m_plan.Count(TBoarderImport::TRow::LeftOut) < m_plan.rows.size();
    m_import->setEnabled(writes);
    m_import->setDefault(writes);
}

#include "moc_TfNahledImportu.cpp"
