#pragma once

#include "banking/TSrazkyExport.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class TDbConnection;

// The payroll deductions ("Srážky") without a window: booking each boarder's deduction as a
// payment, the payroll file of the chosen source and the import of the employer's entitlements,
// shared by the window and `velimo payroll`. Any thread, on that thread's program connection
// (the split of the import runs there too); the window runs it on a worker.
class TSrazky
{
public:
    struct TContext
    {
        QString mainSetFile;    // empty: the seat's
        bool bezDotace = false; // "Srazka_C1": price 1 for every piece
        int pokladnaId = 0;     // the seat's cash desk
    };

    // What the window's group " Nastavení " holds.
    struct TParams
    {
        QDate datumPlatby;
        QDate od;
        QDate doDne;
        int kategorieId = 0; // 0: none chosen
        int skupinaId = 0;
        int source = -1; // -1: none chosen; 0 orders, 1 Tarmo, 2 Kelto, 3 Rast
        int zpusobPlatbyId = 0;
        int druhPlatbyId = 0;
        std::optional<int> pocetDnu; // "Počet dnů :"
    };

    struct TBookResult
    {
        int count = 0;
        qint64 hellers = 0;
        QString message;          // refusal or failure; empty on success
        bool alreadyBooked = false; // message is the question; run again with `again`
    };

    struct TImportResult
    {
        int naroky = 0;
        QStringList bezStravnika; // symbols that found no boarder, for the program log
        QString message;          // refusal or failure; empty on success
        bool alreadyImported = false;
    };

    using TProgress = std::function<void(const QString &text, int done, int total)>;

    static const QString AlreadyBookedQuestion;
    static const QString NothingFound;

    explicit TSrazky(TContext context);
    void SetOnProgress(TProgress progress) { m_progress = std::move(progress); }

    // The window's opening values for the day: the payment that day, its month, the first
    // category, group, method and kind by their names, no source.
    static TParams Opening(const QDate &today);

    // Set.ini section Tarmo, with its defaults.
    static TSrazkyExport::TTarmo ReadTarmo();

    // A refusal of the window's fields before anything runs, else empty.
    static QString CheckParams(const TParams &params);

    // Books every row in one transaction.
    TBookResult Book(const TParams &params, bool again);

    // The payroll file (not written) of the chosen source.
    TSrazkyExport::TFile Export(const TParams &params, TSrazkyExport::TFormat format,
                                const TSrazkyExport::TPage &page,
                                const TSrazkyExport::TTarmo &tarmo);

    // Whether entitlements of exactly this period were imported.
    std::optional<bool> Imported(const QDate &od, const QDate &doDne);

    // Imports the entitlement file for the period, splits the prices of the period again and
    // caps the boarders' subsidised pieces by their entitlements, all in one transaction.
    TImportResult Import(const QByteArray &csv, const QDate &od, const QDate &doDne, bool replace);

private:
    void Progress(const QString &text, int done = 0, int total = 0);

    TContext m_context;
    TProgress m_progress;
};
