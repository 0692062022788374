#pragma once

#include "TCanteenCalendar.h"

#include "base/TCanteenClock.h"
#include <QDate>
#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;
class QSpinBox;
class QTableView;
class QTableWidget;
class TCanteenCalendarModel;

// The window "Provozní kalendář": a year at a glance (months by days, the closed days coloured)
// and the list of its public holidays and closures, where closures are added and removed.
class TfProvozniKalendar : public QDialog
{
    Q_OBJECT

public:
    struct TContext
    {
        std::function<bool(int right)> hasRight;
        QString userName;                             // written with each closure
        QString mainSetFile;                          // the split after orders are cancelled
        std::function<void(const QString &line)> log; // a line of the program's log
    };

    explicit TfProvozniKalendar(TContext context, QWidget *parent = nullptr);

    // Shows the year of `today` modally.
    void Run(const QDate &today = TCanteenClock::Today());
    void ShowYear(int year);
    // "Přidat uzavření…": the dialog opened on the day, then the closure written.
    void AskAndAdd(const QDate &day);
    // Writes the closure as the dialog does; false (the reason shown) when refused or when the
    // operator went back on the question about the days' orders.
    bool Add(const QDate &from, const QDate &to, const QString &reason);
    // "Odebrat": the selected closure, after a question.
    void RemoveSelected();
    void UpdateActions();

    int Year() const;
    QSpinBox *YearBox() const { return m_year; }
    QTableWidget *YearView() const { return m_yearView; }
    QTableView *List() const { return m_list; }
    TCanteenCalendarModel *Model() const { return m_model; }
    QPushButton *AddButton() const { return m_add; }
    QPushButton *RemoveButton() const { return m_remove; }
    const TCanteenCalendar &Calendar() const { return m_calendar; }

private:
    void FillYearView();
    QDate DayOfCell(int row, int column) const;
    bool HasRight(int right) const { return m_context.hasRight && m_context.hasRight(right); }

    TContext m_context;
    TCanteenCalendar m_calendar;
    QSpinBox *m_year = nullptr;
    QLabel *m_weekends = nullptr;
    QTableWidget *m_yearView = nullptr;
    QTableView *m_list = nullptr;
    TCanteenCalendarModel *m_model = nullptr;
    QPushButton *m_add = nullptr;
    QPushButton *m_remove = nullptr;
    QPushButton *m_close = nullptr;
};
