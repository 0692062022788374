/*
 * Builds the allergen dialog: an optional bold meal name, one check box for each allergen number
 * from 1 to AllergenCount, ticked when that number is in the given list, and Apply and Cancel
 * buttons that accept or reject the dialog. Allergens reads the boxes back by position, so a box's
 * index plus one is its number.
 */
#include "orders/TfAlergeny.h"

#include "base/Allergens.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TfAlergeny::TfAlergeny(const QString &meal, const QList<int> &allergens, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(u"Alergeny"_s);
    auto *layout = new QVBoxLayout(this);
    if (!meal.isEmpty()) {
        auto *name = new QLabel(meal, this);
        name->setWordWrap(true);
        QFont bold = name->font();
        bold.setBold(true);
        name->setFont(bold);
        layout->addWidget(name);
    }
    // Two columns of seven, numbered down the first column and on down the second.
    auto *grid = new QGridLayout;
    for (int n = 1; n <= AllergenCount; ++n) {
        auto *box = new QCheckBox(AllergenLabel(n), this);
        box->setChecked(allergens.contains(n));
        // The row is (n - 1) % 7 and the column (n - 1) / 7; number 9 lands in row 1 of column 1.
        grid->addWidget(box, (n - 1) % 7, (n - 1) / 7);
        m_boxes.append(box);
    }
    layout->addLayout(grid);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_apply = new QPushButton(u"Použít"_s, this);
    m_apply->setDefault(true);
    auto *cancel = new QPushButton(u"Zrušit"_s, this);
    buttons->addWidget(m_apply);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(m_apply, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QList<int> TfAlergeny::Allergens() const
{
    QList<int> numbers;
    // The boxes are walked in creation order, so the numbers come out ascending, whatever order
    // the caller's list had.
    for (int i = 0; i < m_boxes.size(); ++i) {
        if (m_boxes.at(i)->isChecked())
            numbers.append(i + 1);
    }
    return numbers;
}

#include "moc_TfAlergeny.cpp"
