/*
 * Turns the grid's rule lines into rules and applies them to one cell at paint time. SetLines
 * keeps the raw lines and builds one TRule per non-comment line through ReadRule, which reads a
 * pattern and up to seven further comma items. Apply walks every rule in order. It first takes
 * each rule's property values, unless notRead masks them, whether or not the rule matches. It then
 * writes the values into the cell for each rule that Matches, unless notSet masks them. Because of
 * this, a later matching rule overwrites what an earlier one set.
 */
#include "TGridRules.h"

#include "GridColors.h"
#include "base/TextRoutines.h"

using namespace Qt::StringLiterals;

namespace {

// Builds a TProperty bit set from letters, ignoring case: c is colour, f is font colour, s is
// style, a is alignment and l is layout. Repeated letters are harmless, and "cS" gives 0x5.
int PropertyLetters(const QString &text)
{
    int set = 0;
    for (const QChar c : text) {
        switch (c.toLower().unicode()) {
        case u'c':
            set |= 0x1;
            break;
        case u'f':
            set |= 0x2;
            break;
        case u's':
            set |= 0x4;
            break;
        case u'a':
            set |= 0x8;
            break;
        case u'l':
            set |= 0x10;
            break;
        default:
            break; // "b" of item 7 names a cell field nothing reads; others mean nothing
        }
    }
    return set;
}

// Surrounding spaces are allowed. An empty or non-integer text gives nullopt, and a rule holding
// nullopt as a bound never matches.
std::optional<int> ReadNumber(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

} // namespace

void TGridRules::SetLines(const QStringList &lines)
{
    // The lines are kept exactly as given, comments included, so Lines returns what was set.
    m_lines = lines;
    m_rules.clear();
    for (const QString &line : lines) {
        const QString trimmed = line.trimmed();
        // Blank lines and '#' lines give no rule. Every entry of HelpLines starts with '#', so a
        // grid holding only the help has zero rules.
        if (trimmed.isEmpty() || trimmed.startsWith(u'#'))
            continue;
        m_rules.append(ReadRule(SplitDelimitedText(trimmed, u',')));
    }
}

TGridRules::TRule TGridRules::ReadRule(const QStringList &items)
{
    TRule rule;
    const QString pattern = items.value(0);
    // Accepts only "from:to" with exactly one colon. Any other form leaves both bounds unset, so a
    // Columns or Rows rule built from it never matches. For example, "%COLI:2:4" passes "2:4" here
    // and gives from 2, to 4.
    auto range = [&rule](const QString &text) {
        const QStringList bounds = text.split(u':');
        if (bounds.size() == 2) {
            rule.from = ReadNumber(bounds.at(0));
            rule.to = ReadNumber(bounds.at(1));
        }
    };
    // The pattern keywords are compared case-sensitively. Anything not recognised, "%col:x"
    // included, becomes a literal Text pattern.
    if (pattern == u"%S"_s) {
        rule.pattern = TPattern::NotNumber;
    } else if (pattern == u"%N"_s) {
        rule.pattern = TPattern::Number;
    } else if (pattern == u"%*"_s) {
        rule.pattern = TPattern::Any;
    } else if (pattern.startsWith(u"%COL:"_s)) {
        rule.pattern = TPattern::Column;
        rule.text = pattern.mid(5);
    } else if (pattern.startsWith(u"%ROW:"_s)) {
        rule.pattern = TPattern::Row;
        rule.text = pattern.mid(5);
    } else if (pattern.size() > 6 && pattern.startsWith(u"%VAL"_s) && pattern.at(5) == u':'
               && pattern.at(4) >= u'1' && pattern.at(4) <= u'3') {
        rule.pattern = TPattern::Value;
        rule.which = pattern.at(4).unicode() - u'0';
        rule.from = ReadNumber(pattern.mid(6));
    } else if (pattern.startsWith(u"%INT1:"_s)) {
        rule.pattern = TPattern::Integer;
        rule.from = ReadNumber(pattern.mid(6));
    } else if (pattern.startsWith(u"%COLI:"_s)) {
        rule.pattern = TPattern::Columns;
        range(pattern.mid(6));
    } else if (pattern.startsWith(u"%ROWI:"_s)) {
        rule.pattern = TPattern::Rows;
        range(pattern.mid(6));
    } else {
        rule.pattern = TPattern::Text;
        rule.text = pattern;
    }

    // An empty or unreadable colour leaves the colour the previous lines read.
    rule.color = ColorFromText(items.value(1));
    rule.fontColor = ColorFromText(items.value(2));
    // Style letters ignore case and unknown letters are skipped. An empty item gives no style, and
    // Apply still takes it unless 's' is in notRead, so such a line clears bold and the other
    // styles for the lines below it.
    for (const QChar c : items.value(3)) {
        switch (c.toLower().unicode()) {
        case u'b':
            rule.style |= TFontStyle::Bold;
            break;
        case u'i':
            rule.style |= TFontStyle::Italic;
            break;
        case u'u':
            rule.style |= TFontStyle::Underline;
            break;
        case u's':
            rule.style |= TFontStyle::StrikeOut;
            break;
        default:
            break;
        }
    }
    // With no 'c' or 'r', the alignment stays at the TRule default Left. The last of these letters
    // wins.
    for (const QChar c : items.value(4)) {
        if (c.toLower() == u'c')
            rule.alignment = TCellAlignment::Center;
        else if (c.toLower() == u'r')
            rule.alignment = TCellAlignment::Right;
    }
    // With no 't' or 'b', the layout stays at Center. The last of these letters wins.
    for (const QChar c : items.value(5)) {
        if (c.toLower() == u't')
            rule.layout = TCellLayout::Top;
        else if (c.toLower() == u'b')
            rule.layout = TCellLayout::Bottom;
    }
    rule.notRead = PropertyLetters(items.value(6));
    rule.notSet = PropertyLetters(items.value(7));
    return rule;
}

// Text compares exactly and is case-sensitive. An empty cell matches neither Number nor NotNumber.
// The Column, Value, Integer and Columns patterns skip cells on the fixed side named in their
// tests. For example, "%COLI:2:3" matches grid columns 1 and 2 because the comparison is
// one-based.
bool TGridRules::Matches(const TRule &rule, const TCellPlace &place, const TCellProps &cell)
{
    auto within = [&rule](int oneBased) {
        // Both bounds must be present, and both ends are included.
        return rule.from && rule.to && oneBased >= *rule.from && oneBased <= *rule.to;
    };
    switch (rule.pattern) {
    case TPattern::Text:
        return cell.Text == rule.text;
    case TPattern::NotNumber:
        return !cell.Text.isEmpty() && !IsDigits(cell.Text);
    case TPattern::Number:
        return !cell.Text.isEmpty() && IsDigits(cell.Text);
    case TPattern::Any:
        return true;
    case TPattern::Column:
        return !place.fixedCol && place.columnTitle == rule.text;
    case TPattern::Row:
        return !place.fixedRow && place.rowTitle == rule.text;
    case TPattern::Value: {
        const int value = rule.which == 1   ? cell.InterValue1
                          : rule.which == 2 ? cell.InterValue2
                                            : cell.InterValue3;
        return !place.fixedRow && rule.from && value == *rule.from;
    }
    case TPattern::Integer:
        return !place.fixedRow && rule.from && cell.InterInt1 == *rule.from;
    case TPattern::Columns:
        return !place.fixedRow && within(place.col + 1);
    case TPattern::Rows:
        return !place.fixedCol && within(place.row + 1);
    }
    // Only reached for a value outside the enum.
    return false;
}

void TGridRules::Apply(const TCellPlace &place, const TGridLookDefaults &defaults,
                       TCellProps &cell) const
{
    // The values read so far carry from line to line: a line that does not read a property
    // (item 6, or an unreadable colour) passes on what the lines above it read.
    QColor color = defaults.color;
    QColor fontColor = defaults.fontColor;
    TFontStyles style = defaults.style;
    // Alignment and layout start at Center whatever the defaults are. The first rule that reads
    // alignment replaces Center with its own value, which is Left when its item 4 is empty.
    TCellAlignment alignment = TCellAlignment::Center;
    TCellLayout layout = TCellLayout::Center;
    for (const TRule &rule : m_rules) {
        // Values are read before the match test, so a rule that does not match still changes what
        // the rules below it pass on.
        if (!(rule.notRead & pColor) && rule.color)
            color = *rule.color;
        if (!(rule.notRead & pFontColor) && rule.fontColor)
            fontColor = *rule.fontColor;
        if (!(rule.notRead & pStyle))
            style = rule.style;
        if (!(rule.notRead & pAlign))
            alignment = rule.alignment;
        if (!(rule.notRead & pLayout))
            layout = rule.layout;
        if (!Matches(rule, place, cell))
            continue;
        // Each matching rule writes again, so a property ends with the value from the last
        // matching rule that does not mask it in notSet.
        if (!(rule.notSet & pColor))
            cell.Color = color;
        if (!(rule.notSet & pFontColor))
            cell.Font.FontColor = fontColor;
        if (!(rule.notSet & pStyle))
            cell.Font.FontStyle = style;
        if (!(rule.notSet & pAlign))
            cell.Alignment = alignment;
        if (!(rule.notSet & pLayout))
            cell.Layout = layout;
    }
}

// Every entry is a '#' comment line, so SetLines reads no rule from them.
QStringList TGridRules::HelpLines()
{
    return {
        u"# Pravidla vzhledu buněk: jeden řádek je jedno pravidlo, platí poslední vyhovující."_s,
        u"# Řádky začínající # a prázdné řádky se přeskakují."_s,
        u"# Položky oddělené čárkou: vzor, barva buňky, barva písma, styl, vodorovné zarovnání,"_s,
        u"# svislé zarovnání, vlastnosti nečtené z řádku, vlastnosti nenastavené buňce."_s,
        u"# Barva: jméno (clRed, clAqua, clWhite ...), $ a šestnáctkové číslo BGR, nebo číslo."_s,
        u"# Styl: b tučně, i kurzíva, u podtržení, s přeškrtnutí."_s,
        u"# Vodorovně: c na střed, r vpravo, jinak vlevo. Svisle: t nahoru, b dolů, jinak na střed."_s,
        u"# Nečíst (c f s a l): hodnota zůstane z předchozího řádku."_s,
        u"# Nenastavovat (c f s a l b): buňce se vlastnost nezmění."_s,
        u"# Vzory: text buňky; %S text, který není číslo; %N číslo; %* každá buňka;"_s,
        u"# %COL:titulek sloupce; %ROW:text prvního sloupce; %VAL1:n, %VAL2:n, %VAL3:n, %INT1:n;"_s,
        u"# %COLI:od:do sloupce; %ROWI:od:do řádky (číslováno od 1)."_s,
        u"# Vzor s mezerou patří do uvozovek: \"Oběd 1\",clRed,clBlack,b,c,c"_s,
        u"# Příklad: %N,clAqua,clBlack,b,c,c"_s,
    };
}
