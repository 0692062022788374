#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

// One data set of a report as plain rows, read from a statement or made by a test.
struct TReportDataSet
{
    QStringList fields;
    QVector<QVector<QVariant>> rows;

    // The field's index, compared without regard to case; -1 when absent.
    int FieldIndex(const QString &field) const;
    QVariant Value(int row, int field) const;
};
