#pragma once

#include "orders/TJidelnicek.h"

#include <QDate>
#include <QDialog>
#include <QMap>
#include <QList>
#include <QVector>

#include <functional>

class QDateEdit;
class QLabel;
class TWrappingLineField;
class QPushButton;
class QScrollArea;
class QToolButton;
class TGlobalStatus;

// The window "Jídelníček": the menu of one week, a row per day from Monday to Sunday, for each
// course the meal's name and its allergens; saved day by day, a week copied onto another,
// printed as the report "Jídelníček".
class TfJidelnicek : public QDialog
{
    Q_OBJECT

public:
    struct TContext
    {
        QString mainSetFile; // empty: the seat's
        TGlobalStatus *status = nullptr;
        std::function<bool(int right)> hasRight;
    };

    explicit TfJidelnicek(TContext context, QWidget *parent = nullptr);

    // Shows the week of `day` and the window modally.
    void Run(const QDate &day);
    // Shows the week of `day`, the changes not saved settled first; false when the operator
    // stays with them or the week cannot be read.
    bool ShowWeek(const QDate &day);
    // Writes the changed days; false when a day could not be written (it has said why).
    bool Save();
    void CopyWeek();
    void Print();
    bool HasChanges() const;

    QDate Monday() const { return m_monday; }
    int CourseCount() const { return int(m_courses.size()); }
    // The cells of a day (0 Monday … 6 Sunday) and course (in the window's order).
    TWrappingLineField *NameEdit(int day, int course) const;
    QToolButton *AllergenButton(int day, int course) const;
    QList<int> Allergens(int day, int course) const;
    void SetAllergens(int day, int course, const QList<int> &allergens);
    QDateEdit *WeekEdit() const { return m_week; }
    QPushButton *SaveButton() const { return m_save; }
    QPushButton *CopyButton() const { return m_copy; }
    QPushButton *PrintButton() const { return m_print; }

protected:
    void reject() override;

private:
    struct TCell
    {
        qint64 id = 0;
        QString name;         // as read
        QList<int> allergens; // as read
        QList<int> current;   // as the operator set them
        TWrappingLineField *edit = nullptr;
        QToolButton *button = nullptr;
    };

    bool Load();
    void BuildGrid();
    void ChooseAllergens(int day, int course);
    void ShowAllergens(TCell &cell);
    bool Changed(const TCell &cell) const;
    bool SettleChanges();
    bool HasRight(int right) const { return m_context.hasRight && m_context.hasRight(right); }

    TContext m_context;
    QDate m_monday;
    QMap<QDate, QString> m_closed; // the week's days the canteen serves nothing, with why
    QList<TJidelnicek::TCourse> m_courses;
    QVector<QVector<TCell>> m_cells; // [day][course]
    QDateEdit *m_week = nullptr;
    QLabel *m_range = nullptr;
    QScrollArea *m_scroll = nullptr;
    QPushButton *m_previous = nullptr;
    QPushButton *m_next = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_copy = nullptr;
    QPushButton *m_print = nullptr;
    QPushButton *m_close = nullptr;
};
