#pragma once

#include "TCanteenCalendar.h"

#include <QAbstractTableModel>

// The list of the window "Provozní kalendář": the year's public holidays, one row each, and its
// closures, the consecutive days closed for the same reason in one row, all by date.
class TCanteenCalendarModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum TColumn { From, To, Kind, Text, EnteredBy, ColumnCount };

    struct TRow
    {
        bool holiday = false;
        QDate from;
        QDate to;
        QString text; // the holiday's name or the closure's reason
        QString enteredBy;
        QDateTime enteredAt;
    };

    explicit TCanteenCalendarModel(QObject *parent = nullptr);

    // The rows of the year from a calendar loaded for that year; loaded a month wider, a range
    // across New Year shows whole in both years.
    static QList<TRow> Rows(const TCanteenCalendar &calendar, int year);
    void SetRows(QList<TRow> rows);
    const TRow *RowAt(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    QList<TRow> m_rows;
};
