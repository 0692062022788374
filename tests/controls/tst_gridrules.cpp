/*
 * Checks the grid code that needs no widget: the string grid's rule lines, colour text, selection
 * colours and the data grid's column layout text. Rule tests copy an untouched cell, let
 * TGridRules apply its lines at a given place with the default grid look, and compare every
 * property afterwards. Colour tests read names, BGR hex and decimal values through ColorFromText,
 * selection tests mix a cell colour with an option colour through SelectionColor, and layout tests
 * turn a TGridLayout into text and back.
 */
#include "controls/GridColors.h"
#include "controls/TCellProps.h"
#include "controls/TGridLayout.h"
#include "controls/TGridRules.h"

#include <QTest>

using namespace Qt::StringLiterals;

// The widget-free parts of the grids: the string grid's rule language and selection colours,
// colour names, and the data grid's column layout text.
class TstGridRules : public QObject
{
    Q_OBJECT

    // A cell that no rule has touched: every property differs from what rules here set.
    static TCellProps Untouched(const QString &text)
    {
        TCellProps cell;
        cell.Text = text;
        // These values are never produced by the rules below, so a property still dark grey, dark
        // green, struck out, left and top means no rule changed it.
        cell.Color = Qt::darkGray;
        cell.Font.FontColor = Qt::darkGreen;
        cell.Font.FontStyle = TFontStyle::StrikeOut;
        cell.Alignment = TCellAlignment::Left;
        cell.Layout = TCellLayout::Top;
        return cell;
    }

    // The default place is column 1, row 1, with neither fixed and both titles empty, so
    // place-based patterns only match when a test passes its own place.
    static TCellProps Evaluate(const QStringList &rules, const TCellProps &start,
                               const TCellPlace &place = {1, 1, false, false, {}, {}})
    {
        TCellProps cell = start;
        TGridRules(rules).Apply(place, TGridLookDefaults(), cell);
        return cell;
    }

    static QStringList OrderRules()
    {
        // The rows below show %N matching unsigned digits only and %S other non-empty text; as the
        // last matching line wins, "0" ends with the literal "0" rule and "*" with the "*" rule.
        return {u"%N,clAqua,clBlack,b,c,c"_s, u"%S,clWhite,clBlack,,c,c"_s,
                u"0,clWhite,clBlack,,c,c"_s, u"*,clRed,clBlack,b,c,c"_s};
    }

private slots:
    void orderGridLooks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<bool>("bold");
        QTest::newRow("pieces") << u"12"_s << QColor(0, 255, 255) << true;
        QTest::newRow("zero") << u"0"_s << QColor(Qt::white) << false;
        QTest::newRow("zero order") << u"*"_s << QColor(255, 0, 0) << true;
        QTest::newRow("other text") << u"x"_s << QColor(Qt::white) << false;
        // The minus sign keeps "-3" out of %N, so only %S matches and gives white without bold.
        QTest::newRow("signed number") << u"-3"_s << QColor(Qt::white) << false;
        // Patterns compare the whole text: "00" is a number, not the text "0".
        QTest::newRow("two zeros") << u"00"_s << QColor(0, 255, 255) << true;
    }

    void orderGridLooks()
    {
        QFETCH(QString, text);
        QFETCH(QColor, color);
        QFETCH(bool, bold);
        const TCellProps cell = Evaluate(OrderRules(), Untouched(text));
        QCOMPARE(cell.Color, color);
        QCOMPARE(cell.Font.FontStyle.testFlag(TFontStyle::Bold), bold);
        // Every rule sets an empty or bold style, so the start's StrikeOut is replaced, not added
        // to.
        QCOMPARE(cell.Font.FontStyle.testFlag(TFontStyle::StrikeOut), false);
        QCOMPARE(cell.Font.FontColor, QColor(Qt::black));
        QCOMPARE(cell.Alignment, TCellAlignment::Center);
        QCOMPARE(cell.Layout, TCellLayout::Center);
    }

    void emptyCellKeepsItsOwnLook()
    {
        // No order rule matches an empty cell, so whatever the program gave it stays.
        const TCellProps start = Untouched(QString());
        const TCellProps cell = Evaluate(OrderRules(), start);
        QCOMPARE(cell.Color, start.Color);
        QCOMPARE(cell.Font.FontColor, start.Font.FontColor);
        QCOMPARE(cell.Font.FontStyle, start.Font.FontStyle);
        QCOMPARE(cell.Alignment, start.Alignment);
        QCOMPARE(cell.Layout, start.Layout);
    }

    void ruleLines_data()
    {
        QTest::addColumn<QStringList>("rules");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<QColor>("fontColor");
        QTest::addColumn<int>("style");
        QTest::addColumn<TCellAlignment>("alignment");
        QTest::addColumn<TCellLayout>("layout");

        // Styles are compared as plain ints, so an expected style is the flags OR-ed together.
        const int bold = int(TFontStyle::Bold);
        const int italic = int(TFontStyle::Italic);
        const int under = int(TFontStyle::Underline);
        const int strike = int(TFontStyle::StrikeOut);
        const QColor grey = Qt::darkGray;
        const QColor green = Qt::darkGreen;
        const QColor red(255, 0, 0);
        const QColor yellow(255, 255, 0);
        const QColor blue(0, 0, 255);
        const QColor lime(0, 255, 0);
        const QColor white(255, 255, 255);
        const QColor black(0, 0, 0);
        using A = TCellAlignment;
        using L = TCellLayout;

        // Quotes keep the blank inside the pattern, so the whole text "Oběd 1" matches.
        QTest::newRow("quoted pattern with a blank")
            << QStringList{u"\"Oběd 1\",clRed,clBlack,b,c,c"_s} << u"Oběd 1"_s << red << black
            << bold << A::Center << L::Center;
        // Unquoted, the blank splits the pattern: the rule is for "Oběd" alone...
        QTest::newRow("unquoted pattern splits at the blank")
            << QStringList{u"Oběd 1,clRed,clBlack,b,c,c"_s} << u"Oběd 1"_s << grey << green
            << strike << A::Left << L::Top;
        // ...and every item after it shifts: "clRed" is the text colour, "clBlack" the style
        // (its "b" makes bold), and the last "c" lands in item 6, so the colour "1" is not read.
        QTest::newRow("unquoted pattern matches the first word")
            << QStringList{u"Oběd 1,clRed,clBlack,b,c,c"_s} << u"Oběd"_s << white << red << bold
            << A::Left << L::Center;
        // "x" matches both %* and its own line while "y" does not; the result is all from the x
        // line, and italic alone shows the style of the earlier match is not merged in.
        QTest::newRow("last matching rule wins")
            << QStringList{u"%*,clYellow,clBlue,u,r,t"_s, u"x,clRed,clBlack,i,c,b"_s,
                           u"y,clLime,clLime,s,c,c"_s}
            << u"x"_s << red << black << italic << A::Center << L::Bottom;
        // The letters "cf" in item 6 take the cell and text colours read by the line before,
        // yellow and blue, while style, alignment and layout come from this line.
        QTest::newRow("item 6 keeps colours read by the line before")
            << QStringList{u"%*,clYellow,clBlue,b,r,t"_s, u"x,clRed,clLime,i,c,b,cf"_s} << u"x"_s
            << yellow << blue << italic << A::Center << L::Bottom;
        // Values are read by every line, also by one that does not match the cell.
        QTest::newRow("item 6 reads from a line that did not match")
            << QStringList{u"a,clRed,clLime,u,,"_s, u"q,clBlue,clBlue,s,r,b,cfsal"_s} << u"q"_s
            << red << lime << under << A::Left << L::Center;
        // Item 7 "c" keeps the yellow the matching %* line already gave the cell, while the text
        // colour lime still comes from this line.
        QTest::newRow("item 7 leaves the cell colour set before")
            << QStringList{u"%*,clYellow,clBlue,b,r,t"_s, u"x,clRed,clLime,i,c,b,,c"_s} << u"x"_s
            << yellow << lime << italic << A::Center << L::Bottom;
        // With item 7 listing every property, the cell keeps all the %* line gave it: yellow,
        // blue, bold, right and top.
        QTest::newRow("item 7 may leave everything")
            << QStringList{u"%*,clYellow,clBlue,b,r,t"_s, u"x,clRed,clLime,i,c,b,,cfsalb"_s}
            << u"x"_s << yellow << blue << bold << A::Right << L::Top;
        // Within one item the last of the letters decides: "rc" ends on c for centre and "tb" on b
        // for bottom.
        QTest::newRow("last of c and r decides, last of t and b")
            << QStringList{u"%*,clWhite,clBlack,,rc,tb"_s} << u"x"_s << white << black << 0
            << A::Center << L::Bottom;
        QTest::newRow("r after c, t after b")
            << QStringList{u"%*,clWhite,clBlack,,cr,bt"_s} << u"x"_s << white << black << 0
            << A::Right << L::Top;
        // Letters that are not alignment or layout letters give left and centre, while "bisu" sets
        // all four style flags.
        QTest::newRow("no letters give left and centre")
            << QStringList{u"%*,clWhite,clBlack,bisu,x,x"_s} << u"x"_s << white << black
            << (bold | italic | under | strike) << A::Left << L::Center;
        // Empty colour items fall back to the grid's defaults, which give white cells with black
        // text.
        QTest::newRow("empty colours start from the grid's")
            << QStringList{u"%*,,,,c,c"_s} << u"x"_s << white << black << 0 << A::Center
            << L::Center;
        // "clNope" and "$zz" cannot be read, so the second line keeps red and blue from the first;
        // a line with no further items gives left and centre.
        QTest::newRow("unreadable colours keep what was read")
            << QStringList{u"%*,clRed,clBlue"_s, u"%*,clNope,$zz"_s} << u"x"_s << red << blue << 0
            << A::Left << L::Center;
        // Numbers are BGR with red in the low byte: $0055F2FF gives red FF, green F2, blue 55, and
        // 3524863 is 0x35C8FF, giving red 255, green 200, blue 53.
        QTest::newRow("hexadecimal and decimal colours")
            << QStringList{u"%*,$0055F2FF,3524863"_s} << u"x"_s << QColor(255, 242, 85)
            << QColor(255, 200, 53) << 0 << A::Left << L::Center;
        // A line starting with # is skipped even after leading blanks, as is an empty one; only
        // the lime line applies, with the default black text.
        QTest::newRow("comments and empty lines are skipped")
            << QStringList{u"# %*,clRed"_s, QString(), u"   # x,clRed"_s, u"%*,clLime"_s} << u"x"_s
            << lime << black << 0 << A::Left << L::Center;
        // Applying the help lines as rules leaves the cell untouched, so none of them is read as a
        // rule.
        QTest::newRow("the help text holds no rule")
            << TGridRules::HelpLines() << u"x"_s << grey << green << strike << A::Left << L::Top;
    }

    void ruleLines()
    {
        QFETCH(QStringList, rules);
        QFETCH(QString, text);
        QFETCH(QColor, color);
        QFETCH(QColor, fontColor);
        QFETCH(int, style);
        QFETCH(TCellAlignment, alignment);
        QFETCH(TCellLayout, layout);
        const TCellProps cell = Evaluate(rules, Untouched(text));
        QCOMPARE(cell.Color, color);
        QCOMPARE(cell.Font.FontColor, fontColor);
        QCOMPARE(int(cell.Font.FontStyle), style);
        QCOMPARE(cell.Alignment, alignment);
        QCOMPARE(cell.Layout, layout);
    }

    void patternsByPlace_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<int>("col");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("columnTitle");
        QTest::addColumn<QString>("rowTitle");
        QTest::addColumn<QList<int>>("values"); // InterValue1..3, InterInt1
        QTest::addColumn<bool>("matches");
        // Column 0 and row 0 are fixed.
        const QList<int> none{0, 0, 0, 0};
        // %COL compares the whole column title, matches in the title row but never in the fixed
        // column.
        QTest::newRow("COL title") << u"%COL:Ob"_s << 2 << 3 << u"Ob"_s << u""_s << none << true;
        QTest::newRow("COL other title")
            << u"%COL:Ob"_s << 2 << 3 << u"Ob2"_s << u""_s << none << false;
        QTest::newRow("COL fixed column")
            << u"%COL:Ob"_s << 0 << 3 << u"Ob"_s << u""_s << none << false;
        QTest::newRow("COL title cell itself")
            << u"%COL:Ob"_s << 2 << 0 << u"Ob"_s << u""_s << none << true;
        // The line is quoted in patternsByPlace, so a blank in a ROW title stays part of the
        // pattern.
        QTest::newRow("ROW title with a blank")
            << u"%ROW:1. po"_s << 2 << 3 << u""_s << u"1. po"_s << none << true;
        QTest::newRow("ROW fixed row")
            << u"%ROW:1. po"_s << 2 << 0 << u""_s << u"1. po"_s << none << false;
        QTest::newRow("VAL1") << u"%VAL1:3"_s << 1 << 1 << u""_s << u""_s << QList<int>{3, 0, 0, 0}
                              << true;
        QTest::newRow("VAL1 fixed row")
            << u"%VAL1:3"_s << 1 << 0 << u""_s << u""_s << QList<int>{3, 0, 0, 0} << false;
        // Only InterValue1 is compared by VAL1, so 3 in the other slots does not make it match.
        QTest::newRow("VAL1 other value")
            << u"%VAL1:3"_s << 1 << 1 << u""_s << u""_s << QList<int>{4, 3, 3, 3} << false;
        QTest::newRow("VAL2") << u"%VAL2:3"_s << 1 << 1 << u""_s << u""_s << QList<int>{0, 3, 0, 0}
                              << true;
        // VAL3 matches in the fixed column, while VAL1 and INT1 do not match in the fixed row.
        QTest::newRow("VAL3 in a fixed column")
            << u"%VAL3:7"_s << 0 << 1 << u""_s << u""_s << QList<int>{0, 0, 7, 0} << true;
        QTest::newRow("VAL unreadable")
            << u"%VAL1:x"_s << 1 << 1 << u""_s << u""_s << none << false;
        QTest::newRow("INT1 negative")
            << u"%INT1:-5"_s << 1 << 1 << u""_s << u""_s << QList<int>{0, 0, 0, -5} << true;
        QTest::newRow("INT1 fixed row")
            << u"%INT1:-5"_s << 1 << 0 << u""_s << u""_s << QList<int>{0, 0, 0, -5} << false;
        // The expected results set the range: with %COLI:2:3 columns 1 and 2 match and column 3
        // does not; with %ROWI:1:2 row 1 matches and row 2 does not.
        QTest::newRow("COLI inside") << u"%COLI:2:3"_s << 1 << 4 << u""_s << u""_s << none << true;
        QTest::newRow("COLI upper bound")
            << u"%COLI:2:3"_s << 2 << 4 << u""_s << u""_s << none << true;
        QTest::newRow("COLI outside")
            << u"%COLI:2:3"_s << 3 << 4 << u""_s << u""_s << none << false;
        QTest::newRow("COLI fixed row")
            << u"%COLI:2:3"_s << 1 << 0 << u""_s << u""_s << none << false;
        QTest::newRow("ROWI inside") << u"%ROWI:1:2"_s << 3 << 1 << u""_s << u""_s << none << true;
        QTest::newRow("ROWI outside")
            << u"%ROWI:1:2"_s << 3 << 2 << u""_s << u""_s << none << false;
        QTest::newRow("ROWI fixed column")
            << u"%ROWI:1:2"_s << 0 << 1 << u""_s << u""_s << none << false;
        QTest::newRow("any cell, fixed too") << u"%*"_s << 0 << 0 << u""_s << u""_s << none << true;
        // An unknown % code is compared as literal text, which "t" does not equal.
        QTest::newRow("unknown code is text")
            << u"%X"_s << 1 << 1 << u""_s << u""_s << none << false;
    }

    void patternsByPlace()
    {
        QFETCH(QString, pattern);
        QFETCH(int, col);
        QFETCH(int, row);
        QFETCH(QString, columnTitle);
        QFETCH(QString, rowTitle);
        QFETCH(QList<int>, values);
        QFETCH(bool, matches);
        TCellProps start = Untouched(u"t"_s);
        // The cell's InterValue slots take quint8, so test values stay within 0 to 255; InterInt1
        // takes a plain int and may be negative.
        start.InterValue1 = quint8(values.at(0));
        start.InterValue2 = quint8(values.at(1));
        start.InterValue3 = quint8(values.at(2));
        start.InterInt1 = values.at(3);
        // A place is fixed exactly when it lies in column 0 or row 0, the same rule the rows above
        // assume.
        const TCellPlace place{col, row, col == 0, row == 0, columnTitle, rowTitle};
        const QString line = u"\"%1\",clRed"_s.arg(pattern);
        const TCellProps cell = Evaluate({line}, start, place);
        // Only the cell colour is checked, since the line sets nothing but red and the start
        // colour is dark grey.
        QCOMPARE(cell.Color == QColor(255, 0, 0), matches);
    }

    void colorNames_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QColor>("color");
        QTest::newRow("clRed") << u"clRed"_s << true << QColor(255, 0, 0);
        // Names are read in any case; clBtnFace names a system colour that reads as (240, 240,
        // 240).
        QTest::newRow("any case") << u"CLAQUA"_s << true << QColor(0, 255, 255);
        QTest::newRow("clNavy") << u"clNavy"_s << true << QColor(0, 0, 128);
        QTest::newRow("clCream") << u"clCream"_s << true << QColor(255, 251, 240);
        QTest::newRow("clBtnFace") << u"clBtnFace"_s << true << QColor(240, 240, 240);
        QTest::newRow("BGR hex") << u"$0055F2FF"_s << true << QColor(255, 242, 85);
        QTest::newRow("short BGR hex") << u"$FF40FF"_s << true << QColor(255, 64, 255);
        QTest::newRow("decimal") << u"3524863"_s << true << QColor(255, 200, 53);
        // This negative code reads as the same colour as clBtnFace.
        QTest::newRow("negative system colour") << u"-16777201"_s << true << QColor(240, 240, 240);
        QTest::newRow("empty") << QString() << false << QColor();
        QTest::newRow("unknown name") << u"clNope"_s << false << QColor();
        QTest::newRow("bare dollar") << u"$"_s << false << QColor();
        // Text that is neither a name nor fully a number is rejected, rather than read as its
        // leading digits.
        QTest::newRow("digits and letters") << u"12abc"_s << false << QColor();
    }

    void colorNames()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(QColor, color);
        const std::optional<QColor> read = ColorFromText(text);
        QCOMPARE(read.has_value(), valid);
        if (valid) {
            QCOMPARE(*read, color);
            // The BGR round trip is only checked for plain colours, not for a system name or a
            // negative code.
            if (!text.startsWith(u'-') && !text.contains(u"BtnFace"_s))
                QCOMPARE(ColorFromBgr(ColorToBgr(*read)), color);
        }
    }

    void selectionColors_data()
    {
        QTest::addColumn<TSelType>("type");
        QTest::addColumn<int>("transparency");
        QTest::addColumn<QColor>("cell");
        QTest::addColumn<QColor>("expected");
        // The option's colour is (0, 0, 128), the grid's white.
        const QColor white(255, 255, 255);
        const QColor navy(0, 0, 128);
        const QColor aqua(0, 255, 255);
        // stNone leaves the cell colour; stColor always uses the option's navy.
        QTest::newRow("none") << TSelType::stNone << 0 << aqua << aqua;
        QTest::newRow("colour") << TSelType::stColor << 0 << aqua << navy;
        // Whether a colour is the cell's own is decided by comparison with the grid colour: white
        // counts as no change and gets navy, aqua keeps itself.
        QTest::newRow("colour, no change, grid colour")
            << TSelType::stColorNoChange << 0 << white << navy;
        QTest::newRow("colour, no change, own colour")
            << TSelType::stColorNoChange << 0 << aqua << aqua;
        // Each channel is inverted: aqua (0, 255, 255) becomes (255, 0, 0).
        QTest::newRow("inverted") << TSelType::stInvColor << 0 << aqua << QColor(255, 0, 0);
        // On the grid colour the option colour is used; on a colour of its own the cell is
        // inverted.
        QTest::newRow("inverted on change, grid colour")
            << TSelType::stInvOnChange << 0 << white << navy;
        QTest::newRow("inverted on change, own colour")
            << TSelType::stInvOnChange << 0 << aqua << QColor(255, 0, 0);
        // 200*0.3 + 0*0.7 = 60; 100*0.3 = 30; 0*0.3 + 128*0.7 = 89.6, truncated to 89.
        QTest::newRow("transparent 30")
            << TSelType::stTranspColor << 30 << QColor(200, 100, 0) << QColor(60, 30, 89);
        // Transparency is the cell's share of the mix, so 0 gives the option colour alone and 100
        // the cell colour alone.
        QTest::newRow("transparent 0 is the option's")
            << TSelType::stTranspColor << 0 << aqua << navy;
        QTest::newRow("transparent 100 is the cell's")
            << TSelType::stTranspColor << 100 << aqua << aqua;
        // 255*0.5 + 0*0.5 = 127.5, truncated to 127 (not rounded to 128).
        QTest::newRow("transparent truncates")
            << TSelType::stTranspColor << 50 << QColor(255, 255, 0) << QColor(127, 127, 64);
    }

    void selectionColors()
    {
        QFETCH(TSelType, type);
        QFETCH(int, transparency);
        QFETCH(QColor, cell);
        QFETCH(QColor, expected);
        // Only the selection type and transparency are set; the option colour itself is the
        // default the comment above names.
        TSelOpt option;
        option.SelType = type;
        option.Transparency = transparency;
        // White is passed as the grid colour that the no-change types compare against.
        QCOMPARE(SelectionColor(option, cell, Qt::white), expected);
    }

    void layoutTextRoundTrip()
    {
        TGridLayout one;
        one.columns.append({u"ID"_s, u"Stravnik_Id"_s, 0, 40, true});
        // Each column writes TitleN, FieldN, IndexN, WidthN and VisibleN as 1 or 0, then FldCount
        // and Anchor; an untouched layout writes Anchor=1.
        QCOMPARE(
            one.Text(),
            u"Title0=ID,Field0=Stravnik_Id,Index0=0,Width0=40,Visible0=1,FldCount=1,Anchor=1"_s);

        TGridLayout layout;
        layout.anchor = false;
        layout.columns.append({u"Příjmení"_s, u"StravnikPrijmeni"_s, 0, 120, true});
        layout.columns.append({u"Č. účtu, banka"_s, u"StravnikCisloUctu"_s, 1, 80, false});
        layout.columns.append({u"Řekl \"ne\""_s, QString(), 2, 30, true});
        const QString text = layout.Text();
        // An item whose value holds a comma is quoted as a whole, key included, so reading it back
        // does not split the title.
        QVERIFY(text.contains(u"\"Title1=Č. účtu, banka\""_s));
        const TGridLayout read = TGridLayout::FromText(text);
        QCOMPARE(read.anchor, false);
        QCOMPARE(read.columns.size(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(read.columns.at(i).title, layout.columns.at(i).title);
            QCOMPARE(read.columns.at(i).field, layout.columns.at(i).field);
            // The index read back equals the column's place, as each column was written with its
            // own place as index.
            QCOMPARE(read.columns.at(i).index, i);
            QCOMPARE(read.columns.at(i).width, layout.columns.at(i).width);
            QCOMPARE(read.columns.at(i).visible, layout.columns.at(i).visible);
        }
    }

    void layoutTextReading_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("widths");
        QTest::addColumn<bool>("anchor");
        // A missing width falls back to 50.
        QTest::newRow("missing width")
            << u"Title0=A,Field0=a,Index0=0,Visible0=1,FldCount=1,Anchor=1"_s << QList<int>{50}
            << true;
        // An unreadable width also gives 50; Anchor=0 is read as false.
        QTest::newRow("unreadable width")
            << u"Field0=a,Width0=abc,FldCount=1,Anchor=0"_s << QList<int>{50} << false;
        // FldCount sets how many columns are read, so Width1 is ignored here.
        QTest::newRow("FldCount limits the columns")
            << u"Width0=70,Width1=80,FldCount=1,Anchor=1"_s << QList<int>{70} << true;
        // Without FldCount no column is read at all, even where widths are given.
        QTest::newRow("no FldCount, no columns") << u"Width0=70,Anchor=1"_s << QList<int>{} << true;
        // Keys are matched in any case, and a missing Anchor gives false.
        QTest::newRow("names in any case") << u"width0=70,FLDCOUNT=1"_s << QList<int>{70} << false;
    }

    void layoutTextReading()
    {
        QFETCH(QString, text);
        QFETCH(QList<int>, widths);
        QFETCH(bool, anchor);
        const TGridLayout read = TGridLayout::FromText(text);
        QList<int> got;
        for (const TGridLayoutColumn &c : read.columns)
            got.append(c.width);
        QCOMPARE(got, widths);
        QCOMPARE(read.anchor, anchor);
    }
};

QTEST_GUILESS_MAIN(TstGridRules)
#include "tst_gridrules.moc"
