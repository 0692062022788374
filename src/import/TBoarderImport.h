#pragma once

#include "TChipBoarderFile.h"
#include "TDelimitedImport.h"
#include "TImportKeyCheck.h"
#include "TImportMapping.h"

#include <QHash>
#include <QSet>

#include <functional>

// Writes the boarders of an import file: a plan that only reads the register (what would be
// added, changed, split, paid and left out, and why), shown to the operator, then the write of
// that plan in one transaction, which repeats the duplicate checks with locking reads so that
// another seat's chip or symbol written since the plan stops it. In the update mode a row whose
// join fields are empty, or the same as another row's, could change the wrong boarder or merge
// two people: the plan names such rows and refuses the import unless they are left out. Runs on
// the calling thread's program connection and never shows a dialog: failures come back as Czech
// texts.
class TBoarderImport
{
public:
    // The join fields of the update mode ("Spojovací pole :"), numbered as the list.
    enum TJoin { JJmeno, JPrijmeni, JVarSymbol, JCisloCipu, JKodCipu, JKategorie, JSkupina, JTrida,
                 JZpusobPlatby, JEvCislo, kJoinCount };
    // The update fields ("Aktualizace podle importu :"), numbered as the list.
    enum TUpdate { UJmeno, UPrijmeni, UVarSymbol, UCisloCipu, UKodCipu, UKategorie, USkupina,
                   UTrida, UZpusobPlatby, UEvCislo, UZustatek, UUlice, UPsc, UMesto, UTelefon,
                   UCisloUctu, UPredcisli, USpecSymbol, kUpdateCount };
    static QString JoinName(int join);
    static QString UpdateName(int update);
    // The import field an update or join field takes its value from.
    static TImportField SourceOfUpdate(int update);
    static TImportField SourceOfJoin(int join);

    struct TSettings
    {
        QDate from;                // "Platnost od"
        bool incremental = true;   // "Přírustkový import"; off: update mode
        std::array<bool, kJoinCount> join{};
        std::array<bool, kUpdateCount> update{};
        bool addUnmatched = true;  // "Aktualizace s přírustkem"
        bool periodOnGroup = false; // "Přidat platnost" under the group
        bool periodOnClass = false; // and under the class
        bool allowDuplicateVs = false; // "Importovat i duplicitní VS"
        // Update mode: rows whose join fields are empty or repeated in the file are left out
        // (listed) instead of refusing the import.
        bool skipBadKeys = false;
        int operatorId = 0;
        int deskId = 0; // the seat's cash desk, for opening balances paid in cash
    };

    // One change of an update row: the step, what the preview shows and what is written.
    struct TChange
    {
        int update = 0;   // TUpdate
        QString oldValue;
        QString newValue;
        qint64 newId = 0; // for the code-list steps
        int list = -1;    // TCodeList of a step whose id may come from an added item
    };

    struct TRow
    {
        enum TAction { Add, Update, LeftOut };
        TAction action = Add;
        TImportRow row;
        std::array<TImportMapping::TResolved, kCodeListCount> ids;
        QString reason;            // why the row is left out
        bool badKey = false;       // its join fields are empty or another row's
        bool duplicateVs = false;  // its symbol is another boarder's or twice in the file
        // Update rows: the matched period as read.
        qint64 periodId = 0;
        qint64 boarderId = 0;
        qint64 chipId = 0;
        QDate periodFrom;
        std::array<qint64, kCodeListCount> periodIds{}; // its category, group, class, method
        // Every period of the boarder as the preview read it ("id:from:to", by id): the write
        // refuses the import when another seat changed them since.
        QString periodsSeen;
        QList<TChange> changes;
        bool split = false;        // the period is split at "Platnost od"
        bool categoryChanged = false;
        bool payment = false;      // an opening payment is written
    };

    // One line of the preview's table: a row of the file, what the import does with it and
    // the category, group and class the boarder has afterwards.
    struct TPreviewLine
    {
        int line = 0;
        QString person;
        QString action;    // "přidat", "změnit", "vynechat"
        QString kategorie; // "Děti", "Děti (dosud Dospělí)", "(žádná)"; empty: nothing written
        QString skupina;
        QString trida;
        QString note; // why the row is left out; what an update changes
    };

    struct TPlan
    {
        TSettings settings;
        QList<TRow> rows;
        QString refusal;         // the whole import refused (nothing can be written)
        QStringList notes;       // what the preview lists beside the rows
        std::array<QStringList, kCodeListCount> addTexts; // mode-2 items to add
        qint64 paymentMethodId = 0;
        qint64 paymentKindId = 0;
        QSet<QString> knownDuplicateVs; // symbols the preview showed as duplicates
        QList<TImportRefusal> keyRefusals; // the rows with bad join fields, as messages
        std::array<QHash<qint64, QString>, kCodeListCount> itemTexts; // the code lists' texts

        int Count(TRow::TAction action) const;
        QList<TPreviewLine> Lines() const;
        // The preview as text lines: every boarder added or updated, every split, chip and
        // payment, the items added, the rows left out with their reason, the notes.
        QStringList Preview() const;
    };

    using TProgress = std::function<void(int done, int total)>;

    struct TResult
    {
        bool done = false;
        QString message;  // the failure, ready for the operator
        int added = 0;
        int updated = 0;
        int payments = 0;
        QList<qint64> categoryChanged; // boarders whose category changed
    };

    // `mainSetFile`: the settings file with the stored statements (empty: the seat's MainSet.dat).
    explicit TBoarderImport(const QString &mainSetFile = {});

    // The name of the server lock two seats' writes take turns on, and how long a write waits
    // for another seat's to end (30 seconds unless set).
    static QString LockName() { return QStringLiteral("ImportStravniku"); }
    void SetLockWait(int seconds) { m_lockWait = seconds; }
    // New rows' keys come back from their multi-row insert on MariaDB (RETURNING), one insert
    // per row elsewhere; off forces the latter, as on MySQL.
    void SetKeysReturned(bool returned) { m_keysReturned = returned; }

    // The five code lists as the mapping pages show them.
    static bool LoadCodeLists(TImportMapping &mapping);

    TPlan Plan(const TDelimitedImport::TResult &parsed, const TImportMapping &mapping,
               const TSettings &settings) const;
    TResult Write(const TPlan &plan, const TProgress &progress = {}) const;
    // The subsidised-price preparation for the boarders whose category changed, from
    // "Platnost od" to their last order. False when a preparation failed.
    bool PrepareChangedPrices(const TResult &result, const QDate &from) const;

    // The chip-and-boarder file: lines whose category or payment method does not exist are
    // added to the check's errors. The data lines then written in one transaction; a line
    // whose chip code is already in the register is skipped and listed.
    struct TChipFileResult
    {
        bool done = false;
        QString message;
        int imported = 0;
        QList<int> skippedLines; // zero-based
    };
    static void CheckChipFileIds(TChipBoarderFile::TCheck &check);
    static TChipFileResult WriteChipFile(const TChipBoarderFile::TCheck &check,
                                         const TProgress &progress = {}, int lockWait = 30);

private:
    // One run of each write, in a transaction of its own.
    TResult WriteOnce(const TPlan &plan, const TProgress &progress) const;
    static TChipFileResult WriteChipFileOnce(const TChipBoarderFile::TCheck &check,
                                             const TProgress &progress, int lockWait);

    QString m_mainSetFile;
    int m_lockWait = 30;
    bool m_keysReturned = true;
};
