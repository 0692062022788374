/*
 * A dialog for choosing the boarder to pay a statement item to. The text in the search field goes
 * to TBoarderLookup, and each match becomes a table row whose boarder id is stored under
 * Qt::UserRole on column 0. "Přiřadit" is enabled only while the selected row holds a positive id.
 * ChosenBoarder reads that id after the dialog is accepted.
 */
#include "TfPrirazeniPlatby.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TfPrirazeniPlatby::TfPrirazeniPlatby(const QString &item, const QString &firstSearch,
                                     QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(u"Přiřadit strávníkovi"_s);
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    auto *itemLabel = new QLabel(item, this);
    itemLabel->setWordWrap(true);
    form->addRow(u"Položka výpisu :"_s, itemLabel);
    m_search = new QLineEdit(firstSearch, this);
    m_search->setPlaceholderText(u"číslo, jméno, variabilní symbol nebo účet"_s);
    m_search->setClearButtonEnabled(true);
    form->addRow(u"Hledat :"_s, m_search);
    layout->addLayout(form);

    m_matches = new QTableWidget(0, 4, this);
    m_matches->setHorizontalHeaderLabels(
        {u"Číslo"_s, u"Příjmení a jméno"_s, u"V symbol"_s, u"Účet"_s});
    m_matches->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_matches->setSelectionMode(QAbstractItemView::SingleSelection);
    m_matches->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_matches->verticalHeader()->hide();
    m_matches->horizontalHeader()->setStretchLastSection(true);
    m_matches->setColumnWidth(0, 70);
    m_matches->setColumnWidth(1, 220);
    m_matches->setColumnWidth(2, 110);
    layout->addWidget(m_matches, 1);
    m_found = new QLabel(this);
    layout->addWidget(m_found);

    auto *buttons = new QDialogButtonBox(this);
    m_assign = buttons->addButton(u"Přiřadit"_s, QDialogButtonBox::AcceptRole);
    buttons->addButton(u"Storno"_s, QDialogButtonBox::RejectRole);
    m_assign->setEnabled(false);
    layout->addWidget(buttons);

    // The search waits for a pause: each edit restarts this 300 ms single-shot timer, so a burst
    // of typing runs one lookup. Enter searches at once. textEdited fires only on user edits, so
    // the initial text does not start the timer.
    m_delay = new QTimer(this);
    m_delay->setSingleShot(true);
    m_delay->setInterval(300);
    connect(m_delay, &QTimer::timeout, this, &TfPrirazeniPlatby::Search);
    connect(m_search, &QLineEdit::textEdited, m_delay, qOverload<>(&QTimer::start));
    connect(m_search, &QLineEdit::returnPressed, this, &TfPrirazeniPlatby::Search);
    connect(m_matches, &QTableWidget::itemSelectionChanged, this,
            [this] { m_assign->setEnabled(ChosenBoarder() > 0); });
    // A double-click accepts only a row with a positive id, the same rule that enables the button.
    connect(m_matches, &QTableWidget::cellDoubleClicked, this, [this] {
        if (ChosenBoarder() > 0)
            accept();
    });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    resize(620, 420);
    // Searches immediately for the text passed as `firstSearch`.
    Search();
}

// Returns 0 when nothing is selected. The selected cell may be in any column, so its row is used
// to read the id from column 0.
qint64 TfPrirazeniPlatby::ChosenBoarder() const
{
    const QList<QTableWidgetItem *> chosen = m_matches->selectedItems();
    return chosen.isEmpty() ? 0
                            : m_matches->item(chosen.first()->row(), 0)->data(Qt::UserRole).toLongLong();
}

void TfPrirazeniPlatby::Search()
{
    // Stopping the timer keeps a pending delayed search from running again after Enter.
    m_delay->stop();
    m_matches->setRowCount(0);
    m_assign->setEnabled(false);
    const auto found = TBoarderLookup().Find(m_search->text());
    // A failed lookup leaves the table empty and shows only the failure message.
    if (!found) {
        m_found->setText(u"Hledání se nezdařilo."_s);
        return;
    }
    m_matches->setRowCount(int(found->size()));
    for (int row = 0; row < found->size(); ++row) {
        const TBoarderLookup::TMatch &match = found->at(row);
        auto *number = new QTableWidgetItem(QString::number(match.boarderId));
        number->setData(Qt::UserRole, match.boarderId);
        number->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_matches->setItem(row, 0, number);
        m_matches->setItem(row, 1, new QTableWidgetItem(match.name));
        m_matches->setItem(row, 2, new QTableWidgetItem(match.symbol));
        m_matches->setItem(row, 3, new QTableWidgetItem(match.account));
    }
    // A single match is preselected, so the operator can confirm it straight away.
    if (found->size() == 1)
        m_matches->selectRow(0);
    // An empty result for a blank search falls through to "Nalezeno strávníků : 0", not "none
    // found". Any result of kMaxMatches or more is reported as "at least" that many.
    m_found->setText(found->isEmpty() && !m_search->text().trimmed().isEmpty()
                         ? u"Nenalezen žádný strávník."_s
                     : found->size() >= TBoarderLookup::kMaxMatches
                         ? u"Nalezeno nejméně %1 strávníků, upřesněte hledání."_s.arg(
                               TBoarderLookup::kMaxMatches)
                         : u"Nalezeno strávníků : %1"_s.arg(found->size()));
}
