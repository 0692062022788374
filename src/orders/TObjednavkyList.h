#pragma once

#include <QList>
#include <QString>

#include <optional>

// The order changes typed into the order grid and not written yet: per course column a block
// of 31 days, 0 unchanged, Cancelled (a zero typed), ZeroOrder ("*" typed) or the pieces typed.
class TObjednavkyList
{
public:
    static constexpr int Unchanged = 0;
    static constexpr int Cancelled = -1;
    static constexpr int ZeroOrder = -2;
    static constexpr int Days = 31;

    // What a typed cell text records: digits only (0 cancels), or "*"; none for any other text,
    // which is never written. Numbers beyond what a piece count holds are not recorded either.
    static std::optional<int> ParseCell(const QString &text);

    int Columns() const { return int(m_values.size() / Days); }
    // Sized to the grid's course columns; a different size starts empty.
    void Resize(int columns);
    void Clear();
    // Records the cell (column from 0, day from 1); false when the text records nothing, which
    // also drops the value typed into the cell before.
    bool Record(int column, int day, const QString &text);
    int Value(int column, int day) const;
    bool HasChanges() const;

private:
    QList<int> m_values;
};
