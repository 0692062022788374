#pragma once

#include <QList>
#include <QString>

#include <optional>

class TDbConnection;

// Finds boarders for the operator who pays a statement item by hand: by number, name, variable
// symbol or account, each boarder once with the data of his latest period.
class TBoarderLookup
{
public:
    struct TMatch
    {
        qint64 boarderId = 0;
        QString name; // "Surname First name"
        QString symbol;
        QString account; // "prefix-number/bank" as stored, bank code after "/"
    };

    // The most rows one search returns; a longer list helps nobody choose.
    static constexpr int kMaxMatches = 200;

    explicit TBoarderLookup(TDbConnection *connection = nullptr) : m_connection(connection) {}

    // Blank text finds nothing. Nothing when the statement failed.
    std::optional<QList<TMatch>> Find(const QString &text) const;
    // What to search for first: the item's symbol without leading zeros, else its account.
    static QString FirstSearch(const QString &symbol, const QString &account);

private:
    TDbConnection *m_connection;
};
