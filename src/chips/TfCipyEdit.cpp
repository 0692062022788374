/*
 * A dialog for one chip of a period. It shows the code in three notations, Duha, Alcor and
 * decimal, which are recomputed from whichever one the operator edits, together with the ordinal
 * number and the chip state. ShowModal checks the assign right and calls Open, which fills the
 * fields from TCipy::ReadChip or from a default chip. Save validates the notations and hands a
 * TCipy::TChip to SaveChip, closing the dialog only on success. The code and number fields stay
 * locked until "Povolit změny" is checked, while the state can be chosen at once.
 */
#include "TfCipyEdit.h"

#include "TCipKod.h"
#include "TCipy.h"
#include "base/TDialogs.h"
#include "data/TLogger.h"
#include "users/RightsCatalogue.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Sets the text as the operator's own typing would leave it: the cursor where it was.
void SetTyped(QLineEdit *edit, const QString &text)
{
    // Skipping an unchanged text keeps setText from moving the cursor to the end.
    if (edit->text() == text)
        return;
    const int cursor = edit->cursorPosition();
    edit->setText(text);
    // After a handler upper-cases a letter typed in the middle, the cursor stays behind that
    // letter instead of jumping to the end.
    edit->setCursorPosition(cursor);
}

} // namespace

TfCipyEdit::TfCipyEdit(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(u"Editace čipu"_s);
    auto *layout = new QVBoxLayout(this);

    auto *codes = new QGroupBox(u" Kódy "_s, this);
    auto *codesForm = new QFormLayout(codes);
    // Both hexadecimal fields accept up to TCipKod::CodeSize digits in either case; the edit
    // handlers upper-case them.
    const QRegularExpression hex(u"[0-9A-Fa-f]{0,%1}"_s.arg(TCipKod::CodeSize));
    m_duha = new QLineEdit(codes);
    m_duha->setValidator(new QRegularExpressionValidator(hex, m_duha));
    m_alcor = new QLineEdit(codes);
    m_alcor->setValidator(new QRegularExpressionValidator(hex, m_alcor));
    m_decimal = new QLineEdit(codes);
    // Ten digits also let through values above 4294967295; NotationProblem rejects those.
    m_decimal->setValidator(
        new QRegularExpressionValidator(QRegularExpression(u"[0-9]{0,10}"_s), m_decimal));
    codesForm->addRow(u"Duha :"_s, m_duha);
    codesForm->addRow(u"Alcor :"_s, m_alcor);
    codesForm->addRow(u"Decimální :"_s, m_decimal);
    layout->addWidget(codes);

    auto *numberGroup = new QGroupBox(u" Číslo čipu "_s, this);
    auto *numberForm = new QFormLayout(numberGroup);
    m_number = new QLineEdit(numberGroup);
    // The same limit the file import checks for the number.
    m_number->setMaxLength(TCipKod::NumberSize);
    numberForm->addRow(u"Pořadové číslo :"_s, m_number);
    layout->addWidget(numberGroup);

    m_allow = new QCheckBox(u"Povolit změny"_s, this);
    layout->addWidget(m_allow);
    auto *stateForm = new QFormLayout;
    m_state = new QComboBox(this);
    m_state->addItems(TCipy::StavTexts());
    stateForm->addRow(u"Stav čipu :"_s, m_state);
    layout->addLayout(stateForm);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_save = new QPushButton(u"Uložit"_s, this);
    m_save->setDefault(true);
    auto *cancel = new QPushButton(u"Storno"_s, this);
    buttons->addWidget(m_save);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    // Only the operator's own edits recompute the other notations (textEdited), so filling the
    // fields never sets one off.
    connect(m_alcor, &QLineEdit::textEdited, this, &TfCipyEdit::AlcorEdited);
    connect(m_duha, &QLineEdit::textEdited, this, &TfCipyEdit::DuhaEdited);
    connect(m_decimal, &QLineEdit::textEdited, this, &TfCipyEdit::DecimalEdited);
    connect(m_allow, &QCheckBox::toggled, this, &TfCipyEdit::AllowChanges);
    connect(m_save, &QPushButton::clicked, this, &TfCipyEdit::Save);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject); // Esc as well

    setTabOrder(m_duha, m_alcor);
    setTabOrder(m_alcor, m_decimal);
    setTabOrder(m_decimal, m_number);
    setTabOrder(m_number, m_allow);
    setTabOrder(m_allow, m_state);
    setTabOrder(m_state, m_save);
    setTabOrder(m_save, cancel);
    // Called directly because the box starts unchecked, so no toggled signal would lock the
    // fields.
    AllowChanges(false);
}

TfCipyEdit::~TfCipyEdit() = default;

bool TfCipyEdit::Open(int periodId, int chipId)
{
    m_periodId = periodId;
    // Cleared first so that a failed read leaves no earlier chip's id behind.
    m_chipId = 0;
    TCipy::TChip chip;
    // A chipId of zero or less fills the fields from a default TChip, for a new chip.
    if (chipId > 0) {
        const std::optional<TCipy::TChip> read = TCipy::ReadChip(chipId);
        if (!read)
            return false;
        chip = *read;
    }
    m_chipId = chip.cipId;
    m_alcor->setText(chip.code);
    m_duha->setText(TCipKod::Duha(chip.code));
    m_decimal->setText(TCipKod::Decimal(chip.code));
    m_number->setText(chip.number);
    // A state outside the combo's items selects nothing; Save then stores Obsazeny.
    m_state->setCurrentIndex(chip.state >= 0 && chip.state < m_state->count() ? chip.state : -1);
    m_allow->setChecked(false);
    // setChecked(false) emits nothing when the box was already unchecked, so the lock is applied
    // explicitly on every Open.
    AllowChanges(false);
    m_state->setFocus();
    return true;
}

int TfCipyEdit::ShowModal(int periodId, int chipId)
{
    // The editor gives chips and changes their state: the right to assign chips.
    if (TCipy *chips = TCipy::Program(); chips && !chips->Context().HasRight(Right::ChipAssign)) {
        TLogger::LogSecurity(u"Odepřeno právo: úprava čipů"_s);
        ShowWarning(u"Nemáte oprávnění k úpravě čipů."_s);
        return QDialog::Rejected;
    }
    if (!Open(periodId, chipId))
        return QDialog::Rejected;
    // exec returns Accepted only after Save succeeded and called accept.
    return exec();
}

QString TfCipyEdit::NotationProblem() const
{
    // Each notation is checked as typed: a short Duha code would otherwise be padded into a
    // different chip's Alcor code.
    if (m_alcor->text().isEmpty() && m_duha->text().isEmpty() && m_decimal->text().isEmpty())
        return TCipy::CodeProblem({});
    // Alcor is checked before Duha, so when both are wrong, Alcor's problem is the one reported.
    for (QLineEdit *hex : {m_alcor, m_duha}) {
        if (!TCipy::CodeProblem(hex->text()).isEmpty())
            return TCipy::CodeProblem(hex->text());
    }
    if (!TCipKod::FromDecimal(m_decimal->text()))
        return u"Decimální kód čipu musí být číslo od 0 do 4294967295."_s;
    return {};
}

void TfCipyEdit::AllowChanges(bool on)
{
    for (QLineEdit *edit : {m_duha, m_alcor, m_decimal, m_number})
        edit->setEnabled(on);
}

void TfCipyEdit::AlcorEdited(const QString &text)
{
    const QString alcor = text.toUpper();
    SetTyped(m_alcor, alcor);
    m_duha->setText(TCipKod::Duha(alcor));
    m_decimal->setText(TCipKod::Decimal(alcor));
}

void TfCipyEdit::DuhaEdited(const QString &text)
{
    const QString duha = text.toUpper();
    SetTyped(m_duha, duha);
    // The same TCipKod::Duha call gives the Alcor value from the Duha text, and the decimal is
    // then derived from that Alcor value.
    const QString alcor = TCipKod::Duha(duha);
    m_alcor->setText(alcor);
    m_decimal->setText(TCipKod::Decimal(alcor));
}

void TfCipyEdit::DecimalEdited(const QString &text)
{
    // Emptying the decimal field empties both hexadecimal fields as well.
    if (text.isEmpty()) {
        m_alcor->clear();
        m_duha->clear();
        return;
    }
    // A number beyond 32 bits is no chip code: the other two keep what they show.
    const std::optional<QString> alcor = TCipKod::FromDecimal(text);
    if (!alcor)
        return;
    m_alcor->setText(*alcor);
    m_duha->setText(TCipKod::Duha(*alcor));
}

bool TfCipyEdit::Save()
{
    const QString problem = NotationProblem();
    if (!problem.isEmpty()) {
        ShowWarning(problem);
        return false;
    }
    TCipy::TChip chip;
    chip.cipId = m_chipId;
    chip.code = m_alcor->text();
    chip.number = m_number->text();
    chip.state = m_state->currentIndex() >= 0 ? m_state->currentIndex() : int(TCipy::Obsazeny);
    TCipy local{TCipyContext{}};
    // Without a program-wide TCipy, the save goes through a local one with an empty context.
    TCipy &chips = TCipy::Program() ? *TCipy::Program() : local;
    const int saved = chips.SaveChip(m_periodId, chip);
    // A result of zero or less keeps the dialog open with the entered values. On success, the
    // returned id becomes the chip's id.
    if (saved <= 0)
        return false;
    m_chipId = saved;
    accept();
    return true;
}

#include "moc_TfCipyEdit.cpp"
