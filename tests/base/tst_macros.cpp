/*
 * Tests the template macro language, the arithmetic evaluator behind $E and the date-time
 * formatter. A template is plain text with $X(...) calls whose arguments are split on ';' and may
 * hold further calls; inner calls expand first and their results feed the outer ones. On error,
 * expansion returns no value plus a message rather than an empty success. MacroResultLimit and
 * MacroNestingLimit bound length and depth, and the hostile rows probe both. A TDialogScript in
 * each macro test checks the dialogs; in these rows only bracket errors expect one.
 */
#include "TDialogScript.h"
#include "base/DateTimeFormat.h"
#include "base/TExpression.h"
#include "base/TextMacros.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Tuesday, a month whose number differs from the minutes and the day.
const QDateTime kAfternoon(QDate(2024, 3, 5), QTime(14, 7, 9, 45));

} // namespace

class TstMacros : public QObject
{
    Q_OBJECT

private slots:
    void expandsTemplates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no macro") << u"Děkujeme (a zase) ;)"_s << u"Děkujeme (a zase) ;)"_s;
        // A '$' starts a macro only when a letter and '(' follow, so the other dollars stay as
        // text.
        QTest::newRow("dollar starting no macro") << u"5 $ a US$ $U(x)"_s << u"5 $ a US$ X"_s;
        // Inner calls expand first: Žluťák loses its accents, then turns to upper case.
        QTest::newRow("nested through first") << u"$U($Z(Žluťák))"_s << u"ZLUTAK"_s;
        QTest::newRow("first ends with macro") << u"$L(Cena $U(x))"_s << u"cena x"_s;
        // $U(ab) gives AB, which D fills with '.' on the left to length 4.
        QTest::newRow("nested with arguments") << u"$D($U(ab);.;4;L)"_s << u"..AB"_s;
        QTest::newRow("text after inner macro") << u"$D($U(ab)c;.;5;L)"_s << u"..ABc"_s;
        QTest::newRow("two in a row") << u"$L(AB)-$U(cd)"_s << u"ab-CD"_s;
        // An unknown letter expands to nothing, its arguments included.
        QTest::newRow("unknown letter") << u"x$Q(abc;d)y"_s << u"xy"_s;
        // An unmatched '(' outside a call stays as plain text.
        QTest::newRow("bracket before macro") << u"(pozn. $U(a)"_s << u"(pozn. A"_s;
        // C takes a 1-based start and a count: three letters from position 2.
        QTest::newRow("C middle") << u"$C(abcdef;2;3)"_s << u"bcd"_s;
        // A start below 1, or one that is no number, counts as 1.
        QTest::newRow("C start below 1") << u"$C(abc;0;2)"_s << u"ab"_s;
        QTest::newRow("C not a number") << u"$C(abc;x;2)"_s << u"ab"_s;
        QTest::newRow("C beyond end") << u"$C(abc;5;2)"_s << u""_s;
        QTest::newRow("D pad left") << u"$D(7;0;3;L)"_s << u"007"_s;
        // D also shortens: a longer text keeps its first 3 characters, even with L.
        QTest::newRow("D cut") << u"$D(12345;0;3;L)"_s << u"123"_s;
        QTest::newRow("D pad right") << u"$D(ab;*;5;R)"_s << u"ab***"_s;
        // With an empty side argument, D fills on the right.
        QTest::newRow("D empty side") << u"$D(ab;*;4;)"_s << u"ab**"_s;
        QTest::newRow("D exact") << u"$D(abc;0;3;L)"_s << u"abc"_s;
        QTest::newRow("E chain") << u"$E(10-2-3)"_s << u"5"_s;
        QTest::newRow("E negative operand") << u"$E(2*(-3))"_s << u"-6"_s;
        QTest::newRow("E brackets first") << u"$E((1+2)*3)"_s << u"9"_s;
        // E accepts a decimal point on input but writes a comma.
        QTest::newRow("E decimal point") << u"$E(1.5+1)"_s << u"2,5"_s;
        QTest::newRow("E decimal comma") << u"$E(1,5*3)"_s << u"4,5"_s;
        // The sum prints as 0,3 rather than as a long binary fraction.
        QTest::newRow("E no binary noise") << u"$E(0,1+0,2)"_s << u"0,3"_s;
        QTest::newRow("E large") << u"$E(1000000*3)"_s << u"3000000"_s;
        // C gives 12 from x12, and 12/8 = 1,5.
        QTest::newRow("E of macro") << u"$E($C(x12;2;2)/8)"_s << u"1,5"_s;
        QTest::newRow("L") << u"$L(ŽLUŤÁK)"_s << u"žluťák"_s;
        QTest::newRow("U") << u"$U(čaj)"_s << u"ČAJ"_s;
        QTest::newRow("M") << u"$M(a-b-c;-)"_s << u"abc"_s;
        // M removes every occurrence of the part, case-sensitively, so only the capital A remains.
        QTest::newRow("M exact case") << u"$M(aAa;a)"_s << u"A"_s;
        QTest::newRow("M empty part") << u"$M(abc;)"_s << u"abc"_s;
        QTest::newRow("R") << u"$R(a-b-c;-;+)"_s << u"a+b+c"_s;
        QTest::newRow("R exact case") << u"$R(Ab;a;x)"_s << u"Ab"_s;
        QTest::newRow("R empty old") << u"$R(ab;;x)"_s << u"ab"_s;
        // T reads a day.month.year text and writes it in the given format with Czech names.
        QTest::newRow("T") << u"$T(5.3.2024;dddd d. mmmm yyyy)"_s << u"úterý 5. březen 2024"_s;
        QTest::newRow("T two-digit year") << u"$T(05.03.24;yyyy-mm-dd)"_s << u"2024-03-05"_s;
        QTest::newRow("Z") << u"$Z(Příliš žluťoučký kůň)"_s << u"Prilis zlutoucky kun"_s;
        // 12,34*3 = 37,02; $O with mode 3 for positives gives 37; D pads it with '_' on the left
        // to six characters: ____37.
        QTest::newRow("receipt line")
            << u"Celkem: $D($O($E(12,34*3);3;3);_;6;L) Kč\r\n"_s << u"Celkem: ____37 Kč\r\n"_s;
        // Hostile templates that must come back in bounds, and quickly.
        QTest::newRow("long row of macros") << u"$U(a)"_s.repeated(20000) << u"A"_s.repeated(20000);
        // MacroNestingLimit + 1 nested calls still expand; the 100000-deep row further down fails.
        QTest::newRow("nesting at the limit")
            << u"$L("_s.repeated(MacroNestingLimit + 1) + u'X' + u")"_s.repeated(MacroNestingLimit + 1)
            << u"x"_s;
        // Plain text longer than MacroResultLimit passes unchanged, so the limit does not cut
        // literal text.
        QTest::newRow("long template without macros") << u"x"_s.repeated(MacroResultLimit + 5)
                                                       << u"x"_s.repeated(MacroResultLimit + 5);
        // A result of exactly MacroResultLimit characters is allowed: the limit minus one dots,
        // then the a.
        QTest::newRow("D pad to the limit")
            << u"$D(a;.;%1;L)"_s.arg(MacroResultLimit) << u"."_s.repeated(MacroResultLimit - 1) + u'a';
        QTest::newRow("E long chain") << u"$E(%1)"_s.arg(u"1+"_s.repeated(50000) + u'1') << u"50001"_s;
    }

    void expandsTemplates()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        TDialogScript script;
        QString error;
        const std::optional<QString> result = ExpandMacros(text, &error);
        QVERIFY2(result, qPrintable(error));
        QCOMPARE(*result, expected);
        // Done() is checked with no expectation set, so a successful expansion must leave the
        // script satisfied.
        QVERIFY(script.Done());
    }

    // Rows for $O(number;mode for negatives;mode for positives), where the number's sign picks the
    // mode. In these rows, 0 keeps the value, 1 rounds away from zero, 2 cuts toward zero, 3
    // rounds half up for positives and cuts negatives, and any other mode gives 0.
    void roundsByModeOfSign_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<int>("negativeMode");
        QTest::addColumn<int>("positiveMode");
        QTest::addColumn<QString>("expected");
        QTest::newRow("0 keeps") << u"2,75"_s << 1 << 0 << u"2,75"_s;
        QTest::newRow("1 up") << u"2,1"_s << 0 << 1 << u"3"_s;
        QTest::newRow("1 whole stays") << u"3"_s << 0 << 1 << u"3"_s;
        QTest::newRow("1 negative away from zero") << u"-0,45"_s << 1 << 0 << u"-1"_s;
        QTest::newRow("1 negative half") << u"-2,5"_s << 1 << 0 << u"-3"_s;
        QTest::newRow("1 negative whole") << u"-4"_s << 1 << 0 << u"-4"_s;
        QTest::newRow("2 positive") << u"2,9"_s << 0 << 2 << u"2"_s;
        QTest::newRow("2 negative") << u"-2,9"_s << 2 << 0 << u"-2"_s;
        QTest::newRow("2 negative to zero") << u"-0,4"_s << 2 << 0 << u"0"_s;
        QTest::newRow("3 half up") << u"2,5"_s << 2 << 3 << u"3"_s;
        QTest::newRow("3 below half") << u"2,49"_s << 0 << 3 << u"2"_s;
        QTest::newRow("3 negative keeps integer") << u"-2,7"_s << 3 << 0 << u"-2"_s;
        // -2,5 is negative, so mode 2 from the second argument applies, not 3.
        QTest::newRow("negative uses second") << u"-2,5"_s << 2 << 3 << u"-2"_s;
        QTest::newRow("other mode") << u"5,5"_s << 0 << 7 << u"0"_s;
        // Zero gives 0 whatever the modes.
        QTest::newRow("zero") << u"0"_s << 7 << 7 << u"0"_s;
    }

    void roundsByModeOfSign()
    {
        QFETCH(QString, number);
        QFETCH(int, negativeMode);
        QFETCH(int, positiveMode);
        QFETCH(QString, expected);
        const QString text = u"$O(%1;%2;%3)"_s.arg(number).arg(negativeMode).arg(positiveMode);
        QCOMPARE(ExpandMacros(text), std::optional<QString>(expected));
    }

    void failsWithoutEmptySuccess_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("box");
        QTest::newRow("unclosed macro") << u"a $U(b"_s << u"vole"_s << true;
        // An unmatched ')' after a call fails, while the no-macro row ending in ';)' passes.
        QTest::newRow("stray bracket after") << u"$U(a) :)"_s << u"vole"_s << true;
        QTest::newRow("unclosed inner") << u"$U($L(a)"_s << u"vole"_s << true;
        // The message quotes the call whose arguments fell short, which in the next row is the
        // inner one.
        QTest::newRow("too few") << u"x $D(7;0;3)"_s << u"Too few arguments: $D(7;0;3)"_s << false;
        QTest::newRow("too few inner")
            << u"$U($R(a;b))"_s << u"Too few arguments: $R(a;b)"_s << false;
        QTest::newRow("too few after")
            << u"$U(a)$C(abc)"_s << u"Too few arguments: $C(abc)"_s << false;
        QTest::newRow("E division")
            << u"$E(1/(2-2))"_s << u"Floating point division by zero"_s << false;
        QTest::newRow("E letters")
            << u"$E(abc)"_s << u"'abc' is not a valid floating point value"_s << false;
        // $O refuses the decimal point that $E accepts.
        QTest::newRow("O not a number")
            << u"$O(2.5;1;1)"_s << u"'2.5' is not a valid floating point value"_s << false;
        QTest::newRow("T not a date")
            << u"$T(32.1.2024;d)"_s << u"'32.1.2024' is not a valid date"_s << false;
        // Both messages embed their limit, so they follow its value.
        const QString tooDeep = u"Šablona má příliš mnoho vnořených maker (nejvýše %1)."_s.arg(
            MacroNestingLimit);
        const QString tooLong = u"Výsledek šablony by byl delší než %1 znaků."_s.arg(MacroResultLimit);
        QTest::newRow("nested too deep")
            << u"$L("_s.repeated(100000) + u'a' + u")"_s.repeated(100000) << tooDeep << false;
        // A huge requested length must end in the length message.
        QTest::newRow("D huge length") << u"$D(a;0;2000000000;L)"_s << tooLong << false;
        QTest::newRow("D long fill")
            << u"$D(a;%1;1000;L)"_s.arg(u"x"_s.repeated(200)) << tooLong << false;
        // Each of the MacroResultLimit/2 a's becomes bbbb, giving twice the limit.
        QTest::newRow("R growth")
            << u"$R(%1;a;bbbb)"_s.arg(u"a"_s.repeated(MacroResultLimit / 2)) << tooLong << false;
        // Each level turns every a into ten: the innermost call already gives 100 characters, and
        // five levels would reach a million.
        QTest::newRow("R growth nested")
            << u"$R($R($R($R($R(aaaaaaaaaa;a;aaaaaaaaaa);a;aaaaaaaaaa);a;aaaaaaaaaa);a;aaaaaaaaaa);a;aaaaaaaaaa)"_s
            << tooLong << false;
        // Each copy alone reaches exactly the limit, as an earlier row shows; three together must
        // fail, so the limit holds for the whole result.
        QTest::newRow("padded many times")
            << u"$D(a;.;%1;L)"_s.arg(MacroResultLimit).repeated(3) << tooLong << false;
        // The evaluator's own depth error passes through $E unchanged.
        QTest::newRow("E brackets too deep")
            << u"$E(%1)"_s.arg(u"("_s.repeated(100000) + u'1' + u")"_s.repeated(100000))
            << u"Výraz má příliš mnoho vnořených závorek (nejvýše %1)."_s.arg(TExpression::MaxDepth)
            << false;
    }

    void failsWithoutEmptySuccess()
    {
        QFETCH(QString, text);
        QFETCH(QString, error);
        QFETCH(bool, box);
        TDialogScript script;
        // Bracket errors also raise a dialog, which the script expects as vole and answers with
        // Ok.
        if (box)
            script.Expect(u"vole"_s, u"Ok"_s);
        QString message;
        QCOMPARE(ExpandMacros(text, &message), std::nullopt);
        QCOMPARE(message, error);
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
    }

    void formatsCurrentDateTime()
    {
        // The clock is read before and after the call, and either result is accepted in case the
        // hour changes in between.
        const QString before = FormatDateTime(u"d.m.yyyy h"_s, QDateTime::currentDateTime());
        const std::optional<QString> result = ExpandMacros(u"[$A(d.m.yyyy h)]"_s);
        const QString after = FormatDateTime(u"d.m.yyyy h"_s, QDateTime::currentDateTime());
        QVERIFY(result);
        QVERIFY2(*result == u'[' + before + u']' || *result == u'[' + after + u']',
                 qPrintable(*result));
    }

    void evaluates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("expected");
        QTest::newRow("priority") << u"1+2*3"_s << 7.0;
        QTest::newRow("priority mixed") << u"1+2*3-4/2"_s << 5.0;
        // Operators of equal priority group from the left: (10-2)-3.
        QTest::newRow("minus chain") << u"10-2-3"_s << 5.0;
        QTest::newRow("division chain") << u"8/2/2"_s << 2.0;
        QTest::newRow("mixed chain") << u"8/2*4"_s << 16.0;
        QTest::newRow("brackets") << u"(1+2)*3"_s << 9.0;
        QTest::newRow("bracket on right") << u"2-(3-4)"_s << 3.0;
        QTest::newRow("double brackets") << u"((1+2))*2"_s << 6.0;
        QTest::newRow("whole in brackets") << u"((10-2)-3)"_s << 5.0;
        QTest::newRow("bracketed number") << u"2*(3)"_s << 6.0;
        QTest::newRow("leading minus") << u"-5"_s << -5.0;
        QTest::newRow("negative operand") << u"2*(-3)"_s << -6.0;
        // Blanks, tabs and line breaks between tokens are ignored.
        QTest::newRow("blanks") << u" 1 +\t2\r\n* 3 "_s << 7.0;
        QTest::newRow("decimal comma") << u"2,5*2"_s << 5.0;
        QTest::newRow("exponent") << u"1e3+1"_s << 1001.0;
        QTest::newRow("empty") << u""_s << 0.0;
        QTest::newRow("no number") << u"1,2,3"_s << 0.0;
        QTest::newRow("negative after operator") << u"2*-3"_s << -3.0;
        QTest::newRow("empty brackets") << u"2*()"_s << 0.0;
        QTest::newRow("long chain") << u"1+"_s.repeated(200000) + u'1' << 200001.0;
        QTest::newRow("long product") << u"1*"_s.repeated(200000) + u'2' << 2.0;
        // Exactly MaxDepth bracket levels are allowed; one more fails in the next test.
        QTest::newRow("brackets at the limit")
            << u"("_s.repeated(TExpression::MaxDepth) + u"2-1"_s + u")"_s.repeated(TExpression::MaxDepth)
            << 1.0;
    }

    void evaluates()
    {
        QFETCH(QString, text);
        QFETCH(double, expected);
        QString error;
        const std::optional<double> value = Evaluate(text, &error);
        QVERIFY2(value, qPrintable(error));
        QCOMPARE(*value, expected);
    }

    void evaluationFails_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        QTest::newRow("unclosed") << u"(1+2"_s << u"Unclosed bracket."_s;
        QTest::newRow("unclosed deep") << u"2*((1+2)"_s << u"Unclosed bracket."_s;
        QTest::newRow("excess") << u"1+2)"_s << u"Excess closing bracket."_s;
        // A ')' before any '(' is reported as excess, not as unclosed.
        QTest::newRow("closed before opened") << u")1+2("_s << u"Excess closing bracket."_s;
        QTest::newRow("letters") << u"2*abc"_s << u"'abc' is not a valid floating point value"_s;
        // The word inf is refused as a number.
        QTest::newRow("infinity word")
            << u"inf"_s << u"'inf' is not a valid floating point value"_s;
        QTest::newRow("division") << u"1/0"_s << u"Floating point division by zero"_s;
        // A result past the double range is reported as overflow rather than returned.
        QTest::newRow("overflow") << u"1e308*10"_s << u"Floating point overflow"_s;
        QTest::newRow("function") << u"1+max(1;2)"_s << u"Unknown function: max"_s;
        // A name before '(' makes a call, and an unknown name fails the whole text.
        QTest::newRow("operators inside call") << u"f(1+2)*3"_s << u"Unknown function: f"_s;
        // A call needs a name, so 2f is refused with this message.
        QTest::newRow("call without name") << u"2f(1)"_s << u"It not function: 2f(1)"_s;
        const QString tooDeep
            = u"Výraz má příliš mnoho vnořených závorek (nejvýše %1)."_s.arg(TExpression::MaxDepth);
        QTest::newRow("brackets too deep")
            << u"("_s.repeated(TExpression::MaxDepth + 1) + u'1' + u")"_s.repeated(TExpression::MaxDepth + 1)
            << tooDeep;
        QTest::newRow("brackets very deep")
            << u"("_s.repeated(1000000) + u'1' + u")"_s.repeated(1000000) << tooDeep;
        // A number right after ')' has no operator before it.
        QTest::newRow("operand after bracket")
            << u"(1+2)3"_s << u"Ve výrazu chybí operátor před „3“."_s;
        // A 2 followed by '(' is taken as a call without a name.
        QTest::newRow("bracket after number") << u"1+2(3)"_s << u"It not function: 2(3)"_s;
        // The product leaves the double range at the second factor, since 1e300*1e300 is 1e600.
        QTest::newRow("chain overflow") << u"1e300*"_s.repeated(1000) + u'1' << u"Floating point overflow"_s;
    }

    void evaluationFails()
    {
        QFETCH(QString, text);
        QFETCH(QString, error);
        QString message;
        QCOMPARE(Evaluate(text, &message), std::nullopt);
        QCOMPARE(message, error);
    }

    void computesOnlyAParsedTree()
    {
        TExpression expression;
        QString error;
        // Before any Parse there is no tree to compute.
        QCOMPARE(expression.Compute(&error), std::nullopt);
        QCOMPARE(error, u"Root is nil"_s);

        QVERIFY(expression.Parse(u"6/4"_s));
        QCOMPARE(expression.Compute(), std::optional<double>(1.5));

        // A failed Parse also drops the earlier tree, so Compute fails instead of returning 1,5
        // again.
        QVERIFY(!expression.Parse(u"(6/4"_s));
        QCOMPARE(expression.Compute(&error), std::nullopt);
        QCOMPARE(error, u"Root is nil"_s);
    }

    void formatsDateTime_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<QString>("expected");
        const QDateTime midnight(QDate(2024, 3, 5), QTime(0, 30));
        const QDateTime noon(QDate(2024, 12, 1), QTime(12, 0));
        QTest::newRow("day") << u"d|dd"_s << kAfternoon << u"5|05"_s;
        QTest::newRow("day names") << u"ddd dddd"_s << kAfternoon << u"út úterý"_s;
        QTest::newRow("short date") << u"ddddd"_s << kAfternoon << u"5.3.2024"_s;
        QTest::newRow("long date") << u"dddddd"_s << kAfternoon << u"5. března 2024"_s;
        QTest::newRow("month") << u"m|mm|mmm|mmmm"_s << kAfternoon << u"3|03|bře|březen"_s;
        QTest::newRow("year") << u"yy yyyy"_s << kAfternoon << u"24 2024"_s;
        // An m right after an h token means minutes, separators aside.
        QTest::newRow("minutes after hour") << u"h:m"_s << kAfternoon << u"14:7"_s;
        QTest::newRow("minutes after hh") << u"hh:mm:ss"_s << kAfternoon << u"14:07:09"_s;
        QTest::newRow("quoted between") << u"hh 'h' mm"_s << kAfternoon << u"14 h 07"_s;
        // A token between h and m makes m the month again.
        QTest::newRow("month after other letter") << u"h d m"_s << kAfternoon << u"14 5 3"_s;
        // An m before the hour is the month.
        QTest::newRow("month before hour") << u"mm hh"_s << kAfternoon << u"03 14"_s;
        // n always means minutes.
        QTest::newRow("n") << u"n|nn"_s << kAfternoon << u"7|07"_s;
        QTest::newRow("milliseconds") << u"z|zzz"_s << kAfternoon << u"45|045"_s;
        QTest::newRow("times") << u"t|tt"_s << kAfternoon << u"14:07|14:07:09"_s;
        // A '/' prints as '.', while ':' stays.
        QTest::newRow("separators") << u"d/m/yy hh:nn"_s << kAfternoon << u"5.3.24 14:07"_s;
        QTest::newRow("upper case") << u"DD.MM.YYYY HH:NN"_s << kAfternoon << u"05.03.2024 14:07"_s;
        QTest::newRow("double quotes") << u"\"dne\" d.m."_s << kAfternoon << u"dne 5.3."_s;
        // c is the short date followed by the long time.
        QTest::newRow("c") << u"c"_s << kAfternoon << u"5.3.2024 14:07:09"_s;
        // At midnight, with a time of zero, c leaves the time out.
        QTest::newRow("c at midnight")
            << u"c"_s << QDateTime(QDate(2024, 3, 5), QTime(0, 0)) << u"5.3.2024"_s;
        // An empty format behaves like c.
        QTest::newRow("empty is c") << u""_s << kAfternoon << u"5.3.2024 14:07:09"_s;
        // am/pm switches to a 12-hour clock, so hour 14 prints as 2.
        QTest::newRow("am/pm") << u"h:nn am/pm"_s << kAfternoon << u"2:07 pm"_s;
        // 0:30 prints as 12 AM, and the marker keeps the case it was written in.
        QTest::newRow("AM/PM after midnight") << u"h AM/PM"_s << midnight << u"12 AM"_s;
        QTest::newRow("a/p at noon") << u"hh a/p"_s << noon << u"12 p"_s;
        // ampm uses the locale's own marker text.
        QTest::newRow("ampm") << u"h ampm"_s << kAfternoon << u"2 odp."_s;
        // Letters that are no token, like x, stay as written.
        QTest::newRow("other text") << u"d. m. (x)"_s << noon << u"1. 12. (x)"_s;
    }

    void formatsDateTime()
    {
        QFETCH(QString, format);
        QFETCH(QDateTime, when);
        QFETCH(QString, expected);
        QCOMPARE(FormatDateTime(format, when), expected);
    }
};

QTEST_MAIN(TstMacros)
#include "tst_macros.moc"
