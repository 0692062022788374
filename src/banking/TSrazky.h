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
        int userId = 0;         // the operator, written with the booking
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
        // Booked although the period is booked already by another method or kind (the
        // operator confirmed it, or --again).
        bool again = false;
    };

    // The payroll file written with a booking: sources 1 to 3 credit what it deducts.
    struct TPayrollFile
    {
        std::optional<TSrazkyExport::TFormat> format; // required for sources 1 to 3
        TSrazkyExport::TPage page;
        TSrazkyExport::TTarmo tarmo;
        QString target;       // empty: booked without writing the file
        bool replace = false; // an existing file at target may be replaced
    };

    struct TBookResult
    {
        int srazkaId = 0;
        int count = 0;
        qint64 hellers = 0;
        int lines = 0;   // of the file written
        QString message; // refusal or failure; empty on success
        QString warning; // the negative deduction: nothing booked
    };

    // A booking as stored.
    struct TBooking
    {
        int srazkaId = 0;
        QDate obdobi;
        int source = -1;
        std::optional<TSrazkyExport::TFormat> format;
        int count = 0;
        qint64 hellers = 0;
    };

    // The valid booking of the period by another method or kind than the given ones: it has
    // credited the same boarders already. Nothing inside when there is none; nothing at all when
    // the read failed.
    static std::optional<std::optional<TBooking>>
    BookedOtherwise(const QDate &obdobi, int zpusobPlatbyId, int druhPlatbyId);
    // The refusal of a booking the period has by another method or kind.
    static QString BookedOtherwiseRefusal(const QDate &obdobi, const TBooking &booking);

    struct TImportResult
    {
        int naroky = 0;
        QStringList bezStravnika; // symbols that found no boarder, for the program log
        QString message;          // refusal or failure; empty on success
        bool alreadyImported = false;
    };

    using TProgress = std::function<void(const QString &text, int done, int total)>;

    static const QString NothingFound;

    explicit TSrazky(TContext context);
    void SetOnProgress(TProgress progress) { m_progress = std::move(progress); }

    // The window's opening values for the day: the payment that day, its month, the first
    // category and group by their names; no source, method or kind.
    static TParams Opening(const QDate &today);

    // Set.ini section Tarmo, with its defaults.
    static TSrazkyExport::TTarmo ReadTarmo();

    // A refusal of the window's fields before anything runs, else empty.
    static QString CheckParams(const TParams &params);

    // The period of a booking: the month of "Datum od :", as "3/2026".
    static QDate Period(const TParams &params) { return QDate(params.od.year(), params.od.month(), 1); }
    static QString PeriodText(const QDate &obdobi);

    // Books the deductions of the period in one transaction with its record and rows, and with
    // `file.target` the payroll file too (written before the commit, removed when it fails).
    // Sources 1 to 3 book what the file of `file.format` deducts; the others the orders' value.
    // A period booked with the same method and kind is refused until that booking is cancelled.
    TBookResult Book(const TParams &params, const TPayrollFile &file);
    TBookResult Book(const TParams &params) { return Book(params, TPayrollFile()); }

    // The booking of the period, method and kind that stands; none when there is none, nullopt
    // inside when the statement failed.
    std::optional<std::optional<TBooking>> Booked(const QDate &obdobi, int zpusobPlatbyId,
                                                  int druhPlatbyId);

    // The payroll file of a stored booking, read back from its rows (never recomputed).
    TSrazkyExport::TFile ExportBooked(const TParams &params, TSrazkyExport::TFormat format,
                                      const TSrazkyExport::TPage &page);

    // Cancels the booking of the period, method and kind: its payments reversed by payments of
    // the opposite amount dated `datum`, the booking marked cancelled; one transaction. Empty on
    // success, else the message.
    QString Cancel(const TParams &params, const QDate &datum, TBookResult *cancelled = nullptr);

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
    QString CancelOnce(const TParams &params, const QDate &obdobi, const QDate &datum,
                       TBookResult &done);
    // The booking's transaction: its rows, the payments and the payroll file; one run.
    TBookResult WriteBooking(const TParams &params, const TPayrollFile &file, const QDate &obdobi,
                             const TSrazkyExport::TFile &deductions, bool fromFile);
    void Progress(const QString &text, int done = 0, int total = 0);

    TContext m_context;
    TProgress m_progress;
};
