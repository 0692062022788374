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
    TExpression();
    ~TExpression();
    TExpression(const TExpression &) = delete;
    TExpression &operator=(const TExpression &) = delete;

    // Builds the tree. Fails on brackets that do not pair ("Unclosed bracket.", "Excess closing
    // bracket."), on a text with letters that is no number ("'abc' is not a valid floating
    // point value") and on a call whose name is not followed by "(" ("It not function: %s").
    // A failed parse leaves no tree.
    bool Parse(const QString &text, QString *error = nullptr);

    // The value of the tree. Fails on a division by zero ("Floating point division by zero"),
    // a result beyond the range of a double ("Floating point overflow"), a call of a function
    // ("Unknown function: %s": none is defined) and when no tree was built ("Root is nil").
    std::optional<double> Compute(QString *error = nullptr) const;

private:
    struct Node;
    std::unique_ptr<Node> m_root;
};

// Parse and Compute in one: the value of the expression, or nothing with the message in *error.
std::optional<double> Evaluate(const QString &text, QString *error = nullptr);
