#pragma once

#include <QDate>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

#include <functional>
#include <optional>

class TADOQueryX;
class TDotCeny;
class TRightsManager;

// The code lists and the price list behind the code lists window: the open lists, their
// dependent lists (a category's courses, a course's price rows), the fixed code lists, which
// right makes which list editable, and the window's two tools (the credit limit of a category,
// the price recalculation). No widgets: the window shows what this holds.
class TCiselniky : public QObject
{
    Q_OBJECT

public:
    enum TList {
        Skupiny, Tridy, Chody, DruhyPlatby, ZpusobyPlatby, Kategorie, KategChody, Cenik,
        Sablony, Firmy, Strediska, Vydejny, Pokladny, ZdrojeObj, ListCount
    };
    using TCodeList = QList<QPair<int, QString>>;

    explicit TCiselniky(QObject *parent = nullptr);
    ~TCiselniky() override;

    TADOQueryX *Query(TList list) const { return m_queries.at(list); }
    // Opens every list; the dependent lists follow their master's current row from now on.
    bool Open();
    // Posts the pending edit of every list that is being edited, then closes them all.
    void Close();

    // The right that makes the list editable; 0 for the lists everybody edits.
    static int EditRight(TList list);
    static bool CanEdit(const TRightsManager &rights, TList list);

    // A new row of the list (of the current category or link for the dependent lists), posted
    // at once and made current. False when it could not be written.
    bool AddRow(TList list);

    // Fixed code lists of the window: value and text, in the order shown.
    static TCodeList DruhPlatbyTypy();
    static TCodeList ZpusobPlatbyTypy();
    static TCodeList TypySablon();
    static TCodeList KategorieSpotrKose();
    static TCodeList Normy();
    static TCodeList DruhyFirem();

    // The statement that lists the owners of a template of that kind (key, text), empty for
    // kind 0 (the canteen itself) and unknown kinds.
    static QString OwnerStatement(int kind);

    // What uses the row with that key ("objednávky (12), ceník (2)"), empty when nothing does;
    // for the lists whose rows orders, periods or payments refer to. `lock`: read with shared
    // locks, inside the transaction that deletes.
    static QString UsesOf(TList list, qint64 id, bool lock = false);
    // Deletes the current row after the question; a row something uses is refused with a
    // message naming the users. False when nothing was deleted.
    bool DeleteRow(TList list);

    // "Promítnout": writes the credit limit and the free-account flag to every period of the
    // selected category, after the question; periods that have already ended are changed only
    // when the operator says so in a second question that counts them. The limit is read as a number the way the
    // operators type it ("12,5" or "12.5") and written with a decimal point; text that is not a
    // number is refused with a warning before anything is asked. False when nothing was written.
    bool ApplyCreditLimit(const QString &limitText, bool freeAccount);
    // The limit as a number, or nothing when the text is not one.
    static std::optional<double> ParseLimit(const QString &text);

    // A price with VAT split into its base and VAT at the rate (in %), in hellers: the price
    // charged stays as typed, the VAT is what is left above the rounded base.
    struct TVatSplit
    {
        qint64 base = 0;
        qint64 vat = 0;
        qint64 including = 0;
    };
    static TVatSplit SplitIncluding(qint64 including, int percent);
    static TVatSplit AddVat(qint64 base, int percent);
    // After one of a price's four fields (CenaNBezDPH, CenaNSazbaDPH the VAT amount, CenaNDPH
    // the rate, CenaNVcetneDPH) was typed into the current price row, the others that follow
    // from it: the price with VAT and the rate give the base and the VAT; a base typed alone
    // gives the price with VAT. False when the field is none of those.
    static bool CompleteVat(TADOQueryX *query, const QString &field);

    // "Přepočítat": after the question, the subsidised-price preparation for every boarder over
    // the range, with the progress flag on. False when the operator said no or it failed.
    // `status` shows the text of the running recalculation and an empty text at its end.
    bool Recalculate(TDotCeny &prices, const QDate &from, const QDate &to,
                     const std::function<void(const QString &)> &status = {});

    // The first and the last day of the month of the date, the range "Přepočítat" starts with.
    static QPair<QDate, QDate> MonthOf(const QDate &date);

signals:
    // A dependent list was opened again for its master's new current row.
    void ListReopened(TCiselniky::TList list);

private:
    static QString KeyField(TList list);
    void ReopenKategChody();
    void ReopenCenik();

    QList<TADOQueryX *> m_queries;
    bool m_open = false;
};
