#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include <functional>

class TDbConnection;

// The one-off repairs of the service editor, without windows: each first lists what it would
// change, and applies it in one transaction, reading the rows it changes under lock so that a
// second seat repairing at the same moment waits and then finds nothing left to do.
class TServisRepairs
{
public:
    // A boarder period an import created twice: the later period of a variable symbol that
    // occurs more than once, starting on the import day without an account number.
    struct TDuplicate
    {
        int stravniciId = 0;
        int stravnikId = 0;
        int cipId = 0;
        QString varSymbol;
        // The person and the chip go only when nothing else uses them.
        bool deletePerson = false;
        bool deleteChip = false;
    };
    // A chip code held by more than one chip: the first boarder (by id) holding it loses that
    // chip, which is deleted.
    struct TChipRepair
    {
        QString code;
        int stravnikId = 0;
        int cipId = 0;
        int holders = 0;
    };
    struct TLoginName
    {
        int stravnikId = 0;
        QString from;
        QString to;
    };

    // Empty list and an error text when the statement fails. With `lock` the rows are read
    // FOR UPDATE (inside the caller's transaction).
    static QList<TDuplicate> Duplicates(const QDate &importDay, QString *error,
                                        TDbConnection *connection = nullptr, bool lock = false);
    static QList<TChipRepair> ChipRepairs(QString *error, TDbConnection *connection = nullptr,
                                          bool lock = false);
    static QList<TLoginName> LoginNames(QString *error, TDbConnection *connection = nullptr,
                                        bool lock = false);

    // Each applies its list, read again under lock, in one transaction; the number of rows
    // repaired, or -1 with the error (and nothing changed).
    static int RemoveDuplicates(const QDate &importDay, QString *error,
                                TDbConnection *connection = nullptr);
    static int RepairChips(QString *error, TDbConnection *connection = nullptr);
    static int FixLoginNames(QString *error, TDbConnection *connection = nullptr);

    static QString Text(const TDuplicate &duplicate);
    static QString Text(const TChipRepair &repair);
    static QString Text(const TLoginName &name);

private:
    static int RemoveDuplicatesOnce(const QDate &importDay, QString *error,
                                    TDbConnection *connection);
    static int RepairChipsOnce(QString *error, TDbConnection *connection);
    static int FixLoginNamesOnce(QString *error, TDbConnection *connection);
    static int AsUnit(const std::function<int()> &once, TDbConnection *connection);
};
