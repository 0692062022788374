/*
 * Collects one key per row through Add and works out the problems by line when they are first
 * asked for. A row with an empty key field is missing its key. Rows whose keys match are each told
 * every line sharing that key. Add clears the checked flag, so the problems are worked out again
 * only after new rows. Passed, IsBad, Reason and Refusals all read the same cached result.
 */
#include "TImportKeyCheck.h"

#include "TImportCodeList.h"

#include <QStringList>

using namespace Qt::StringLiterals;

TImportKeyCheck::TImportKeyCheck(QString name)
    : m_name(std::move(name))
{}

QString TImportKeyCheck::PersonName(const QString &surname, const QString &firstName)
{
    // The outer trim drops the joining blank when one part is empty: "Novák" and "" give "Novák".
    const QString name = (surname.trimmed() + u' ' + firstName.trimmed()).trimmed();
    return name.isEmpty() ? u"(beze jména)"_s : name;
}

void TImportKeyCheck::Add(int line, const QString &person, const QString &value)
{
    TEntry entry{line, person, TImportCodeList::TextKey(value), value.trimmed(), {}};
    // A row without a key is reported only as missing and is left out of the duplicate search in
    // Problems.
    if (entry.key.isEmpty())
        entry.missing = m_name;
    m_entries.append(entry);
    m_checked = false;
}

void TImportKeyCheck::Add(int line, const QString &person, const QList<TField> &fields)
{
    TEntry entry{line, person, {}, {}, {}};
    QStringList keys, shown, missing;
    for (const auto &[name, value] : fields) {
        const QString key = TImportCodeList::TextKey(value);
        if (key.isEmpty())
            missing.append(name);
        keys.append(key);
        shown.append(u"%1 \"%2\""_s.arg(name, value.trimmed()));
    }
    // A separator no file text holds keeps "a b"+"c" apart from "a"+"b c".
    entry.key = keys.join(QChar(0x1f));
    entry.shown = shown.join(u", "_s);
    if (!missing.isEmpty())
        entry.missing = u"%1 (%2)"_s.arg(missing.join(u", "_s), m_name);
    m_entries.append(entry);
    m_checked = false;
}

const QHash<int, QString> &TImportKeyCheck::Problems() const
{
    if (m_checked)
        return m_problems;
    m_checked = true;
    m_problems.clear();
    QHash<QString, QList<int>> linesOfKey;
    // Lines gather in the order the rows were added, so the listed line numbers follow the file.
    for (const TEntry &entry : m_entries) {
        if (entry.missing.isEmpty())
            linesOfKey[entry.key].append(entry.line);
    }
    for (const TEntry &entry : m_entries) {
        if (!entry.missing.isEmpty()) {
            m_problems.insert(entry.line, u"chybí %1"_s.arg(entry.missing));
            continue;
        }
        const QList<int> &lines = linesOfKey[entry.key];
        if (lines.size() < 2)
            continue;
        QStringList numbers;
        for (const int line : lines)
            numbers.append(QString::number(line));
        m_problems.insert(entry.line, u"%1 %2 je v souboru vícekrát (řádky %3)"_s.arg(
                                          m_name, entry.shown, numbers.join(u", "_s)));
    }
    return m_problems;
}

QList<TImportRefusal> TImportKeyCheck::Refusals() const
{
    QList<TImportRefusal> refusals;
    const QHash<int, QString> &problems = Problems();
    for (const TEntry &entry : m_entries) {
        // Refusals come out in the order the rows were added, not in the hash's order.
        const auto problem = problems.constFind(entry.line);
        if (problem != problems.cend())
            refusals.append({entry.line, {}, u"%1 – %2."_s.arg(entry.person, *problem)});
    }
    return refusals;
}

QString TImportKeyCheck::RefusedText(const QString &outcome) const
{
    return u"Strávníky uvedených řádků nelze jednoznačně určit (chybí %1 nebo jej má více "
           "řádků); %2. Tyto řádky lze vynechat."_s.arg(m_name, outcome);
}
