/*
 * Lists the operators read through TOperators and hands the password check to TOperators::LogIn,
 * which fills the shared rights manager when the check passes. Run drives one session: it loads
 * the list, runs the modal loop and then clears the list. LogIn is reached from the button or a
 * double click, and it decides whether the loop ends as accepted.
 */
#include "TfPrihlaseni.h"

#include "TOperators.h"
#include "TRightsManager.h"
#include "base/TProgram.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TfPrihlaseni::TfPrihlaseni(TRightsManager &rights, QWidget *parent)
    : QDialog(parent)
    , m_rights(rights)
{
    setWindowTitle(u"Přihlášení"_s);
    m_list = new QListWidget(this);
    auto *logIn = new QPushButton(u"Přihlášení"_s, this);
    auto *about = new QPushButton(u"O programu "_s, this);
    auto *quit = new QPushButton(u"Ukončit"_s, this);
    // As the default button, Enter logs in the selected operator.
    logIn->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(logIn);
    buttons->addWidget(about);
    buttons->addStretch();
    buttons->addWidget(quit);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addLayout(buttons);

    connect(logIn, &QPushButton::clicked, this, &TfPrihlaseni::LogIn);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &TfPrihlaseni::LogIn);
    connect(about, &QPushButton::clicked, this, &TfPrihlaseni::AboutRequested);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
}

void TfPrihlaseni::SetServiceButtonsEnabled(bool enabled)
{
    for (QPushButton *button : std::as_const(m_serviceButtons))
        button->setEnabled(enabled);
}

void TfPrihlaseni::LoadOperators()
{
    m_list->clear();
    for (const TOperators::TOperator &stored : TOperators::List()) {
        auto *item = new QListWidgetItem(stored.name, m_list);
        item->setData(Qt::UserRole, stored.id);
    }
    // The first row is selected so that Enter works without a click. An empty table leaves no
    // current item, and LogIn then does nothing.
    if (m_list->count() > 0)
        m_list->setCurrentRow(0);
}

bool TfPrihlaseni::SelectOperator(const QString &name)
{
    // When two operators share a name, the first match is taken.
    const QList<QListWidgetItem *> found = m_list->findItems(name, Qt::MatchExactly);
    if (found.isEmpty())
        return false;
    m_list->setCurrentItem(found.first());
    return true;
}

void TfPrihlaseni::Run()
{
    m_loggedIn = false;
    LoadOperators();
    // An end asked for before (an update about to be installed) or while the window is open
    // must not wait for the operator.
    if (!TProgram::QuitRequested()) {
        // The timer lives on the stack only for the length of exec() and polls every 100 ms. It
        // stops once Run leaves this block.
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [this] {
            if (TProgram::QuitRequested())
                reject();
        });
        watch.start(100);
        exec();
    }
    // Clearing the list after the window closes keeps no operator names in it between sessions.
    m_list->clear();
}

void TfPrihlaseni::LogIn()
{
    m_loggedIn = false;
    QListWidgetItem *item = m_list->currentItem();
    // LogIn's result is decided only when an operator is selected; without one, m_loggedIn stays
    // false and the window stays open.
    if (!item)
        return;
    const TOperators::TLogIn result =
        TOperators::LogIn(m_rights, item->data(Qt::UserRole).toInt(), item->text());
    // A wrong password or a cancelled input leaves the window open with m_loggedIn false, so the
    // operator can try again or quit.
    if (result != TOperators::TLogIn::Accepted)
        return;
    m_loggedIn = true;
    // The signal is emitted before accept(), so listeners have the name before Run returns.
    emit LoggedInAs(item->text());
    accept();
}

#include "moc_TfPrihlaseni.cpp"
