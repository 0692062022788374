/*
 * Builds one grid row per setup step: a status mark, a bold numbered title, a wrapping hint and
 * the step's buttons. The steps and rows are kept in matching order. Refresh rereads the steps and
 * updates only the marks, and Button finds a step's button by its kind. Each button emits
 * StepChosen with its step's kind and its position within the row.
 */
#include "ui/TFirstRunGuide.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;

TFirstRunGuide::TFirstRunGuide(QWidget *parent)
    : QGroupBox(u" Začínáme: co nastavit před prvními objednávkami "_s, parent)
{
    setObjectName(u"FirstRunGuide"_s);
    auto *grid = new QGridLayout(this);
    // Only the hint column stretches, so long hints wrap there while marks, titles and buttons
    // keep their width.
    grid->setColumnStretch(2, 1);
    m_steps = TSetupSteps::Steps();
    for (qsizetype i = 0; i < m_steps.size(); ++i) {
        const TSetupSteps::TStep &step = m_steps.at(i);
        TRow row;
        row.mark = new QLabel(this);
        row.title = new QLabel(u"%1. %2"_s.arg(i + 1).arg(step.title), this);
        QFont bold = row.title->font();
        bold.setBold(true);
        row.title->setFont(bold);
        auto *hint = new QLabel(step.hint, this);
        hint->setWordWrap(true);
        auto *buttons = new QHBoxLayout;
        // Only the boarder step gets two buttons, variants 0 and 1; every other step has one
        // button, variant 0.
        const QStringList captions = step.kind == TSetupSteps::Boarders
                                         ? QStringList{u"Přidat strávníka"_s, u"Importy"_s}
                                         : QStringList{u"Otevřít"_s};
        for (int variant = 0; variant < captions.size(); ++variant) {
            auto *button = new QPushButton(captions.at(variant), this);
            connect(button, &QPushButton::clicked, this,
                    [this, kind = step.kind, variant] { emit StepChosen(kind, variant); });
            buttons->addWidget(button);
            row.buttons << button;
        }
        grid->addWidget(row.mark, int(i), 0);
        grid->addWidget(row.title, int(i), 1);
        grid->addWidget(hint, int(i), 2);
        grid->addLayout(buttons, int(i), 3);
        m_rows << row;
    }
}

void TFirstRunGuide::Refresh()
{
    m_steps = TSetupSteps::Read();
    // The loop is bounded by both lists, so if Read returns more steps than the constructor built
    // rows for, the extra steps get no mark.
    for (qsizetype i = 0; i < m_steps.size() && i < m_rows.size(); ++i) {
        const bool done = m_steps.at(i).done;
        m_rows[i].mark->setText(done ? u"✔"_s : u"○"_s);
        m_rows[i].mark->setToolTip(done ? u"Hotovo"_s : u"Zbývá nastavit"_s);
        m_rows[i].mark->setStyleSheet(done ? u"color: green; font-weight: bold;"_s
                                           : u"color: gray;"_s);
    }
}

QPushButton *TFirstRunGuide::Button(TSetupSteps::TStepKind kind, int variant) const
{
    for (qsizetype i = 0; i < m_steps.size() && i < m_rows.size(); ++i)
        if (m_steps.at(i).kind == kind)
            return m_rows.at(i).buttons.value(variant);
    return nullptr;
}

#include "moc_TFirstRunGuide.cpp"
