#include "TExpression.h"

#include "ProgramLocale.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

int Priority(QChar c)
{
    switch (c.unicode()) {
    case u'+':
    case u'-':
        return 10;
    case u'*':
    case u'/':
        return 20;
    default:
        return 0;
    }
}

bool IsNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

// What one pass over an expression text finds.
struct TScan
{
    qsizetype operatorAt = -1; // the operator the text splits at, -1 for none
    int operatorDepth = 0;
    int operatorPriority = 0;
    int opens = 0;
    int closes = 0;
    bool closedTooEarly = false; // a ")" before its "(", even when the counts agree
    bool lettersOutsideCall = false;
    bool hasCall = false;
};

// Finds the operator to split at: the shallowest one, of the lowest priority, and the last of
// equals, so that 10-2-3 splits before the 3 and chains of equal priority group from the left.
// A call's argument list is stepped over: its operators belong to the call.
TScan ScanExpression(const QString &text)
{
    TScan scan;
    int depth = 0;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        if (c.isLetter()) {
            qsizetype end = i;
            while (end < n && IsNameChar(text.at(end)))
                ++end;
            if (end < n && text.at(end) == u'(') {
                scan.hasCall = true;
                int level = 0;
                do {
                    if (text.at(end) == u'(') {
                        ++level;
                        ++scan.opens;
                    } else if (text.at(end) == u')') {
                        --level;
                        ++scan.closes;
                    }
                    ++end;
                } while (end < n && level > 0);
            } else {
                scan.lettersOutsideCall = true;
            }
            i = end;
            continue;
        }
        if (c == u'(') {
            ++depth;
            ++scan.opens;
        } else if (c == u')') {
            --depth;
            ++scan.closes;
            if (depth < 0)
                scan.closedTooEarly = true;
        } else if (const int priority = Priority(c)) {
            if (scan.operatorAt < 0 || depth < scan.operatorDepth
                || (depth == scan.operatorDepth && priority <= scan.operatorPriority)) {
                scan.operatorAt = i;
                scan.operatorDepth = depth;
                scan.operatorPriority = priority;
            }
        }
        ++i;
    }
    return scan;
}

// True when the "(" the text starts with is closed by its last character.
bool IsEnclosed(const QString &text)
{
    if (!text.startsWith(u'(') || !text.endsWith(u')'))
        return false;
    int level = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == u'(')
            ++level;
        else if (text.at(i) == u')' && --level == 0)
            return i == text.size() - 1;
    }
    return false;
}

QString WithoutBlanks(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        if (!c.isSpace())
            result.append(c);
    }
    return result;
}

void SetError(QString *error, const QString &message)
{
    if (error)
        *error = message;
}

} // namespace

struct TExpression::Node
{
    enum class Kind { Number, Operation, Call };

    Kind kind = Kind::Number;
    double number = 0;
    QChar operation;
    QString name;
    std::unique_ptr<Node> left;
    std::unique_ptr<Node> right;

    // The tree of a text without blanks; nothing with the message in *error.
    static std::unique_ptr<Node> Parse(QString text, QString *error)
    {
        const TScan scan = ScanExpression(text);
        if (scan.opens > scan.closes) {
            SetError(error, u"Unclosed bracket."_s);
            return {};
        }
        if (scan.closes > scan.opens || scan.closedTooEarly) {
            SetError(error, u"Excess closing bracket."_s);
            return {};
        }

        auto node = std::make_unique<Node>();
        if (scan.operatorAt >= 0) {
            qsizetype at = scan.operatorAt;
            // "((1+2))": the operator lies inside the brackets around the whole text.
            for (int d = 0; d < scan.operatorDepth && text.startsWith(u'(') && text.endsWith(u')');
                 ++d) {
                text = text.mid(1, text.size() - 2);
                --at;
            }
            node->kind = Kind::Operation;
            node->operation = text.at(at);
            node->left = Parse(text.left(at), error);
            if (!node->left)
                return {};
            node->right = Parse(text.mid(at + 1), error);
            if (!node->right)
                return {};
            return node;
        }

        // Without an operator nothing would remove the brackets of "2*(3)": a bracketed number
        // would silently count as 0.
        if (IsEnclosed(text))
            return Parse(text.mid(1, text.size() - 2), error);

        if (scan.lettersOutsideCall) {
            // Letters may still make a number ("1e3"); anything else is an error, not a 0.
            bool ok = false;
            node->number = ProgramLocale().toDouble(text, &ok);
            if (!ok || !std::isfinite(node->number)) {
                SetError(error, u"'%1' is not a valid floating point value"_s.arg(text));
                return {};
            }
            return node;
        }

        if (scan.hasCall) {
            qsizetype end = 0;
            if (!text.isEmpty() && text.at(0).isLetter()) {
                while (end < text.size() && IsNameChar(text.at(end)))
                    ++end;
            }
            if (end == 0 || end >= text.size() || text.at(end) != u'(') {
                SetError(error, u"It not function: %1"_s.arg(text));
                return {};
            }
            node->kind = Kind::Call;
            node->name = text.left(end);
            return node;
        }

        // Digits and separators that make no number ("", "1,2,3") count as 0.
        bool ok = false;
        const double number = ProgramLocale().toDouble(text, &ok);
        node->number = ok && std::isfinite(number) ? number : 0.0;
        return node;
    }

    std::optional<double> Value(QString *error) const
    {
        switch (kind) {
        case Kind::Number:
            return number;
        case Kind::Call:
            SetError(error, u"Unknown function: %1"_s.arg(name));
            return std::nullopt;
        case Kind::Operation:
            break;
        }

        const std::optional<double> a = left->Value(error);
        if (!a)
            return std::nullopt;
        const std::optional<double> b = right->Value(error);
        if (!b)
            return std::nullopt;

        double result = 0;
        switch (operation.unicode()) {
        case u'+':
            result = *a + *b;
            break;
        case u'-':
            result = *a - *b;
            break;
        case u'*':
            result = *a * *b;
            break;
        default:
            if (*b == 0) {
                SetError(error, u"Floating point division by zero"_s);
                return std::nullopt;
            }
            result = *a / *b;
            break;
        }
        if (!std::isfinite(result)) {
            SetError(error, u"Floating point overflow"_s);
            return std::nullopt;
        }
        return result;
    }
};

TExpression::TExpression() = default;
TExpression::~TExpression() = default;

bool TExpression::Parse(const QString &text, QString *error)
{
    m_root = Node::Parse(WithoutBlanks(text), error);
    return m_root != nullptr;
}

std::optional<double> TExpression::Compute(QString *error) const
{
    if (!m_root) {
        SetError(error, u"Root is nil"_s);
        return std::nullopt;
    }
    return m_root->Value(error);
}

std::optional<double> Evaluate(const QString &text, QString *error)
{
    TExpression expression;
    if (!expression.Parse(text, error))
        return std::nullopt;
    return expression.Compute(error);
}
