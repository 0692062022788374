#pragma once

#include "TCellProps.h"

#include <QList>
#include <QStringList>

#include <optional>

// Where a cell stands, for the patterns that look at its place rather than its text.
struct TCellPlace
{
    int col = 0;
    int row = 0;
    bool fixedCol = false;
    bool fixedRow = false;
    QString columnTitle; // text of the column's first row
    QString rowTitle;    // text of the row's first column
};

// The grid's own look that the evaluation of every cell starts from.
struct TGridLookDefaults
{
    TFontStyles style;
    QColor fontColor = Qt::black;
    QColor color = Qt::white;
};

// The cell rule language of the string grid: one rule per line, read once, applied to a cell at
// every painting. The last rule whose pattern matches the cell decides each property it sets.
class TGridRules
{
public:
    TGridRules() = default;
    explicit TGridRules(const QStringList &lines) { SetLines(lines); }

    void SetLines(const QStringList &lines);
    QStringList Lines() const { return m_lines; }
    // The rules read from the lines (comments and empty lines left out).
    int Count() const { return int(m_rules.size()); }

    // Sets on the cell what the matching rules give it; properties no matching rule sets keep
    // what the cell had.
    void Apply(const TCellPlace &place, const TGridLookDefaults &defaults, TCellProps &cell) const;

    // The comment lines explaining the language, which a new grid holds as its rules.
    static QStringList HelpLines();

private:
    enum class TPattern {
        Text,
        NotNumber,
        Number,
        Any,
        Column,
        Row,
        Value,
        Integer,
        Columns,
        Rows
    };
    // Letters of items 6 and 7.
    enum TProperty { pColor = 0x1, pFontColor = 0x2, pStyle = 0x4, pAlign = 0x8, pLayout = 0x10 };

    struct TRule
    {
        TPattern pattern = TPattern::Text;
        QString text;  // the text to equal, or the title for Column and Row
        int which = 0; // 1 to 3 for Value
        std::optional<int> from;
        std::optional<int> to; // Columns and Rows; from alone for Value and Integer
        std::optional<QColor> color;
        std::optional<QColor> fontColor;
        TFontStyles style;
        TCellAlignment alignment = TCellAlignment::Left;
        TCellLayout layout = TCellLayout::Center;
        int notRead = 0;
        int notSet = 0;
    };

    static TRule ReadRule(const QStringList &items);
    static bool Matches(const TRule &rule, const TCellPlace &place, const TCellProps &cell);

    QStringList m_lines;
    QList<TRule> m_rules;
};
