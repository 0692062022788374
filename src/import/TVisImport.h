#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <utility>

// The imports from another canteen system's database, reached through an ODBC data source of the
// computer and only read: its template kinds become order templates, its orders and its menu
// those of the chosen days. Each kind of that system is linked to one course of ours (the links
// are kept per seat). Every import reads and checks everything first, then writes in one
// transaction on the calling thread's connection; no dialog, Czech texts back.
class TVisImport
{
public:
    // The join fields ("Spojovací pole :"), in the list's order.
    enum TJoin { JOsobniCislo, JVarSymbol, JEvCislo, kJoinCount };

    struct TSettings
    {
        QString dataSource;
        std::array<bool, kJoinCount> join{};
        QStringList links; // course id by the kind's position in Kinds(); empty: not linked
        QDate from;        // "Od :"
        QDate to;          // "Do :"
        QString mainSetFile; // for the price split after the orders; empty: the seat's
    };

    using TProgress = std::function<void(int done, int total)>;

    struct TResult
    {
        bool done = false;
        bool warning = false; // the message is a warning: nothing was wrong, nothing was done
        QString message;
        int written = 0;
        int removed = 0;      // orders of its own taken away: replaced, or cancelled there
        bool unsplit = false; // the orders were written, their split after failed
        int unknownBoarders = 0;
        int ambiguousBoarders = 0;
        int unlinked = 0;
        int zeroCounts = 0;
        int merged = 0; // rows that landed on a cell or order another row wrote
        // Orders of the file on a day and course where another order (desk, web, another
        // system, dispensed) was kept; those orders of the file are left out.
        int conflicts = 0;
        QStringList conflictList;

        QStringList Summary() const;
    };

    static QString JoinName(int join);
    static QString LinksKey() { return QStringLiteral("SablImpSpoj"); }
    // The seat's links, by position ([Admin] SablImpSpoj), and their saving.
    static QStringList LoadLinks();
    static bool SaveLinks(const QStringList &links);
    // The names of the computer's data sources, user and system.
    static QStringList DataSources();
    // The courses of the list "Chody :": id and name, in display order.
    static QList<std::pair<qint64, QString>> Courses();
    // The kinds of the source's templates, as the list "Šablony :" shows them; false with the
    // error when the source cannot be read.
    static bool ReadKinds(const QString &dataSource, QStringList &kinds, QString &error);

    static TResult ImportTemplates(const TSettings &settings, const TProgress &progress = {});
    static TResult ImportOrders(const TSettings &settings, const TProgress &progress = {});
    static TResult ImportMenu(const TSettings &settings, const TProgress &progress = {});

private:
    // One run of each import, in a transaction of its own.
    static TResult ImportTemplatesOnce(const TSettings &settings, const TProgress &progress);
    static TResult ImportOrdersOnce(const TSettings &settings, const TProgress &progress);
    static TResult ImportMenuOnce(const TSettings &settings, const TProgress &progress);
};
