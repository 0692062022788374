#include "TfNahledImportu.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TfNahledImportu::TfNahledImportu(TBoarderImport::TPlan plan, TReplan replan, QWidget *parent)
    : QDialog(parent)
    , m_plan(std::move(plan))
    , m_replan(std::move(replan))
{
    setWindowTitle(u"Náhled importu"_s);
    resize(760, 560);
    m_text = new QPlainTextEdit(this);
    m_text->setReadOnly(true);
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_duplicates = new QCheckBox(u"Importovat i duplicitní VS"_s, this);
    m_duplicates->setChecked(m_plan.settings.allowDuplicateVs);
    connect(m_duplicates, &QCheckBox::toggled, this, [this](bool on) {
        if (m_replan) {
            m_plan = m_replan(on);
            Show();
        }
    });
    m_import = new QPushButton(u"Importovat"_s, this);
    auto *cancel = new QPushButton(u"Storno"_s, this);
    cancel->setAutoDefault(false);
    connect(m_import, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_duplicates);
    buttons->addStretch();
    buttons->addWidget(m_import);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addLayout(buttons);
    Show();
}

QString TfNahledImportu::Text() const
{
    return m_text->toPlainText();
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
    const bool writes = m_plan.refusal.isEmpty()
                        && m_plan.Count(TBoarderImport::TRow::LeftOut) < m_plan.rows.size();
    m_import->setEnabled(writes);
    m_import->setDefault(writes);
}

#include "moc_TfNahledImportu.cpp"
