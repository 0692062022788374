#pragma once

#include <QString>

#include <memory>
#include <optional>

// The small arithmetic of the operators' text templates: numbers with a decimal comma, "+" "-"
// "*" "/", brackets. Parse builds a tree of nodes once; Compute works it out.
//
//   TExpression expression;
//   if (expression.Parse(u"(1+2)*3"_s, &error))
//       value = expression.Compute(&error);
//
// Nothing throws: a failure comes back as nothing/false with the message in *error.
class TExpression
{
public:
    // The deepest nesting of brackets a text may have; deeper ones fail with a message.
    static constexpr int MaxDepth = 100;

    TExpression();
    ~TExpression();
    TExpression(const TExpression &) = delete;
    TExpression &operator=(const TExpression &) = delete;

    // Builds the tree in time linear in the text. Fails on brackets that do not pair ("Unclosed
    // bracket.", "Excess closing bracket.") or nest deeper than MaxDepth, on a text with letters
    // that is no number ("'abc' is not a valid floating point value"), on a call form whose
    // name is none ("It not function: %s") and on an operand followed by another without an
    // operator between them ("(1)2"). A failed parse leaves no tree.
    bool Parse(const QString &text, QString *error = nullptr);

    // The value of the tree. Fails on a division by zero ("Floating point division by zero"),
    // a result beyond the range of a double ("Floating point overflow"), a call of a function
    // ("Unknown function: %s": none is defined) and when no tree was built ("Root is nil").
    std::optional<double> Compute(QString *error = nullptr) const;

    struct Node;

private:
    std::unique_ptr<Node> m_root;
};

// Parse and Compute in one: the value of the expression, or nothing with the message in *error.
std::optional<double> Evaluate(const QString &text, QString *error = nullptr);
