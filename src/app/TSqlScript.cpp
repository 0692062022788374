#include "TSqlScript.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

// Walks the text once and calls `code` for every character outside literals and comments,
// `literal` for every character of a quoted literal or backquoted name (quotes included), and
// `comment` for each comment's characters. A backslash escapes inside '…' and "…" as on the server.
template<typename Code, typename Literal, typename Comment>
void Scan(const QString &text, Code code, Literal literal, Comment comment)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        const QChar next = i + 1 < n ? text.at(i + 1) : QChar();
        if (c == u'\'' || c == u'"' || c == u'`') {
            literal(i);
            ++i;
            while (i < n) {
                const QChar d = text.at(i);
                if (d == u'\\' && c != u'`' && i + 1 < n) {
                    literal(i);
                    literal(i + 1);
                    i += 2;
                    continue;
                }
                literal(i);
                ++i;
                if (d == c) {
                    // A doubled quote stays inside the literal.
                    if (i < n && text.at(i) == c) {
                        literal(i);
                        ++i;
                        continue;
                    }
                    break;
                }
            }
            continue;
        }
        const bool dashComment = c == u'-' && next == u'-'
            && (i + 2 >= n || text.at(i + 2).isSpace());
        if (c == u'#' || dashComment) {
            while (i < n && text.at(i) != u'\n')
                comment(i++);
            continue;
        }
        if (c == u'/' && next == u'*') {
            comment(i++);
            comment(i++);
            while (i < n && !(text.at(i) == u'*' && i + 1 < n && text.at(i + 1) == u'/'))
                comment(i++);
            if (i < n) {
                comment(i++);
                comment(i++);
            }
            continue;
        }
        code(i);
        ++i;
    }
}

} // namespace

QStringList TSqlScript::Split(const QString &text)
{
    QStringList statements;
    QString current;
    bool hasCode = false;
    const auto finish = [&] {
        if (hasCode)
            statements.append(current.trimmed());
        current.clear();
        hasCode = false;
    };
    Scan(
        text,
        [&](qsizetype i) {
            const QChar c = text.at(i);
            if (c == u';') {
                finish();
                return;
            }
            current.append(c);
            if (!c.isSpace())
                hasCode = true;
        },
        [&](qsizetype i) {
            current.append(text.at(i));
            hasCode = true;
        },
        [&](qsizetype i) { current.append(text.at(i)); });
    finish();
    return statements;
}

QString TSqlScript::CodeOnly(const QString &statement)
{
    QString code;
    code.reserve(statement.size());
    Scan(
        statement, [&](qsizetype i) { code.append(statement.at(i)); },
        [&](qsizetype) {
            // A literal becomes one blank-free token so that no word inside it counts.
            if (code.isEmpty() || code.back() != u'_')
                code.append(u'_');
        },
        [&](qsizetype) {
            if (code.isEmpty() || !code.back().isSpace())
                code.append(u' ');
        });
    return code.toUpper();
}

TStatementKind TSqlScript::Classify(const QString &statement)
{
    static const QRegularExpression word(u"[A-Z_]+"_s);
    const QString code = CodeOnly(statement);
    QStringList words;
    for (auto it = word.globalMatch(code); it.hasNext();)
        words.append(it.next().captured());
    if (words.isEmpty())
        return TStatementKind::SelfCommitting;
    const QString first = words.first();
    const auto has = [&](const QString &w) { return words.contains(w); };
    if (first == u"SELECT" || first == u"WITH") {
        const bool locking = (has(u"FOR"_s) && has(u"UPDATE"_s)) || (has(u"LOCK"_s) && has(u"SHARE"_s));
        // WITH … can front an UPDATE or DELETE as well.
        const bool writes = has(u"UPDATE"_s) || has(u"DELETE"_s) || has(u"INSERT"_s);
        if (has(u"INTO"_s) || locking || writes)
            return TStatementKind::Changing;
        return TStatementKind::Reading;
    }
    if (first == u"SHOW" || first == u"DESCRIBE" || first == u"DESC" || first == u"EXPLAIN")
        return TStatementKind::Reading;
    if (first == u"INSERT" || first == u"UPDATE" || first == u"DELETE" || first == u"REPLACE")
        return TStatementKind::Changing;
    return TStatementKind::SelfCommitting;
}
