#pragma once

#include <QDate>
#include <QGroupBox>
#include <QList>
#include <QString>

class QDateEdit;
class QListWidget;

// The panel " Filtrace sestavy ": a date range (both days preset to today) and check lists of
// categories, groups, classes and serving points, each ticked item's id held beside its text.
// It gives the chosen ids and, per list, a condition on a column the caller names; reports and
// bulk changes share it.
class TFiltraceSestavy : public QGroupBox
{
    Q_OBJECT

public:
    enum TList { Categories, Groups, Classes, Points };

    explicit TFiltraceSestavy(QWidget *parent = nullptr);

    // Fills the lists afresh from the code lists, nothing ticked.
    void Load();
    // The list's items as (id, text), for tests and callers with their own rows.
    void SetItems(TList list, const QList<QPair<int, QString>> &items);

    QDate From() const;
    QDate To() const;
    void SetRange(const QDate &from, const QDate &to);
    QList<int> Checked(TList list) const;
    void SetChecked(TList list, const QList<int> &ids);
    // "AND " column " IN (" ids ") ", or empty when nothing of the list is ticked.
    QString Condition(TList list, const QString &column) const;
    // The range and the ticked items as the report's heading shows them: "Od d.M.yyyy do
    // d.M.yyyy" and a line per list with ticks ("Kategorie : Žáci, Učitelé").
    QString RangeText() const;
    QString Description() const;

    QListWidget *ListOf(TList list) const { return m_lists[list]; }
    QDateEdit *FromEdit() const { return m_from; }
    QDateEdit *ToEdit() const { return m_to; }

private:
    QDateEdit *m_from = nullptr;
    QDateEdit *m_to = nullptr;
    QListWidget *m_lists[4] = {};
};
