#include "TExpression.h"

#include "ProgramLocale.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

bool IsNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

bool IsOperator(QChar c)
{
    return c == u'+' || c == u'-' || c == u'*' || c == u'/';
}

// Ends an operand: an operator or a bracket.
bool EndsOperand(QChar c)
{
    return IsOperator(c) || c == u'(' || c == u')';
}

bool IsName(QStringView text)
{
    return !text.isEmpty() && text.front().isLetter()
        && std::all_of(text.begin(), text.end(), IsNameChar);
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
    // A chain holds operands joined by operators of one priority, worked out from the left;
    // a chain of a thousand additions is one node, not a thousand nested ones.
    enum class Kind { Number, Chain, Call };

    Kind kind = Kind::Number;
    double number = 0;
    QString name;
    std::vector<std::unique_ptr<Node>> operands;
    QString operators; // operators.at(i) joins operands i and i + 1

    std::optional<double> Value(QString *error) const
    {
        switch (kind) {
        case Kind::Number:
            return number;
        case Kind::Call:
            SetError(error, u"Unknown function: %1"_s.arg(name));
            return std::nullopt;
        case Kind::Chain:
            break;
        }
        std::optional<double> result = operands.front()->Value(error);
        for (size_t i = 1; result && i < operands.size(); ++i) {
            const std::optional<double> b = operands.at(i)->Value(error);
            if (!b)
                return std::nullopt;
            const double a = *result;
            switch (operators.at(qsizetype(i - 1)).unicode()) {
            case u'+':
                result = a + *b;
                break;
            case u'-':
                result = a - *b;
                break;
            case u'*':
                result = a * *b;
                break;
            default:
                if (*b == 0) {
                    SetError(error, u"Floating point division by zero"_s);
                    return std::nullopt;
                }
                result = a / *b;
                break;
            }
            if (!std::isfinite(*result)) {
                SetError(error, u"Floating point overflow"_s);
                return std::nullopt;
            }
        }
        return result;
    }
};

namespace {

// One pass from the left over a text without blanks: sums of products of operands, an operand
// being a number, a bracketed expression or a call. "+" and "-" bind weaker than "*" and "/",
// equal priorities group from the left (10-2-3 is 5), and a missing operand counts as 0, so a
// leading minus negates. Only brackets recurse, and their depth is checked before parsing, so
// no input can exhaust the stack; the time grows with the length of the text.
class TParser
{
public:
    using Node = TExpression::Node;

    TParser(const QString &text, QString *error)
        : m_text(text)
        , m_error(error)
        , m_locale(ProgramLocale())
    {}

    std::unique_ptr<Node> Parse()
    {
        int depth = 0;
        int deepest = 0;
        int opens = 0;
        int closes = 0;
        bool closedTooEarly = false;
        for (const QChar c : m_text) {
            if (c == u'(') {
                ++opens;
                deepest = std::max(deepest, ++depth);
            } else if (c == u')') {
                ++closes;
                if (--depth < 0)
                    closedTooEarly = true;
            }
        }
        if (opens > closes)
            return Fail(u"Unclosed bracket."_s);
        if (closes > opens || closedTooEarly)
            return Fail(u"Excess closing bracket."_s);
        if (deepest > TExpression::MaxDepth)
            return Fail(u"Výraz má příliš mnoho vnořených závorek (nejvýše %1)."_s.arg(
                TExpression::MaxDepth));

        std::unique_ptr<Node> root = Sum();
        if (root && m_at < m_text.size())
            return MissingOperator();
        return root;
    }

private:
    std::unique_ptr<Node> Fail(const QString &message)
    {
        SetError(m_error, message);
        return {};
    }

    std::unique_ptr<Node> MissingOperator()
    {
        return Fail(u"Ve výrazu chybí operátor před „%1“."_s.arg(m_text.mid(m_at, 20)));
    }

    bool At(QChar a, QChar b) const
    {
        return m_at < m_text.size() && (m_text.at(m_at) == a || m_text.at(m_at) == b);
    }

    std::unique_ptr<Node> Sum() { return Chain(u'+', u'-', &TParser::Product); }
    std::unique_ptr<Node> Product() { return Chain(u'*', u'/', &TParser::Operand); }

    std::unique_ptr<Node> Chain(QChar a, QChar b, std::unique_ptr<Node> (TParser::*part)())
    {
        std::unique_ptr<Node> first = (this->*part)();
        if (!first || !At(a, b))
            return first;
        auto chain = std::make_unique<Node>();
        chain->kind = Node::Kind::Chain;
        chain->operands.push_back(std::move(first));
        while (At(a, b)) {
            chain->operators.append(m_text.at(m_at++));
            std::unique_ptr<Node> next = (this->*part)();
            if (!next)
                return {};
            chain->operands.push_back(std::move(next));
        }
        return chain;
    }

    std::unique_ptr<Node> Operand()
    {
        const qsizetype n = m_text.size();
        if (m_at < n && m_text.at(m_at) == u'(') {
            ++m_at;
            std::unique_ptr<Node> inner = Sum();
            if (!inner)
                return {};
            // The brackets pair (checked before), so anything but ")" here is a missing operator.
            if (m_at >= n || m_text.at(m_at) != u')')
                return MissingOperator();
            ++m_at;
            return AfterOperand(std::move(inner));
        }

        const qsizetype start = m_at;
        while (m_at < n && !EndsOperand(m_text.at(m_at)))
            ++m_at;
        const QString operand = m_text.mid(start, m_at - start);

        auto node = std::make_unique<Node>();
        if (m_at < n && m_text.at(m_at) == u'(' && !operand.isEmpty()) {
            // A call: its argument list is stepped over, its operators belong to the call.
            int level = 0;
            do {
                if (m_text.at(m_at) == u'(')
                    ++level;
                else if (m_text.at(m_at) == u')')
                    --level;
                ++m_at;
            } while (m_at < n && level > 0);
            if (!IsName(operand))
                return Fail(u"It not function: %1"_s.arg(m_text.mid(start, m_at - start)));
            node->kind = Node::Kind::Call;
            node->name = operand;
            return AfterOperand(std::move(node));
        }

        bool ok = false;
        const double number = operand.isEmpty() ? 0.0 : m_locale.toDouble(operand, &ok);
        if (std::any_of(operand.begin(), operand.end(), [](QChar c) { return c.isLetter(); })) {
            // Letters may still make a number ("1e3"); anything else is an error, not a 0.
            if (!ok || !std::isfinite(number))
                return Fail(u"'%1' is not a valid floating point value"_s.arg(operand));
        }
        // Digits and separators that make no number ("", "1,2,3") count as 0.
        node->number = ok && std::isfinite(number) ? number : 0.0;
        return AfterOperand(std::move(node));
    }

    // An operand is followed by an operator, a closing bracket or the end; "(1)2" or "2(3)" is
    // an error rather than a silent 0.
    std::unique_ptr<Node> AfterOperand(std::unique_ptr<Node> node)
    {
        if (m_at < m_text.size() && !IsOperator(m_text.at(m_at)) && m_text.at(m_at) != u')')
            return MissingOperator();
        return node;
    }

    const QString &m_text;
    QString *m_error;
    QLocale m_locale;
    qsizetype m_at = 0;
};

} // namespace

TExpression::TExpression() = default;
TExpression::~TExpression() = default;

bool TExpression::Parse(const QString &text, QString *error)
{
    const QString compact = WithoutBlanks(text);
    m_root = TParser(compact, error).Parse();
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
