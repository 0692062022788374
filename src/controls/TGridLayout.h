#pragma once

#include <QList>
#include <QString>

// The column layout text of the data grid: a comma text of name=value pairs ("Title0",
// "Field0", "Index0", "Width0", "Visible0", ..., "FldCount", "Anchor") that windows save per
// seat and restore.
struct TGridLayoutColumn
{
    QString title; // empty on reading when the text gives none
    QString field;
    int index = 0;
    int width = 50;
    bool visible = true;
};

struct TGridLayout
{
    QList<TGridLayoutColumn> columns;
    bool anchor = true; // column resizing allowed

    static constexpr int kMissingWidth = 50;

    QString Text() const;
    // The first FldCount columns of the text; a missing or unreadable width reads as 50, a
    // missing index as the column's own position.
    static TGridLayout FromText(const QString &text);
};
