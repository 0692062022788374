/*
 * Edits one operator record in one of three modes. Add starts from empty fields, Edit loads the
 * name and password, and Password loads only the name and locks it. Open must run before each exec
 * to reset the fields, the mode and the confirm button's caption. Confirm validates through
 * Acceptable, then calls the TOperators routine that matches the mode, and closes the dialog only
 * when that save succeeds.
 */
#include "TFormUzivatel.h"

#include "TOperators.h"
#include "base/TDialogs.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TFormUzivatel::TFormUzivatel(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(u"Uživatel"_s);
    m_name = new QLineEdit(this);
    m_password = new QLineEdit(this);
    m_repeat = new QLineEdit(this);
    m_password->setEchoMode(QLineEdit::Password);
    m_repeat->setEchoMode(QLineEdit::Password);
    auto *form = new QFormLayout;
    form->addRow(u"Uživatelské jméno :"_s, m_name);
    form->addRow(u"Heslo :"_s, m_password);
    form->addRow(u"Heslo pro ověření :"_s, m_repeat);
    m_confirm = new QPushButton(u"Přidat"_s, this);
    m_confirm->setDefault(true);
    auto *cancel = new QPushButton(u"Storno"_s, this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_confirm);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    connect(m_confirm, &QPushButton::clicked, this, &TFormUzivatel::Confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormUzivatel::Open(int id, int mode)
{
    m_id = id;
    m_mode = mode;
    m_name->clear();
    m_password->clear();
    m_repeat->clear();
    if (mode != Add) {
        // An id that cannot be read leaves every field empty.
        if (const auto stored = TOperators::Read(id)) {
            m_name->setText(stored->name);
            if (mode == Edit) {
                // Both password fields get the stored password so an unchanged edit passes the
                // match check.
                m_password->setText(stored->password);
                m_repeat->setText(stored->password);
            }
        }
    }
    m_name->setEnabled(mode != Password);
    static const QString commands[] = {u"Přidat"_s, u"Uložit"_s, u"Změnit"_s};
    // qBound keeps any mode inside the three captions; for example, mode 5 shows the third
    // caption, the same one Password uses.
    m_confirm->setText(commands[qBound(0, mode, 2)]);
    (m_name->isEnabled() ? m_name : m_password)->setFocus();
}

bool TFormUzivatel::Acceptable()
{
    // The mismatch warning comes first, so it shows even when the name is also empty; either case
    // then refuses the save.
    if (m_password->text() != m_repeat->text())
        ShowWarning(u"Heslo není správně zadáno !"_s);
    if (m_name->text().trimmed().isEmpty() || m_password->text() != m_repeat->text())
        return false;
    // An empty password is accepted only after an explicit Yes, and No is the default answer.
    if (m_password->text().isEmpty()
        && !ConfirmYesNo(u"Heslo uživatele je prázdné. Skutečně uložit ?"_s, TDefaultAnswer::No))
        return false;
    return true;
}

bool TFormUzivatel::Confirm()
{
    if (!Acceptable())
        return false;
    bool saved = false;
    switch (m_mode) {
    case Add:
        saved = TOperators::Add(m_name->text(), m_password->text());
        break;
    case Edit:
        saved = TOperators::Edit(m_id, m_name->text(), m_password->text());
        break;
    // Any mode other than Add and Edit changes only the password and leaves the name as stored.
    default:
        saved = TOperators::ChangePassword(m_id, m_password->text());
        break;
    }
    // On a failed save the dialog stays open with what was typed.
    if (saved)
        accept();
    return saved;
}

#include "moc_TFormUzivatel.cpp"
