/*
 * Parses what is typed into grid cells and keeps it in a flat list of 31 slots per column until it
 * is written. Record stores a parsed value at column × 31 + day − 1, Value reads it back and gives
 * Unchanged for any out-of-range cell, and Clear and Resize reset the list.
 */
#include "TObjednavkyList.h"

using namespace Qt::StringLiterals;

std::optional<int> TObjednavkyList::ParseCell(const QString &text)
{
    if (text == u"*"_s)
        return ZeroOrder;
    if (text.isEmpty())
        return std::nullopt;
    // Only ASCII digits pass, so signs, spaces and decimal points are refused before toInt.
    for (const QChar c : text)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    bool ok = false;
    const int pieces = text.toInt(&ok);
    // toInt fails on a number too large for int, for example ten nines.
    if (!ok)
        return std::nullopt;
    // Any all-zero text, such as "00", cancels.
    return pieces == 0 ? Cancelled : pieces;
}

void TObjednavkyList::Resize(int columns)
{
    // The same column count keeps what was typed; the empty check makes the first call allocate.
    if (columns == Columns() && !m_values.isEmpty())
        return;
    m_values = QList<int>(qsizetype(std::max(columns, 0)) * Days, Unchanged);
}

void TObjednavkyList::Clear()
{
    m_values.fill(Unchanged);
}

bool TObjednavkyList::Record(int column, int day, const QString &text)
{
    if (column < 0 || column >= Columns() || day < 1 || day > Days)
        return false;
    // Text that records nothing replaces what was typed before it: the cell no longer shows
    // that value, so it must not be written either.
    const std::optional<int> value = ParseCell(text);
    // Example: column 1, day 3 lands at 1 × 31 + 2 = 33.
    m_values[qsizetype(column) * Days + day - 1] = value.value_or(Unchanged);
    return value.has_value();
}

int TObjednavkyList::Value(int column, int day) const
{
    if (column < 0 || column >= Columns() || day < 1 || day > Days)
        return Unchanged;
    return m_values.at(qsizetype(column) * Days + day - 1);
}

bool TObjednavkyList::HasChanges() const
{
    for (const int value : m_values)
        if (value != Unchanged)
            return true;
    return false;
}
