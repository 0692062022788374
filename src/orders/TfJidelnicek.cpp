/*
 * Shows and edits the menu of one Monday-to-Sunday week as a grid of days by courses, each cell a
 * meal-name field and an allergen button. ShowWeek settles unsaved edits before Load reads the
 * week's courses and entries, and BuildGrid rebuilds the widgets. Each cell keeps its loaded name
 * and allergens beside the current allergens, and Changed compares them to find what Save writes,
 * day by day. Moving to another week, copying, printing and closing all pass through SettleChanges
 * first, so edits are saved, dropped or kept as the user chooses.
 */
#include "orders/TfJidelnicek.h"

#include "orders/TCanteenCalendar.h"
#include "base/TCanteenClock.h"
#include "base/Allergens.h"
#include "base/ProgramLocale.h"
#include "base/TDialogs.h"
#include "base/TGlobalStatus.h"
#include "controls/DateField.h"
#include "controls/TWrappingLineField.h"
#include "orders/TfAlergeny.h"
#include "reports/TCatalogueReport.h"
#include "reports/TPreviewForm.h"
#include "reports/TReportBuilder.h"
#include "users/RightsCatalogue.h"

#include <QDateEdit>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int kDays = 7;

QString DayText(const QDate &day)
{
    // Only the first character is upper-cased; an empty text is returned unchanged.
    QString text = ProgramLocale().toString(day, u"dddd d.M."_s);
    if (!text.isEmpty())
        text[0] = text.at(0).toUpper();
    return text;
}

} // namespace

TfJidelnicek::TfJidelnicek(TContext context, QWidget *parent)
    : QDialog(parent)
    , m_context(std::move(context))
{
    setWindowTitle(u"Jídelníček"_s);
    auto *layout = new QVBoxLayout(this);

    auto *navigation = new QHBoxLayout;
    m_previous = new QPushButton(u"◀"_s, this);
    m_previous->setToolTip(u"Předchozí týden"_s);
    m_next = new QPushButton(u"▶"_s, this);
    m_next->setToolTip(u"Následující týden"_s);
    // The field starts on today, but the shown week is set only by Run's ShowWeek.
    m_week = NewDateField(TCanteenClock::Today(), this);
    m_range = new QLabel(this);
    navigation->addWidget(new QLabel(u"Týden :"_s, this));
    navigation->addWidget(m_previous);
    navigation->addWidget(m_week);
    navigation->addWidget(m_next);
    navigation->addWidget(m_range);
    navigation->addStretch(1);
    layout->addLayout(navigation);

    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    layout->addWidget(m_scroll, 1);

    auto *buttons = new QHBoxLayout;
    m_save = new QPushButton(u"Uložit"_s, this);
    m_copy = new QPushButton(u"Kopírovat týden…"_s, this);
    m_print = new QPushButton(u"Tisk"_s, this);
    m_close = new QPushButton(u"Zavřít"_s, this);
    buttons->addWidget(m_save);
    buttons->addWidget(m_copy);
    buttons->addWidget(m_print);
    buttons->addStretch(1);
    buttons->addWidget(m_close);
    layout->addLayout(buttons);

    connect(m_previous, &QPushButton::clicked, this, [this] { ShowWeek(m_monday.addDays(-7)); });
    connect(m_next, &QPushButton::clicked, this, [this] { ShowWeek(m_monday.addDays(7)); });
    // Picking another day of the shown week changes nothing; only a day in another week reloads.
    connect(m_week, &QDateEdit::dateChanged, this, [this](const QDate &day) {
        if (TJidelnicek::Monday(day) != m_monday)
            ShowWeek(day);
    });
    connect(m_save, &QPushButton::clicked, this, &TfJidelnicek::Save);
    connect(m_copy, &QPushButton::clicked, this, &TfJidelnicek::CopyWeek);
    connect(m_print, &QPushButton::clicked, this, &TfJidelnicek::Print);
    connect(m_close, &QPushButton::clicked, this, &TfJidelnicek::reject);

    // Writing the menu is the courses' right of the code lists; printing it a report's.
    const bool mayEdit = HasRight(Right::CodeListsCourses);
    m_save->setEnabled(mayEdit);
    m_copy->setEnabled(mayEdit);
    m_print->setEnabled(HasRight(Right::Reports));
    resize(1000, 440);
}

void TfJidelnicek::Run(const QDate &day)
{
    // The dialog opens only when the first week loads; a failed load returns without showing it.
    if (ShowWeek(day))
        exec();
}

bool TfJidelnicek::ShowWeek(const QDate &day)
{
    const QDate monday = TJidelnicek::Monday(day);
    // When the user stays with the edits, the field goes back to the shown Monday with its signal
    // blocked, so that setDate does not call ShowWeek again.
    if (!m_monday.isNull() && !SettleChanges()) {
        const QSignalBlocker blocker(m_week);
        m_week->setDate(m_monday);
        return false;
    }
    // m_monday is set before Load because Load reads it. After a failed load the previous Monday
    // comes back, and the field shows it, or the requested day when no week was shown yet.
    const QDate shown = m_monday;
    m_monday = monday;
    if (!Load()) {
        m_monday = shown;
        const QSignalBlocker blocker(m_week);
        m_week->setDate(shown.isNull() ? day : shown);
        return false;
    }
    return true;
}

bool TfJidelnicek::Load()
{
    const QDate sunday = m_monday.addDays(kDays - 1);
    const std::optional<QList<TJidelnicek::TCourse>> courses
        = TJidelnicek::Courses(m_monday, sunday);
    const std::optional<QList<TMenuEntry>> entries = TJidelnicek::Read(m_monday, sunday);
    // A failed read of either part leaves the courses, cells and grid of the previous week
    // untouched.
    if (!courses || !entries)
        return false;
    m_courses = *courses;
    // Maps each closed day to its reason; BuildGrid marks the day's label with it.
    m_closed = TCanteenCalendar::ClosedDays(m_monday, sunday);
    {
        const QSignalBlocker blocker(m_week);
        m_week->setDate(m_monday);
    }
    m_range->setText(
        u"%1 – %2"_s.arg(m_monday.toString(u"d.M.yyyy"_s), sunday.toString(u"d.M.yyyy"_s)));
    // Fresh cells, one per day and course; id 0 marks a cell with no stored meal.
    m_cells = QVector<QVector<TCell>>(kDays, QVector<TCell>(m_courses.size()));
    // A course with several meals on one day shows its first; saving the cell leaves that one.
    for (const TMenuEntry &entry : *entries) {
        // Entries outside the seven days, or of a course not in the list, are skipped. An entry
        // for Wednesday gives day 2.
        const int day = int(m_monday.daysTo(entry.day));
        const auto course = std::find_if(m_courses.cbegin(), m_courses.cend(),
                                         [&](const auto &c) { return c.id == entry.courseId; });
        if (day < 0 || day >= kDays || course == m_courses.cend())
            continue;
        TCell &cell = m_cells[day][int(course - m_courses.cbegin())];
        if (cell.id != 0)
            continue;
        cell.id = entry.id;
        cell.name = entry.name;
        cell.allergens = entry.allergens;
        cell.current = entry.allergens;
    }
    BuildGrid();
    return true;
}

void TfJidelnicek::BuildGrid()
{
    // A new host on every build. QScrollArea deletes its previous widget when a new one is set, so
    // the old cells' widgets go with it.
    auto *host = new QWidget;
    auto *grid = new QGridLayout(host);
    // A course is its name field and allergen button side by side, a gap before the next.
    grid->setHorizontalSpacing(3);
    const bool mayEdit = HasRight(Right::CodeListsCourses);
    for (int c = 0; c < m_courses.size(); ++c) {
        auto *heading = new QLabel(m_courses.at(c).name, host);
        QFont bold = heading->font();
        bold.setBold(true);
        heading->setFont(bold);
        // Course c uses column 3c as a gap of at least 10 pixels, 1 + 3c for the stretched name
        // and 2 + 3c for the button; course 1 takes columns 3, 4 and 5. For course 0, column 0 is
        // also the day labels' column.
        grid->addWidget(heading, 0, 1 + 3 * c, 1, 2);
        grid->setColumnStretch(1 + 3 * c, 1);
        grid->setColumnMinimumWidth(3 * c, 10);
    }
    for (int d = 0; d < kDays; ++d) {
        const QDate day = m_monday.addDays(d);
        auto *dayLabel = new QLabel(DayText(day), host);
        // A day the canteen serves nothing says so beside its (unused) meals.
        if (const QString reason = m_closed.value(day); !reason.isEmpty()) {
            dayLabel->setText(DayText(day) + u"\nnevaří se"_s);
            dayLabel->setToolTip(u"Nevaří se: "_s + reason);
            dayLabel->setEnabled(false);
        }
        grid->addWidget(dayLabel, d + 1, 0);
        for (int c = 0; c < m_courses.size(); ++c) {
            TCell &cell = m_cells[d][c];
            // A long name wraps over two lines of its field rather than being cut.
            cell.edit = new TWrappingLineField(cell.name, host);
            cell.edit->setReadOnly(!mayEdit);
            cell.edit->setMaxLength(255);
            cell.edit->setMinimumWidth(120);
            cell.edit->setToolTip(cell.name);
            cell.button = new QToolButton(host);
            cell.button->setEnabled(mayEdit);
            cell.button->setMinimumWidth(44);
            connect(cell.button, &QPushButton::clicked, this,
                    [this, d, c] { ChooseAllergens(d, c); });
            ShowAllergens(cell);
            grid->addWidget(cell.edit, d + 1, 1 + 3 * c);
            grid->addWidget(cell.button, d + 1, 2 + 3 * c);
        }
    }
    // The stretch row below the last day keeps the rows packed at the top.
    grid->setRowStretch(kDays + 1, 1);
    m_scroll->setWidget(host);
}

void TfJidelnicek::ShowAllergens(TCell &cell)
{
    const QString numbers = AllergenNumbers(cell.current);
    // With no allergens the button shows a dash instead of an empty text.
    cell.button->setText(numbers.isEmpty() ? u"–"_s : numbers);
    QStringList names;
    for (const int n : std::as_const(cell.current))
        names.append(AllergenLabel(n));
    cell.button->setToolTip(names.isEmpty() ? u"Alergeny: žádné"_s
                                            : u"Alergeny:\n"_s + names.join(u'\n'));
}

void TfJidelnicek::ChooseAllergens(int day, int course)
{
    TCell &cell = m_cells[day][course];
    // The dialog starts from the current allergens and the name as typed. Only Apply replaces
    // them; Cancel leaves the cell as it was.
    TfAlergeny dialog(cell.edit->text().trimmed(), cell.current, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    cell.current = dialog.Allergens();
    ShowAllergens(cell);
}

TWrappingLineField *TfJidelnicek::NameEdit(int day, int course) const
{
    // value() gives a default TCell with null widgets for an index outside the grid; the two
    // getters below rely on the same.
    return m_cells.value(day).value(course).edit;
}

QToolButton *TfJidelnicek::AllergenButton(int day, int course) const
{
    return m_cells.value(day).value(course).button;
}

QList<int> TfJidelnicek::Allergens(int day, int course) const
{
    return m_cells.value(day).value(course).current;
}

void TfJidelnicek::SetAllergens(int day, int course, const QList<int> &allergens)
{
    // Out-of-range indices are ignored rather than growing the grid.
    if (day < 0 || day >= m_cells.size() || course < 0 || course >= m_cells.at(day).size())
        return;
    TCell &cell = m_cells[day][course];
    cell.current = allergens;
    // Kept ascending, the order the allergen dialog returns.
    std::sort(cell.current.begin(), cell.current.end());
    ShowAllergens(cell);
}

bool TfJidelnicek::Changed(const TCell &cell) const
{
    // Allergens of a meal with no name are nothing to write.
    const QString name = cell.edit ? cell.edit->text().trimmed() : cell.name;
    // Names are compared trimmed, so only added spaces are no change. A cleared name counts as a
    // change whatever its allergens.
    return name != cell.name || (!name.isEmpty() && cell.current != cell.allergens);
}

bool TfJidelnicek::HasChanges() const
{
    for (const QVector<TCell> &day : m_cells) {
        for (const TCell &cell : day) {
            if (Changed(cell))
                return true;
        }
    }
    return false;
}

bool TfJidelnicek::Save()
{
    if (!HasRight(Right::CodeListsCourses))
        return false;
    bool saved = true;
    // Each day with changes goes out in its own SaveDay call. The loop stops at the first failure,
    // and the days after it are not tried.
    for (int d = 0; d < m_cells.size() && saved; ++d) {
        QList<TMenuEntry> entries;
        for (int c = 0; c < m_cells.at(d).size(); ++c) {
            const TCell &cell = m_cells.at(d).at(c);
            if (!Changed(cell))
                continue;
            TMenuEntry entry;
            // An id of 0 is passed for a cell that had no stored meal.
            entry.id = cell.id;
            entry.courseId = m_courses.at(c).id;
            entry.name = cell.edit->text().trimmed();
            entry.allergens = cell.current;
            entries.append(entry);
        }
        if (entries.isEmpty())
            continue;
        const TJidelnicek::TResult result = TJidelnicek::SaveDay(m_monday.addDays(d), entries);
        if (!result.ok) {
            saved = false;
            if (!result.message.isEmpty())
                ShowError(result.message);
        }
    }
    // The days written show as stored, also when a later day failed; the failed one is typed
    // again.
    if (saved)
        Load();
    return saved;
}

bool TfJidelnicek::SettleChanges()
{
    if (!HasChanges())
        return true;
    // Discard goes on and lets the next load drop the edits, Save goes on only when every day was
    // written, and Stay keeps the shown week.
    switch (AskAboutChanges(u"Jídelníček byl změněn ! Vyberte akci ?\n\nZrušit - zruší provedené "
                            "změny\nUložit - provedené změny uloží do databáze\nStorno - navrátí "
                            "zpět k úpravám jídelníčku"_s)) {
    case TChangesChoice::Discard:
        return true;
    case TChangesChoice::Save:
        return Save();
    case TChangesChoice::Stay:
        return false;
    }
    return false;
}

void TfJidelnicek::CopyWeek()
{
    if (!HasRight(Right::CodeListsCourses) || !SettleChanges())
        return;
    // The following week's Monday is offered as the default target.
    QString text = m_monday.addDays(7).toString(u"d.M.yyyy"_s);
    if (!InputBox(u"Kopírovat týden"_s,
                  u"Pondělí týdne, do kterého se jídelníček zkopíruje (d.M.rrrr) :"_s, QChar(),
                  text))
        return;
    const QDate target = QDate::fromString(text.trimmed(), u"d.M.yyyy"_s);
    if (!target.isValid()) {
        ShowWarning(u"Datum %1 není platné; zadejte ho ve tvaru 16.3.2026."_s.arg(text.trimmed()));
        return;
    }
    // Any day typed is turned into its week's Monday; a Wednesday gives the Monday two days
    // earlier.
    const QDate monday = TJidelnicek::Monday(target);
    if (!AskRepeatQuestion(
            u"Jídelníček týdne od %1 nahradí jídelníček týdne od %2. Pokračovat ?"_s.arg(
                m_monday.toString(u"d.M.yyyy"_s), monday.toString(u"d.M.yyyy"_s))))
        return;
    const TJidelnicek::TResult result = TJidelnicek::CopyWeek(m_monday, monday);
    if (!result.ok) {
        if (!result.message.isEmpty())
            ShowWarning(result.message);
        return;
    }
    ShowInfo(u"Jídelníček zkopírován."_s);
    // The target week is shown next; with no edits left after SettleChanges it loads without
    // asking again.
    ShowWeek(monday);
}

void TfJidelnicek::Print()
{
    if (!HasRight(Right::Reports) || !SettleChanges())
        return;
    // A missing catalogue entry ends the print silently.
    const TCatalogueEntry *entry = TReportCatalogue::Find(u"jidelnicek"_s);
    if (!entry)
        return;
    const QDate sunday = m_monday.addDays(kDays - 1);
    TReportTexts texts;
    texts.dateFrom = m_monday.toString(u"d.M.yyyy"_s);
    texts.dateTo = sunday.toString(u"d.M.yyyy"_s);
    texts.printed = TCanteenClock::Now();
    TReportBuilder builder({m_context.mainSetFile, {}, m_context.status});
    // The dialog is disabled while the report builds and enabled again before any preview.
    setEnabled(false);
    TCatalogueReport::TOptions options;
    // The report is handed the same closed-day lookup that the grid uses.
    options.closedDays = &TCanteenCalendar::ClosedDays;
    const std::optional<TBuiltReport> built = TCatalogueReport::Build(
        builder, m_context.mainSetFile, false, *entry, {m_monday, sunday, {}, 0}, options, texts);
    setEnabled(true);
    if (m_context.status)
        m_context.status->ClearStatus();
    if (!built)
        return;
    TPreviewForm preview(*built, texts, this);
    preview.exec();
}

void TfJidelnicek::reject()
{
    // Closing, by the button or by Escape, goes through the same choice about unsaved edits; Stay
    // keeps the dialog open.
    if (SettleChanges())
        QDialog::reject();
}

#include "moc_TfJidelnicek.cpp"
