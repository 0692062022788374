/*
 * A modal dialog that asks for a new boarder's surname, first name and first day of meals. Prepare
 * resets the fields before each showing, and once the dialog is accepted the three values are read
 * through Surname, FirstName and From.
 */
#include "TFormInsert.h"
#include "base/TCanteenClock.h"
#include "schema/TColumnWidths.h"

#include "base/ProgramLocale.h"

#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TFormInsert::TFormInsert(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(u"Nový strávník"_s);
    auto *group = new QGroupBox(u" Strávník "_s, this);
    auto *form = new QFormLayout(group);
    m_surname = new QLineEdit(group);
    // Each name field is capped at the text width TColumnWidths gives for its column in
    // tstravnicistat, so a typed name fits the column it is later stored in.
    m_surname->setMaxLength(TColumnWidths::TextLength(u"tstravnicistat"_s, u"StravnikPrijmeni"_s, 25));
    m_firstName = new QLineEdit(group);
    m_firstName->setMaxLength(TColumnWidths::TextLength(u"tstravnicistat"_s, u"StravnikJmeno"_s, 25));
    m_from = new QDateEdit(group);
    m_from->setCalendarPopup(true);
    m_from->setLocale(ProgramLocale());
    m_from->setDisplayFormat(u"d.M.yyyy"_s);
    form->addRow(u"Příjmení :"_s, m_surname);
    form->addRow(u"Jméno :"_s, m_firstName);
    form->addRow(u"Stravuje se od :"_s, m_from);

    auto *buttons = new QDialogButtonBox(this);
    // "Vytvořit" is the default button, so Enter in any field accepts the dialog through the
    // accepted signal.
    QPushButton *create = buttons->addButton(u"Vytvořit"_s, QDialogButtonBox::AcceptRole);
    buttons->addButton(u"Storno"_s, QDialogButtonBox::RejectRole);
    create->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(buttons);
    setMinimumWidth(360);
}

void TFormInsert::Prepare()
{
    m_surname->clear();
    m_firstName->clear();
    // The date starts on TCanteenClock::Today rather than the computer's own date, so it matches
    // the canteen's notion of today.
    m_from->setDate(TCanteenClock::Today());
    m_surname->setFocus();
}

QString TFormInsert::Surname() const
{
    return m_surname->text();
}

QString TFormInsert::FirstName() const
{
    return m_firstName->text();
}

QDate TFormInsert::From() const
{
    return m_from->date();
}

#include "moc_TFormInsert.cpp"
