#pragma once

#include "TImportRecords.h"

#include <QHash>
#include <QList>
#include <QString>

#include <utility>

// The rows of an import file that cannot say who they are: a row whose key (the field or fields
// a boarder is created or found by) is empty, or a key two rows share. Such rows would merge two
// people into one boarder or give one person's data to another; they are named before anything
// is written. No database.
class TImportKeyCheck
{
public:
    using TField = std::pair<QString, QString>; // the field's name and the row's text

    // `name`: the key as the operator calls it ("variabilní symbol", "spojovací pole").
    explicit TImportKeyCheck(QString name = {});

    // A row whose key is one field.
    void Add(int line, const QString &person, const QString &value);
    // A row whose key is several fields (all must be filled).
    void Add(int line, const QString &person, const QList<TField> &fields);

    // A person as the messages name him: "Novák Jan"; "(beze jména)" when both are empty.
    static QString PersonName(const QString &surname, const QString &firstName);

    bool Passed() const { return Problems().isEmpty(); }
    bool IsBad(int line) const { return Problems().contains(line); }
    // Why the row cannot be taken ("chybí variabilní symbol"); empty for a good row.
    QString Reason(int line) const { return Problems().value(line); }
    // One refusal per bad row, in the file's order: "Řádek 5: Novák Jan – chybí …".
    QList<TImportRefusal> Refusals() const;
    // The whole import refused for them; `outcome` says what was or will be written ("nic
    // nebylo zapsáno").
    QString RefusedText(const QString &outcome) const;

private:
    struct TEntry
    {
        int line = 0;
        QString person;
        QString key;     // compared without case and outer blanks
        QString shown;   // the key as a message names it
        QString missing; // not empty: what the row lacks (it has no key)
    };

    // The bad rows' reasons by line, worked out once after the last row was added.
    const QHash<int, QString> &Problems() const;

    QString m_name;
    QList<TEntry> m_entries;
    mutable QHash<int, QString> m_problems;
    mutable bool m_checked = true;
};
