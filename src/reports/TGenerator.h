#pragma once

#include <QDate>
#include "base/TCanteenClock.h"
#include <QDateTime>
#include <QString>
#include <QTime>

#include <functional>

class TADOQueryX;

// The document template engine that document numbers, receipts and other printouts share. It
// holds the values of the record last loaded into it until the next load, so a template that
// uses a value its caller did not load gets the one an earlier use left.
class TGenerator
{
public:
    // What the engine takes from the program: the seat's cash desk and the logged-in operator,
    // and the settings file with the statements of the meal lists (empty: the seat's one).
    struct TContext
    {
        std::function<int()> pokladnaId;
        std::function<QString()> userName;
        std::function<int()> userId;
        QString mainSetFile;
    };

    explicit TGenerator(TContext context = {});

    // The program's one instance (set at start-up); nullptr before.
    static TGenerator *Program();
    static void SetProgram(TGenerator *generator);

    void SetContext(TContext context) { m_context = std::move(context); }

    // Takes the current row's fields by name (case-insensitive); absent fields keep their
    // values, and an empty or closed data set changes nothing.
    void LoadRecord(const TADOQueryX &dataSet);
    // Runs the statement and loads its first row; false when it failed or gave no row.
    bool LoadQuery(const QString &statement);

    // The template with every placeholder replaced, in the fixed order in which names that begin
    // with others come first; a name followed by a fill format "(filler,width,L|R)" is
    // padded to the width.
    QString ExpandTemplate(const QString &templateText);

    // The next document number of the payment method, taken for good: the method's counter is
    // read and advanced in one statement, so two seats saving at once never get the same
    // number. Empty (and nothing advanced) when the method has no format or does not exist.
    QString MakeDocumentNumber(int methodId);
    // The number the method would give now, without taking it (the format test of the code
    // lists).
    QString PreviewDocumentNumber(int methodId,
                                  const QDateTime &stamp = TCanteenClock::Now());

    // Record values.
    qint64 stravnikId = 0;
    QString stravnikJmeno;
    QString stravnikPrijmeni;
    QString stravnikVarSymbol;
    QString stravnikSpecSymbol;
    QString stravnikLoginName;
    QString stravnikPassword;
    double castka = 0;
    QString cisloDokladu;
    QDate datumPlatby;
    QTime casPlatby; // %CSPL: the payment's time when the record has one, else midnight
    QString druhPlatbyTxt;
    QString zpusobPlatbyTxt;
    double stavKonta = 0;
    int prn = 0;
    // The time stamp of the date and time placeholders, the counter of the last numbered
    // method (%Nm1) and the working text.
    QDateTime timeStamp;
    qint64 nextNum = 0;
    QString workText;

    // The numbering part alone: the template with the counter and the time stamp, the record
    // values as they are held.
    static QString ExpandNumber(const QString &format, qint64 counter, const QDateTime &stamp);

private:
    QString MealList();
    QString MonthSchedule();
    QString MainSetFile() const;

    TContext m_context;
};
