#pragma once

#include "TCanteenCalendar.h"
#include "TObjednavky.h"
#include "TObjednavkyList.h"

#include <QDate>
#include <QWidget>

#include <functional>

class TOrderEvents;
class TStringGridX;
class QComboBox;
class QLabel;
class QPushButton;
class QHBoxLayout;

// The order grid of the boarder window's page " Objednávky a finance ": one row per day of the
// month, one column per course the category orders, in three views (ordered, dispensed,
// not collected). Typed cells are collected and written by saving; every save splits the month's
// prices and announces the saved orders. Days the canteen is closed have a grey row header
// telling why; orders typed for them are saved after a warning, as the desk may know better.
class TOrdersPage : public QWidget
{
    Q_OBJECT

public:
    struct TContext
    {
        QString mainSetFile;
        std::function<bool(int right)> hasRight;
        TOrderEvents *events = nullptr; // none: nobody listens
        std::function<QDate()> today; // none: the system date
        // LocalSet.dat BezDotace: the balance is read under the "_C1" statements (none: off).
        std::function<bool()> bezDotace;
    };

    explicit TOrdersPage(TContext context, QWidget *parent = nullptr);

    // Opens the page for the boarder, his period row and the month of `periodDate`: announces the
    // read (the terminals give back newer orders), then reads the serving points and the grid.
    void Open(int boarderId, int periodRowId, const QDate &periodDate);
    // Loads the grid with the view and serving point shown.
    void Reload();
    bool HasChanges() const { return m_changes.HasChanges(); }
    // The three-button question about typed changes; false: "Storno", stay.
    bool SettleChanges();

    // The commands, callable from tests as from the buttons.
    // "Uložit objednávky": writes the typed changes, after asking when they would take the
    // account below zero ("Ne" writes nothing); true when they were written.
    bool SaveOrders();
    void Recalculate();
    void Communicate();
    void SetView(int view);
    void SetServingPoint(int servingPointId);
    // Types a text into a cell as the operator does (column from 0, day from 1).
    void TypeCell(int column, int day, const QString &text);
    void UpdateActions();

    // A side panel shown beside the grid (the finance panels).
    void SetSidePanel(QWidget *panel);

    int View() const { return m_view; }
    int ServingPoint() const { return m_servingPoint; }
    const TObjednavky &Orders() const { return m_orders; }
    const TCanteenCalendar &Calendar() const { return m_calendar; }
    TStringGridX *Grid() const { return m_grid; }
    QComboBox *ViewBox() const { return m_viewBox; }
    QComboBox *ServingPointBox() const { return m_pointBox; }
    QLabel *UnplacedLine() const { return m_unplaced; }
    QLabel *SavedNotice() const { return m_saved; }
    QPushButton *SaveButton() const { return m_save; }

signals:
    // The orders were written: the finance panels show the account again.
    void OrdersSaved();
    // The page has read the boarder from the terminals and loaded the grid (opening): orders
    // taken at the terminals may have changed the account, so the finance panels read it again.
    void TerminalRead();

private:
    void FillGrid();
    void ApplyViewLook();
    bool WriteChanges();
    // Whether the typed changes may be written as far as the account goes: they leave it at or
    // above zero, the boarder may order on credit, or the operator says so.
    bool DebtAccepted();
    void ViewBoxChanged(int index);
    void PointBoxChanged(int index);
    void CellSelected(int col, int row);
    bool HasRight(int right) const { return m_context.hasRight && m_context.hasRight(right); }
    QDate Today() const;

    TContext m_context;
    TObjednavky m_orders;
    TObjednavkyList m_changes;
    TCanteenCalendar m_calendar;
    int m_boarderId = 0;
    int m_periodRowId = 0;
    QDate m_month;
    int m_view = TObjednavky::Ordered;
    int m_servingPoint = 0;
    bool m_filling = false;

    QComboBox *m_viewBox = nullptr;
    QLabel *m_saved = nullptr; // says the last save went through, until the page changes
    QComboBox *m_pointBox = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_recalculate = nullptr;
    QPushButton *m_communicate = nullptr;
    TStringGridX *m_grid = nullptr;
    QLabel *m_unplaced = nullptr;
    QWidget *m_gridPanel = nullptr;
    QHBoxLayout *m_sides = nullptr;
};
