#include "TFakturace.h"

#include "base/DataFileRoutines.h"
#include "base/DecimalRounding.h"
#include "base/NamedTexts.h"
#include "base/SeatFiles.h"
#include "base/TDataFile.h"
#include "data/SqlRoutines.h"
#include "data/TADOQueryX.h"
#include "data/TDbConnection.h"
#include "data/TFormat.h"
#include "data/TMoneyLog.h"
#include "data/TTransaction.h"
#include "data/TUnitOfWork.h"
#include "ledger/TLedger.h"
#include "prices/TDotCeny.h"

#include <QFileInfo>
#include <QMutex>
#include <QSet>

using namespace Qt::StringLiterals;

namespace {

const QString kSection = u"Faktury"_s;
const QString kSaveFailed = u"Fakturu se nepodařilo uložit, nic nebylo zapsáno."_s;
const QString kPostFailed = u"Zaúčtování faktury číslo %0:s se nezdařilo, nic nebylo změněno."_s;
const QString kNoBooking = u"Chybí způsob platby typu Faktura nebo druh platby typu Stravné."_s;

// The payment method class of invoices and the kind type of meal payments.
constexpr int kMethodClassInvoice = 2;
constexpr int kKindTypeMeals = 1;
constexpr int kDueDays = 14;

// The shared counter came after the table; a database made before it gets the column the first
// time an invoice is numbered. The change commits on its own, so it runs before the transaction.
// The databases (by their connection) known to have it:
QMutex checkedMutex;
QSet<QString> checkedSources;

QString SourceOf(const TADOQueryX &query)
{
    const TDbConnection *connection = query.Connection();
    return connection ? connection->Source() : QString();
}

bool InTransaction()
{
    const TDbConnection *connection = TDbConnection::ForCurrentThread();
    return connection && connection->TransactionDepth() > 0;
}

bool EnsureCounterColumn(TADOQueryX &query)
{
    const QString source = SourceOf(query);
    {
        const QMutexLocker locker(&checkedMutex);
        if (checkedSources.contains(source))
            return true;
    }
    if (!query.OpenText(u"SHOW COLUMNS FROM tnastaveni LIKE 'FakturaCounter'"_s))
        return false;
    // A change of the table would commit a transaction the caller holds open.
    if (!query.HasRecords() && InTransaction())
        return false;
    if (!query.HasRecords()
        && query.ExecText(u"ALTER TABLE tnastaveni ADD COLUMN IF NOT EXISTS FakturaCounter "
                          "int(11) DEFAULT NULL"_s)
               < 0)
        return false;
    const QMutexLocker locker(&checkedMutex);
    checkedSources.insert(source);
    return true;
}

QString ReadLocalText(const QString &fileName, const QString &key, const QString &def = {})
{
    if (!QFileInfo::exists(fileName))
        return def;
    return TDataFile(fileName, TDataFile::TAccess::ReadOnly).ReadString(kSection, key, def);
}

bool NumberTaken(TADOQueryX &query, const QString &cislo, int exceptId, bool &taken)
{
    if (!query.OpenFormat(u"SELECT Faktury_Id FROM tfaktury WHERE FakturaCislo = '%0:s' "
                          "AND Faktury_Id <> %1:d LIMIT 1"_s,
                          {cislo, exceptId}))
        return false;
    taken = query.HasRecords();
    return true;
}

QString DateOrNull(const QDate &date)
{
    return date.isValid() ? FormatSql(u"'%0:s'"_s, {date}) : u"NULL"_s;
}

double FromHellers(qint64 hellers)
{
    return double(hellers) / 100;
}

QString PeriodText(const QDate &od, const QDate &to)
{
    return od.toString(u"d.M.yyyy"_s) + u" – "_s + to.toString(u"d.M.yyyy"_s);
}

// The head line of the stored lines (kind 0): the state, the invoice a credit note corrects,
// whether the amounts are recomputed from the orders (an invoice from before the lines were
// stored) and the invoiced total. An invoice without one was issued before it existed.
struct THead
{
    bool exists = false;
    int stav = TFakturace::Vystavena;
    int puvodniId = 0;
    bool prepocet = true;
    qint64 hellers = 0;
    int posted = 0; // payments posted from the invoice
};

bool ReadHead(TADOQueryX &query, int id, THead &head, bool lock)
{
    head = THead();
    if (!query.OpenFormat(u"SELECT Stav, Puvodni_Id, Prepocet, Castka FROM tfakturyradky "
                          "WHERE Faktura_Id = %0:d AND Druh = 0 ORDER BY Radek_Id LIMIT 1%1:s"_s,
                          {id, TSqlFragment{lock ? u" FOR UPDATE"_s : QString()}}))
        return false;
    if (query.HasRecords()) {
        head.exists = true;
        head.stav = int(query.AsIntegerDef(u"Stav"_s));
        head.puvodniId = int(query.AsIntegerDef(u"Puvodni_Id"_s));
        head.prepocet = query.AsIntegerDef(u"Prepocet"_s) != 0;
        head.hellers = ToHellers(query.AsFloatDef(u"Castka"_s));
    }
    if (!query.OpenFormat(u"SELECT COUNT(*) AS Pocet FROM tplatby WHERE Faktura_Id = %0:d"_s, {id}))
        return false;
    head.posted = int(query.AsIntegerDef(u"Pocet"_s));
    // An invoice from before the head line counts as posted once it has payments.
    if (!head.exists && head.posted > 0)
        head.stav = TFakturace::Zauctovana;
    return true;
}

// Writes the head line, or sets its state when there is one.
bool WriteState(TADOQueryX &query, int id, const THead &head, int stav)
{
    if (head.exists)
        return query.ExecFormat(u"UPDATE tfakturyradky SET Stav = %0:d WHERE Faktura_Id = %1:d "
                                "AND Druh = 0"_s,
                                {stav, id})
               >= 0;
    return query.ExecFormat(u"INSERT INTO tfakturyradky (Faktura_Id, Druh, Stav, Prepocet) "
                            "VALUES (%0:d, 0, %1:d, 1)"_s,
                            {id, stav})
           == 1;
}

// The invoice of the payer whose period overlaps od-to, for the same category or where either
// bills every category, that is neither cancelled, nor a credit note, nor credited; `message`
// names it, empty when there is none. A locking read, so that a seat that waited for the
// settings row sees what the other one committed meanwhile.
bool FindOverlap(TADOQueryX &query, int payer, const QDate &od, const QDate &to, int category,
                 QString &message)
{
    message.clear();
    if (!query.OpenFormat(
            u"SELECT TF.FakturaCislo, TF.DatumOd, TF.DatumDo, DD.nazev FROM tfaktury TF "
            "LEFT JOIN tfakturyradky TH ON (TH.Faktura_Id = TF.Faktury_Id AND TH.Druh = 0) "
            "LEFT JOIN dodavatel DD ON (DD.id = TF.FirmaPlatce_Id) "
            "WHERE TF.FirmaPlatce_Id = %0:d AND TF.DatumOd <= '%2:s' AND TF.DatumDo >= '%1:s' "
            "AND (IFNULL(TF.KategorieID, 0) = 0 OR %3:d = 0 OR TF.KategorieID = %3:d) "
            "AND IFNULL(TH.Stav, 0) <> %4:d AND IFNULL(TH.Puvodni_Id, 0) = 0 "
            "AND NOT EXISTS (SELECT 1 FROM tfakturyradky TC WHERE TC.Druh = 0 "
            "AND TC.Puvodni_Id = TF.Faktury_Id) "
            "ORDER BY TF.Faktury_Id LIMIT 1 LOCK IN SHARE MODE"_s,
            {payer, od, to, category, int(TFakturace::Stornovana)}))
        return false;
    if (query.HasRecords())
        message = FormatText(u"Plátce %0:s má za období %1:s již fakturu %2:s."_s,
                             {query.AsStringDef(u"nazev"_s),
                              PeriodText(query.AsDate(u"DatumOd"_s), query.AsDate(u"DatumDo"_s)),
                              query.AsStringDef(u"FakturaCislo"_s)});
    return true;
}

const QString kPostedRefused
    = u"Faktura číslo %0:s je zaúčtována, nelze ji změnit ani smazat. Opravte ji opravným "
      "daňovým dokladem."_s;
const QString kCancelledRefused = u"Faktura číslo %0:s je stornovaná."_s;

} // namespace

TFakturace::TFakturace(QString mainSetFile, QString localSetFile)
    : m_mainSetFile(std::move(mainSetFile))
    , m_localSetFile(std::move(localSetFile))
{}

QString TFakturace::ChipDepositKind()
{
    return u"Záloha za čip"_s;
}

QString TFakturace::LocalSet() const
{
    return m_localSetFile.isEmpty() ? LocalSetFileName() : m_localSetFile;
}

QString TFakturace::StoredStatement(const QString &section, const QString &key) const
{
    const QString text = m_mainSetFile.isEmpty() ? ReadNamedText(section, key)
                                                 : ReadNamedText(m_mainSetFile, section, key);
    const QStringList parts = SplitStatements(text, u';');
    return parts.isEmpty() ? QString() : parts.first();
}

QString TFakturace::StavText(int stav)
{
    switch (stav) {
    case Zauctovana:
        return u"zaúčtovaná"_s;
    case Stornovana:
        return u"stornovaná"_s;
    default:
        return u"vystavená"_s;
    }
}

QString TFakturace::VariableSymbol(const QString &cislo)
{
    QString digits;
    for (const QChar c : cislo)
        if (c >= u'0' && c <= u'9')
            digits += c;
    return digits.right(10);
}

QString TFakturace::ListStatement(const QDate &from, const QDate &to)
{
    const QString condition
        = from.isValid() && to.isValid()
              ? FormatSql(u"WHERE TF.DatumVystaveni BETWEEN '%0:s' AND '%1:s' "_s, {from, to})
              : QString();
    return u"SELECT TF.Faktury_Id, TF.DatumVystaveni, TF.DatumPlneni, TF.DatumSplatnosti, "
           "TF.FakturaCislo, TF.ZpusobPlatby, (DDP.Nazev) AS Platce, (DDV.Nazev) AS Vystavitel, "
           "TF.FirmaPlatce_Id, TF.FirmaVystavitel_Id, TF.DatumOd, TF.DatumDo, TF.KategorieID, "
           "(SELECT COUNT(*) FROM tplatby TP WHERE TP.Faktura_Id = TF.Faktury_Id) AS Platby, "
           "IFNULL(TH.Stav, IF(EXISTS (SELECT 1 FROM tplatby TP WHERE TP.Faktura_Id = "
           "TF.Faktury_Id), 1, 0)) AS Stav, TH.Castka AS Celkem, IFNULL(TH.Puvodni_Id, 0) AS "
           "Puvodni_Id, (SELECT SUM(TP.Castka) FROM tplatby TP WHERE TP.Faktura_Id = "
           "TF.Faktury_Id) AS Zauctovano "
           "FROM tfaktury AS TF LEFT JOIN dodavatel AS DDP ON (TF.FirmaPlatce_Id = DDP.id) "
           "LEFT JOIN dodavatel AS DDV ON (TF.FirmaVystavitel_Id = DDV.id) "
           "LEFT JOIN tfakturyradky AS TH ON (TH.Faktura_Id = TF.Faktury_Id AND TH.Druh = 0) "_s
           + condition + u"ORDER BY TF.Faktury_Id"_s;
}

namespace {

QList<TFakturace::TChoice> Choices(const QString &statement, const TFmtArgs &args = {})
{
    QList<TFakturace::TChoice> choices;
    TADOQueryX query(nullptr, u"FakturaVolby"_s);
    if (!query.OpenFormat(statement, args))
        return choices;
    for (query.First(); !query.Eof(); query.Next())
        choices.append({int(query.AsIntegerDef(u"id"_s)), query.AsStringDef(u"nazev"_s)});
    return choices;
}

// The firm columns of the price list that can name a payer.
const QString kFirmColumns
    = u"FirmaC1, FirmaC2, FirmaP1, FirmaP2, FirmaFN, FirmaMR, FirmaPR, FirmaVN"_s;

} // namespace

QList<TFakturace::TChoice> TFakturace::Issuers()
{
    return Choices(u"SELECT id, nazev FROM dodavatel WHERE (Provozovna = 1) AND ((ss = 0) OR "
                   "(ss = 1)) ORDER BY nazev, id"_s);
}

QList<TFakturace::TChoice> TFakturace::Payers()
{
    QStringList named;
    for (const QString &column : kFirmColumns.split(u", "_s))
        named << u"SELECT "_s + column + u" FROM tcenik"_s;
    named << u"SELECT FirmaCipy_Id FROM tkategorie"_s;
    return Choices(u"SELECT id, nazev FROM dodavatel WHERE id IN (%0:s) ORDER BY nazev, id"_s,
                   {TSqlFragment{named.join(u" UNION "_s)}});
}

QList<TFakturace::TChoice> TFakturace::Categories(int payerId)
{
    return Choices(
        u"SELECT TK.Kategorie_Id AS id, TK.KategorieTxt AS nazev FROM tkategorie AS TK "
        "WHERE TK.FirmaCipy_Id = %0:d OR TK.Kategorie_Id IN (SELECT TC.Kategorie_Id FROM tcenik "
        "AS TC WHERE %0:d IN (%1:s)) ORDER BY TK.KategorieTxt, TK.Kategorie_Id"_s,
        {payerId, TSqlFragment{kFirmColumns}});
}

std::optional<int> TFakturace::SharedCounter()
{
    TADOQueryX query(nullptr, u"FakturaCounter"_s);
    query.SetShowErrors(false);
    if (!EnsureCounterColumn(query)
        || !query.OpenText(u"SELECT FakturaCounter FROM tnastaveni ORDER BY Nastaveni_id LIMIT 1"_s)
        || !query.HasRecords() || query.IsNull(u"FakturaCounter"_s))
        return std::nullopt;
    return int(query.AsIntegerDef(u"FakturaCounter"_s, 1));
}

bool TFakturace::SetSharedCounter(int counter)
{
    TADOQueryX query(nullptr, u"FakturaCounter"_s);
    if (!EnsureCounterColumn(query) || !query.OpenText(u"SELECT Nastaveni_id FROM tnastaveni"_s))
        return false;
    if (!query.HasRecords())
        return query.ExecFormat(u"INSERT INTO tnastaveni (FakturaCounter) VALUES (%0:d)"_s,
                                {counter})
               == 1;
    // Every seat numbers from the first row, as the other shared settings are one row.
    return query.ExecFormat(u"UPDATE tnastaveni SET FakturaCounter = %0:d"_s, {counter}) >= 0;
}

TNumberPattern TFakturace::SeatPattern() const
{
    const QString file = LocalSet();
    TNumberPattern pattern;
    pattern.prefix = ReadLocalText(file, u"Predpona"_s);
    pattern.suffix = ReadLocalText(file, u"Pripona"_s);
    pattern.fill = ReadLocalText(file, u"Znak"_s, u"0"_s);
    pattern.counter
        = QFileInfo::exists(file) ? ReadDataFileInteger(file, kSection, u"Counter"_s, 1) : 1;
    pattern.length
        = QFileInfo::exists(file) ? ReadDataFileInteger(file, kSection, u"Delka"_s, 1) : 1;
    return pattern;
}

TFakturace::TTexty TFakturace::RememberedTexts() const
{
    const QString file = LocalSet();
    return {ReadLocalText(file, u"Zahlavi"_s), ReadLocalText(file, u"Zapati"_s),
            ReadLocalText(file, u"CSymbol"_s), ReadLocalText(file, u"ZpPlatby"_s)};
}

void TFakturace::RememberTexts(const TTexty &texty) const
{
    const QString file = LocalSet();
    WriteDataFileString(file, kSection, u"Zahlavi"_s, texty.zahlavi);
    WriteDataFileString(file, kSection, u"Zapati"_s, texty.zapati);
    WriteDataFileString(file, kSection, u"CSymbol"_s, texty.cSymbol);
    WriteDataFileString(file, kSection, u"ZpPlatby"_s, texty.zpusobPlatby);
}

QString TFakturace::OfferedNumber() const
{
    TADOQueryX query(nullptr, u"FakturaCislo"_s);
    query.SetShowErrors(false);
    TNumberPattern pattern = SeatPattern();
    if (EnsureCounterColumn(query)
        && query.OpenText(u"SELECT FakturaCounter FROM tnastaveni ORDER BY Nastaveni_id LIMIT 1"_s)
        && query.HasRecords() && !query.IsNull(u"FakturaCounter"_s))
        pattern.counter = int(query.AsIntegerDef(u"FakturaCounter"_s, 1));
    bool taken = false;
    while (NumberTaken(query, pattern.Number(), 0, taken) && taken)
        ++pattern.counter;
    return pattern.Number();
}

TFakturace::TFaktura TFakturace::NewInvoice(const QDate &today) const
{
    TFaktura faktura;
    faktura.cislo = OfferedNumber();
    faktura.vSymbol = VariableSymbol(faktura.cislo);
    const TTexty texty = RememberedTexts();
    faktura.zahlavi = texty.zahlavi;
    faktura.zapati = texty.zapati;
    faktura.cSymbol = texty.cSymbol;
    faktura.zpusobPlatby = texty.zpusobPlatby;
    faktura.vystaveni = today;
    faktura.plneni = today;
    faktura.splatnost = today.addDays(kDueDays);
    faktura.od = QDate(today.year(), today.month(), 1);
    faktura.do_ = faktura.od.addMonths(1).addDays(-1);
    return faktura;
}

bool TFakturace::Read(int id, TFaktura &faktura) const
{
    TADOQueryX query(nullptr, u"Faktura"_s);
    if (!query.OpenFormat(u"SELECT * FROM tfaktury WHERE Faktury_Id = %0:d"_s, {id})
        || !query.HasRecords())
        return false;
    faktura.id = id;
    faktura.cislo = query.AsStringDef(u"FakturaCislo"_s);
    faktura.vSymbol = query.AsStringDef(u"VSymbol"_s);
    faktura.cSymbol = query.AsStringDef(u"CSymbol"_s);
    faktura.vystavitelId = int(query.AsIntegerDef(u"FirmaVystavitel_Id"_s));
    faktura.platceId = int(query.AsIntegerDef(u"FirmaPlatce_Id"_s));
    faktura.kategorieId = int(query.AsIntegerDef(u"KategorieID"_s));
    faktura.vystaveni = query.AsDate(u"DatumVystaveni"_s);
    faktura.plneni = query.AsDate(u"DatumPlneni"_s);
    faktura.splatnost = query.AsDate(u"DatumSplatnosti"_s);
    faktura.od = query.AsDate(u"DatumOd"_s);
    faktura.do_ = query.AsDate(u"DatumDo"_s);
    faktura.zpusobPlatby = query.AsStringDef(u"ZpusobPlatby"_s);
    faktura.zahlavi = query.AsStringDef(u"Zahlavi"_s);
    faktura.zapati = query.AsStringDef(u"Zapati"_s);
    THead head;
    if (ReadHead(query, id, head, false)) {
        faktura.stav = head.stav;
        faktura.puvodniId = head.puvodniId;
        faktura.radkyUlozeny = head.exists && !head.prepocet;
    }
    return true;
}

TFakturace::TResult TFakturace::Save(TFaktura faktura, const QString &offeredNumber) const
{
    return SaveInvoice(std::move(faktura), offeredNumber, 0);
}

TFakturace::TResult TFakturace::SaveInvoice(TFaktura faktura, const QString &offeredNumber,
                                            int creditOf) const
{
    // Run again whole when the server gave it up in a deadlock with another seat.
    return TUnitOfWork::Result(
        [&] { return SaveInvoiceOnce(faktura, offeredNumber, creditOf); });
}

TFakturace::TResult TFakturace::SaveInvoiceOnce(TFaktura faktura, const QString &offeredNumber,
                                            int creditOf) const
{
    TResult result;
    if (faktura.vystavitelId <= 0) {
        result.message = u"Vyberte dodavatele."_s;
        return result;
    }
    if (faktura.platceId <= 0) {
        // A new canteen has nobody to bill yet: say where a payer comes from.
        result.message = Payers().isEmpty()
                              ? u"Není komu fakturovat. Plátce se nastavuje v Číselníky › Firmy a "
                                "u ceny jídla v Ceníku."_s
                              : u"Vyberte odběratele."_s;
        return result;
    }
    if (faktura.od.isValid() && faktura.do_.isValid() && faktura.od > faktura.do_) {
        result.message = u"Období od nesmí být po období do."_s;
        return result;
    }
    const bool isNew = faktura.id <= 0;
    if (isNew && (!faktura.od.isValid() || !faktura.do_.isValid())) {
        result.message = u"Zadejte období faktury."_s;
        return result;
    }
    // A bank pays only a numeric variable symbol: spaces are dropped, other signs refused.
    faktura.vSymbol.remove(u' ');
    const bool symbolFollows = isNew
                               && (faktura.vSymbol.isEmpty() || faktura.vSymbol == faktura.cislo
                                   || faktura.vSymbol == VariableSymbol(faktura.cislo));
    if (!symbolFollows && VariableSymbol(faktura.vSymbol) != faktura.vSymbol) {
        result.message = u"Variabilní symbol smí obsahovat jen číslice (nejvýše 10)."_s;
        return result;
    }

    TADOQueryX query(nullptr, u"UlozeniFaktury"_s);
    query.SetShowErrors(false);
    const auto fail = [&](const QString &message) {
        result.message = message;
        result.detail = query.LastError();
        return result;
    };
    if (!EnsureCounterColumn(query))
        return fail(kSaveFailed);

    const bool takeNumber
        = isNew && (faktura.cislo.trimmed().isEmpty() || faktura.cislo == offeredNumber);
    int nextCounter = 0;
    // A new invoice bills the orders as split now; the split writes on its own, before.
    if (isNew && creditOf <= 0 && !InTransaction()
        && !TDotCeny(m_mainSetFile).Prepare(0, faktura.od, faktura.do_)) {
        result.message = u"Příprava dotovaných cen se nezdařila."_s;
        return result;
    }
    const QString linesStatement = StoredStatement(kSection, u"RadkyFaktury"_s);
    if (isNew && creditOf <= 0 && linesStatement.isEmpty()) {
        result.message = kSaveFailed;
        result.detail = u"V nastavení chybí příkaz RadkyFaktury."_s;
        return result;
    }

    TTransaction transaction;
    if (!transaction.Active())
        return fail(kSaveFailed);
    // The settings row is the seats' turnstile: whoever holds it numbers, and a typed number is
    // checked under it too, so two seats never store one number twice. It keeps two seats that
    // issue for one payer apart as well: the second sees the first one's invoice.
    if (!query.OpenText(u"SELECT Nastaveni_id, FakturaCounter FROM tnastaveni "
                        "ORDER BY Nastaveni_id LIMIT 1 FOR UPDATE"_s))
        return fail(kSaveFailed);
    if (!query.HasRecords()) {
        if (query.ExecText(u"INSERT INTO tnastaveni (NaslCislo) VALUES (0)"_s) < 0
            || !query.OpenText(u"SELECT Nastaveni_id, FakturaCounter FROM tnastaveni "
                               "ORDER BY Nastaveni_id LIMIT 1 FOR UPDATE"_s)
            || !query.HasRecords())
            return fail(kSaveFailed);
    }
    const int settingsId = int(query.AsIntegerDef(u"Nastaveni_id"_s));
    const bool settingsCounterNull = query.IsNull(u"FakturaCounter"_s);
    const int settingsCounter = int(query.AsIntegerDef(u"FakturaCounter"_s, 1));

    if (!isNew) {
        // What was handed out stays: a posted or cancelled invoice is not edited, and an issued
        // one bills what its stored lines say, so who and what it bills stays too.
        TFaktura stored;
        THead head;
        if (!query.OpenFormat(u"SELECT Faktury_Id FROM tfaktury WHERE Faktury_Id = %0:d "
                              "FOR UPDATE"_s,
                              {faktura.id})
            || !ReadHead(query, faktura.id, head, true))
            return fail(kSaveFailed);
        if (!Read(faktura.id, stored)) {
            result.message = u"Faktura nebyla nalezena."_s;
            return result;
        }
        if (head.stav == Zauctovana || head.posted > 0 || head.puvodniId > 0) {
            result.message = FormatText(kPostedRefused, {stored.cislo});
            return result;
        }
        if (head.stav == Stornovana) {
            result.message = FormatText(kCancelledRefused, {stored.cislo});
            return result;
        }
        if (head.exists && !head.prepocet
            && (stored.platceId != faktura.platceId || stored.od != faktura.od
                || stored.do_ != faktura.do_ || stored.kategorieId != faktura.kategorieId)) {
            result.message
                = FormatText(u"Plátce, období a kategorii vystavené faktury číslo %0:s nelze "
                             "změnit. Stornujte ji a vystavte novou."_s,
                             {stored.cislo});
            return result;
        }
    } else if (creditOf <= 0) {
        if (!FindOverlap(query, faktura.platceId, faktura.od, faktura.do_, faktura.kategorieId,
                         result.message))
            return fail(kSaveFailed);
        if (!result.message.isEmpty()) {
            result.overlap = true;
            return result;
        }
    }

    if (takeNumber) {
        TNumberPattern pattern = SeatPattern();
        if (!settingsCounterNull)
            pattern.counter = settingsCounter;
        bool taken = true;
        while (taken) {
            if (!NumberTaken(query, pattern.Number(), 0, taken))
                return fail(kSaveFailed);
            if (taken)
                ++pattern.counter;
        }
        const QString number = pattern.Number();
        if (symbolFollows)
            faktura.vSymbol = VariableSymbol(number);
        faktura.cislo = number;
        nextCounter = pattern.counter + 1;
        if (query.ExecFormat(u"UPDATE tnastaveni SET FakturaCounter = %0:d "
                             "WHERE Nastaveni_id = %1:d"_s,
                             {nextCounter, settingsId})
            < 0)
            return fail(kSaveFailed);
    } else {
        if (symbolFollows)
            faktura.vSymbol = VariableSymbol(faktura.cislo);
        bool taken = false;
        if (!NumberTaken(query, faktura.cislo, faktura.id, taken))
            return fail(kSaveFailed);
        if (taken) {
            result.message = FormatText(u"Faktura číslo %0:s již existuje."_s, {faktura.cislo});
            return result;
        }
    }

    const TFmtArgs values = {faktura.cislo,
                             TSqlFragment{DateOrNull(faktura.vystaveni)},
                             TSqlFragment{DateOrNull(faktura.plneni)},
                             TSqlFragment{DateOrNull(faktura.splatnost)},
                             TSqlFragment{DateOrNull(faktura.od)},
                             TSqlFragment{DateOrNull(faktura.do_)},
                             faktura.platceId,
                             faktura.vystavitelId,
                             faktura.kategorieId,
                             faktura.zpusobPlatby,
                             faktura.vSymbol,
                             faktura.cSymbol,
                             faktura.zahlavi,
                             faktura.zapati,
                             faktura.id};
    if (isNew) {
        if (query.ExecFormat(
                u"INSERT INTO tfaktury (FakturaCislo, DatumVystaveni, DatumPlneni, "
                "DatumSplatnosti, DatumOd, DatumDo, FirmaPlatce_Id, FirmaVystavitel_Id, "
                "KategorieID, ZpusobPlatby, VSymbol, CSymbol, Zahlavi, Zapati) VALUES ('%0:s', "
                "%1:s, %2:s, %3:s, %4:s, %5:s, %6:d, %7:d, %8:d, '%9:s', '%10:s', '%11:s', "
                "'%12:s', '%13:s')"_s,
                values)
                != 1
            || !query.OpenText(u"SELECT LAST_INSERT_ID() AS Id"_s) || !query.HasRecords())
            return fail(kSaveFailed);
        faktura.id = int(query.AsIntegerDef(u"Id"_s));
        // The lines as issued: a credit note's are its invoice's negated.
        const bool linesWritten
            = creditOf > 0
                  ? query.ExecFormat(
                        u"INSERT INTO tfakturyradky (Faktura_Id, Druh, Stravnik_Id, "
                        "StravnikJmeno, Chod_Id, ChodTxt, Kategorie_Id, KategorieTxt, Slozka, "
                        "Kusu, Cena, SazbaDPH, Castka) SELECT %0:d, Druh, Stravnik_Id, "
                        "StravnikJmeno, Chod_Id, ChodTxt, Kategorie_Id, KategorieTxt, Slozka, "
                        "-Kusu, Cena, SazbaDPH, -Castka FROM tfakturyradky WHERE Faktura_Id = "
                        "%1:d AND Druh > 0 ORDER BY Radek_Id"_s,
                        {faktura.id, creditOf})
                        >= 0
                  : query.ExecFormat(linesStatement, {faktura.od, faktura.do_, faktura.platceId,
                                                      faktura.id, faktura.kategorieId})
                        >= 0;
        if (!linesWritten
            || query.ExecFormat(
                   u"INSERT INTO tfakturyradky (Faktura_Id, Druh, Stav, Puvodni_Id, Prepocet, "
                   "Castka) SELECT %0:d, 0, %1:d, %2:d, 0, IFNULL(SUM(Castka), 0) FROM "
                   "tfakturyradky WHERE Faktura_Id = %0:d AND Druh IN (1, 3)"_s,
                   {faktura.id, creditOf > 0 ? int(Zauctovana) : int(Vystavena), creditOf})
                   != 1
            || !query.OpenFormat(u"SELECT Castka FROM tfakturyradky WHERE Faktura_Id = %0:d "
                                 "AND Druh = 0"_s,
                                 {faktura.id})
            || !query.HasRecords())
            return fail(kSaveFailed);
        result.hellers = ToHellers(query.AsFloatDef(u"Castka"_s));
    } else if (query.ExecFormat(
                   u"UPDATE tfaktury SET FakturaCislo = '%0:s', DatumVystaveni = %1:s, "
                   "DatumPlneni = %2:s, DatumSplatnosti = %3:s, DatumOd = %4:s, DatumDo = %5:s, "
                   "FirmaPlatce_Id = %6:d, FirmaVystavitel_Id = %7:d, KategorieID = %8:d, "
                   "ZpusobPlatby = '%9:s', VSymbol = '%10:s', CSymbol = '%11:s', "
                   "Zahlavi = '%12:s', Zapati = '%13:s' WHERE Faktury_Id = %14:d"_s,
                   values)
               < 0) {
        return fail(kSaveFailed);
    }
    if (!transaction.Commit())
        return fail(kSaveFailed);

    result.nextCounter = nextCounter;
    result.ok = true;
    result.id = faktura.id;
    result.cislo = faktura.cislo;
    // Inside a caller's transaction the caller writes the seat's counter and the money log once
    // it committed.
    if (!InTransaction()) {
        if (nextCounter > 0)
            FollowCounter(nextCounter);
        if (isNew && creditOf <= 0)
            TMoneyLog::Record(u"Faktura %1 vystavena, %2"_s.arg(
                result.cislo, TMoneyLog::Amount(FromHellers(result.hellers))));
    }
    return result;
}

void TFakturace::FollowCounter(int nextCounter) const
{
    // The seat's own counter follows the shared one, for an older seat that still reads it.
    try {
        WriteDataFileInteger(LocalSet(), kSection, u"Counter"_s, nextCounter);
    } catch (const TDataFileError &) {
        // The shared counter is the one that numbers; a seat file that cannot be written loses
        // nothing.
    }
}

qint64 TFakturace::BilledHellers(int payerId, const QDate &od, const QDate &to,
                                 int categoryId) const
{
    const QString statement
        = StoredStatement(u"SQLPrint"_s, categoryId > 0 ? u"FakturaDPHK"_s : u"FakturaDPH"_s);
    TADOQueryX query(nullptr, u"FakturaDPH"_s);
    if (statement.isEmpty()
        || !query.OpenFormat(statement, categoryId > 0 ? TFmtArgs{od, to, payerId, categoryId}
                                                       : TFmtArgs{od, to, payerId}))
        return -1;
    qint64 hellers = 0;
    for (query.First(); !query.Eof(); query.Next())
        hellers += ToHellers(query.AsFloatDef(u"celkem"_s));
    return hellers;
}

TFakturace::TResult TFakturace::Issue(const TIssue &issue, QStringList &numbers) const
{
    TResult result;
    numbers.clear();
    if (!issue.od.isValid() || !issue.do_.isValid() || issue.od > issue.do_) {
        result.message = u"Období od nesmí být po období do."_s;
        return result;
    }
    int issuer = issue.issuerId;
    if (issuer <= 0) {
        const QList<TChoice> issuers = Issuers();
        issuer = issuers.isEmpty() ? 0 : issuers.first().id;
    }
    if (issuer <= 0) {
        result.message = u"Vyberte dodavatele."_s;
        return result;
    }
    // Orders from the terminals and imports arrive unsplit and would be billed as nothing.
    if (!TDotCeny(m_mainSetFile).Prepare(0, issue.od, issue.do_)) {
        result.message = u"Příprava dotovaných cen se nezdařila."_s;
        return result;
    }
    QList<int> payers;
    if (issue.payerId > 0) {
        payers << issue.payerId;
    } else {
        for (const TChoice &payer : Payers()) {
            const qint64 billed = BilledHellers(payer.id, issue.od, issue.do_, issue.categoryId);
            if (billed < 0) {
                result.message = u"Fakturované částky nelze spočítat."_s;
                return result;
            }
            if (billed > 0)
                payers << payer.id;
        }
        if (payers.isEmpty()) {
            result.message = u"V období není komu fakturovat."_s;
            return result;
        }
    }

    OfferedNumber(); // the shared counter's column, before the transaction
    const TTexty texty = RememberedTexts();
    // The invoices of every payer are one unit of work: a deadlock with another seat runs them
    // again whole, the payers invoiced meanwhile left out anew.
    int nextCounter = 0;
    QList<qint64> totals;
    const TResult issued = TUnitOfWork::Result([&] {
        numbers.clear();
        totals.clear();
        return IssueOnce(issue, issuer, payers, texty, numbers, totals, nextCounter);
    });
    if (!issued.ok)
        return issued;
    result.skipped = issued.skipped;
    if (nextCounter > 0)
        FollowCounter(nextCounter);
    for (qsizetype i = 0; i < numbers.size(); ++i)
        TMoneyLog::Record(u"Faktura %1 vystavena, %2"_s.arg(
            numbers.at(i), TMoneyLog::Amount(FromHellers(totals.at(i)))));
    result.ok = true;
    result.count = int(numbers.size());
    return result;
}

TFakturace::TResult TFakturace::IssueOnce(const TIssue &issue, int issuer, QList<int> payers,
                                          const TTexty &texty, QStringList &numbers,
                                          QList<qint64> &totals, int &nextCounter) const
{
    TResult result;
    TTransaction transaction;
    if (!transaction.Active()) {
        result.message = kSaveFailed;
        return result;
    }
    if (issue.payerId <= 0) {
        // Every payer: those invoiced for the period already are left out, under the settings
        // row that numbering takes anyway, so a second run issues nothing twice.
        TADOQueryX query(nullptr, u"VystaveniFaktur"_s);
        query.SetShowErrors(false);
        if (!query.OpenText(u"SELECT Nastaveni_id FROM tnastaveni ORDER BY Nastaveni_id "
                            "LIMIT 1 FOR UPDATE"_s)) {
            result.message = kSaveFailed;
            result.detail = query.LastError();
            return result;
        }
        QList<int> open;
        for (int payer : payers) {
            QString overlap;
            if (!FindOverlap(query, payer, issue.od, issue.do_, issue.categoryId, overlap)) {
                result.message = kSaveFailed;
                result.detail = query.LastError();
                return result;
            }
            if (overlap.isEmpty())
                open << payer;
            else
                result.skipped << overlap;
        }
        payers = open;
        if (payers.isEmpty()) {
            result.message = result.skipped.join(u"\n"_s);
            return result;
        }
    }
    for (int payer : payers) {
        TFaktura faktura;
        faktura.vystavitelId = issuer;
        faktura.platceId = payer;
        faktura.kategorieId = issue.categoryId;
        faktura.vystaveni = faktura.plneni = issue.date;
        faktura.splatnost = issue.date.addDays(kDueDays);
        faktura.od = issue.od;
        faktura.do_ = issue.do_;
        faktura.zahlavi = texty.zahlavi;
        faktura.zapati = texty.zapati;
        faktura.cSymbol = texty.cSymbol;
        faktura.zpusobPlatby = texty.zpusobPlatby;
        const TResult saved = Save(faktura);
        if (!saved.ok) {
            numbers.clear();
            return saved;
        }
        numbers << saved.cislo;
        totals << saved.hellers;
        nextCounter = saved.nextCounter;
    }
    if (!transaction.Commit()) {
        numbers.clear();
        result.message = kSaveFailed;
        return result;
    }
    result.ok = true;
    return result;
}

TFakturace::TResult TFakturace::Delete(int id) const
{
    // Run again whole when the server gave it up in a deadlock with another seat.
    return TUnitOfWork::Result([&] { return DeleteOnce(id); });
}

TFakturace::TResult TFakturace::DeleteOnce(int id) const
{
    TResult result;
    result.id = id;
    TADOQueryX query(nullptr, u"SmazaniFaktury"_s);
    query.SetShowErrors(false);
    const auto fail = [&] {
        result.message = u"Fakturu se nepodařilo smazat."_s;
        result.detail = query.LastError();
        return result;
    };
    TFaktura faktura;
    if (!Read(id, faktura)) {
        result.message = u"Faktura nebyla nalezena."_s;
        return result;
    }
    result.cislo = faktura.cislo;
    TTransaction transaction;
    THead head;
    if (!transaction.Active()
        || !query.OpenFormat(u"SELECT Faktury_Id FROM tfaktury WHERE Faktury_Id = %0:d "
                             "FOR UPDATE"_s,
                             {id})
        || !ReadHead(query, id, head, true))
        return fail();
    if (head.stav == Zauctovana || head.posted > 0 || head.puvodniId > 0) {
        result.message = FormatText(kPostedRefused, {faktura.cislo});
        return result;
    }
    if (query.ExecFormat(u"DELETE FROM tfakturyradky WHERE Faktura_Id = %0:d"_s, {id}) < 0
        || query.ExecFormat(u"DELETE FROM tfaktury WHERE Faktury_Id = %0:d"_s, {id}) < 0
        || !transaction.Commit())
        return fail();
    TMoneyLog::Record(u"Faktura %1 smazána, %2"_s.arg(
        faktura.cislo, TMoneyLog::Amount(FromHellers(head.hellers))));
    result.ok = true;
    return result;
}

TFakturace::TResult TFakturace::Cancel(int id) const
{
    // Run again whole when the server gave it up in a deadlock with another seat.
    return TUnitOfWork::Result([&] { return CancelOnce(id); });
}

TFakturace::TResult TFakturace::CancelOnce(int id) const
{
    TResult result;
    result.id = id;
    TADOQueryX query(nullptr, u"StornoFaktury"_s);
    query.SetShowErrors(false);
    const auto fail = [&] {
        result.message = u"Fakturu se nepodařilo stornovat."_s;
        result.detail = query.LastError();
        return result;
    };
    TFaktura faktura;
    if (!Read(id, faktura)) {
        result.message = u"Faktura nebyla nalezena."_s;
        return result;
    }
    result.cislo = faktura.cislo;
    TTransaction transaction;
    THead head;
    // Posting locks the same row, so an invoice is either posted or cancelled, never both.
    if (!transaction.Active()
        || !query.OpenFormat(u"SELECT Faktury_Id FROM tfaktury WHERE Faktury_Id = %0:d "
                             "FOR UPDATE"_s,
                             {id})
        || !ReadHead(query, id, head, true))
        return fail();
    if (head.stav == Stornovana) {
        result.message = FormatText(u"Faktura číslo %0:s je již stornovaná."_s, {faktura.cislo});
        return result;
    }
    if (head.stav == Zauctovana || head.posted > 0 || head.puvodniId > 0) {
        result.message = FormatText(u"Zaúčtovanou fakturu číslo %0:s nelze stornovat. Opravte ji "
                                    "opravným daňovým dokladem."_s,
                                    {faktura.cislo});
        return result;
    }
    if (!WriteState(query, id, head, Stornovana) || !transaction.Commit())
        return fail();
    TMoneyLog::Record(u"Faktura %1 stornována, %2"_s.arg(
        faktura.cislo, TMoneyLog::Amount(FromHellers(head.hellers))));
    result.ok = true;
    result.hellers = head.hellers;
    return result;
}

TFakturace::TResult TFakturace::Credit(int id, const QDate &date, int userId) const
{
    // Run again whole when the server gave it up in a deadlock with another seat.
    return TUnitOfWork::Result([&] { return CreditOnce(id, date, userId); });
}

TFakturace::TResult TFakturace::CreditOnce(int id, const QDate &date, int userId) const
{
    TResult result;
    TADOQueryX query(nullptr, u"DobropisFaktury"_s);
    query.SetShowErrors(false);
    TFaktura faktura;
    if (!Read(id, faktura)) {
        result.message = u"Faktura nebyla nalezena."_s;
        return result;
    }
    const QString failed = FormatText(
        u"Opravný daňový doklad k faktuře číslo %0:s se nepodařilo vystavit, nic nebylo "
        "zapsáno."_s,
        {faktura.cislo});
    const auto fail = [&] {
        result.message = failed;
        if (result.detail.isEmpty())
            result.detail = query.LastError();
        return result;
    };
    if (!EnsureCounterColumn(query))
        return fail();
    TTransaction transaction;
    THead head;
    // The settings row first, as numbering takes it, then the invoice: the order every writer
    // of invoices keeps.
    if (!transaction.Active()
        || !query.OpenText(u"SELECT Nastaveni_id FROM tnastaveni ORDER BY Nastaveni_id LIMIT 1 "
                           "FOR UPDATE"_s)
        || !query.OpenFormat(u"SELECT Faktury_Id FROM tfaktury WHERE Faktury_Id = %0:d "
                             "FOR UPDATE"_s,
                             {id})
        || !ReadHead(query, id, head, true))
        return fail();
    if (head.puvodniId > 0) {
        result.message = FormatText(u"Doklad číslo %0:s je opravný daňový doklad, opravit jej "
                                    "nelze."_s,
                                    {faktura.cislo});
        return result;
    }
    if (head.stav != Zauctovana && head.posted == 0) {
        result.message = FormatText(u"Faktura číslo %0:s není zaúčtována, opravný daňový doklad "
                                    "k ní nelze vystavit. Stornujte ji."_s,
                                    {faktura.cislo});
        return result;
    }
    if (!head.exists || head.prepocet) {
        result.message = FormatText(u"Faktura číslo %0:s byla vystavena před uložením řádků, "
                                    "opravný daňový doklad k ní nelze vystavit."_s,
                                    {faktura.cislo});
        return result;
    }
    if (!query.OpenFormat(u"SELECT TF.FakturaCislo FROM tfakturyradky TH JOIN tfaktury TF ON "
                          "(TF.Faktury_Id = TH.Faktura_Id) WHERE TH.Druh = 0 AND "
                          "TH.Puvodni_Id = %0:d LIMIT 1"_s,
                          {id}))
        return fail();
    if (query.HasRecords()) {
        result.message = FormatText(u"K faktuře číslo %0:s byl již vystaven opravný daňový "
                                    "doklad %1:s."_s,
                                    {faktura.cislo, query.AsStringDef(u"FakturaCislo"_s)});
        return result;
    }

    TFaktura credit = faktura;
    credit.id = 0;
    credit.cislo.clear();
    credit.vSymbol.clear();
    credit.vystaveni = credit.plneni = date;
    credit.splatnost = date.addDays(kDueDays);
    credit.zahlavi = FormatText(u"Opravný daňový doklad k faktuře číslo %0:s."_s, {faktura.cislo});
    const TResult saved = SaveInvoice(credit, {}, id);
    if (!saved.ok) {
        result = saved;
        return result;
    }
    result.id = saved.id;
    result.cislo = saved.cislo;
    result.hellers = saved.hellers;
    // Each payment of the invoice reversed, so the accounts come back exactly where they were;
    // the counter-entries are the credit note's.
    TLedger ledger;
    ledger.SetShowErrors(false);
    const std::optional<QList<qint64>> standing
        = ledger.StandingEntries(TLedgerSource::Invoice, id);
    if (!standing)
        return fail();
    TLedger::TReversal reversal;
    reversal.date = date;
    reversal.operatorId = userId;
    reversal.number = saved.cislo;
    reversal.source = TLedgerSource::CreditNote;
    reversal.sourceId = saved.id;
    reversal.invoiceId = saved.id;
    const int written = ledger.Reverse(*standing, reversal);
    if (written < 0
        || !query.OpenFormat(u"SELECT IFNULL(SUM(Castka), 0) AS Celkem FROM tplatby "
                             "WHERE Faktura_Id = %0:d"_s,
                             {saved.id}))
        return fail();
    const qint64 reversed = ToHellers(query.AsFloatDef(u"Celkem"_s));
    if (!transaction.Commit())
        return fail();
    if (saved.nextCounter > 0)
        FollowCounter(saved.nextCounter);
    TMoneyLog::Record(u"Opravný daňový doklad %1 k faktuře %2 vystaven, %3, zaúčtováno %4"_s.arg(
        saved.cislo, faktura.cislo, TMoneyLog::Amount(FromHellers(saved.hellers)),
        TMoneyLog::Amount(FromHellers(reversed))));
    result.ok = true;
    result.count = written;
    return result;
}

int TFakturace::PostedCount(int id) const
{
    TADOQueryX query(nullptr, u"ZauctovaniFaktury"_s);
    if (!query.OpenFormat(u"SELECT COUNT(*) AS Pocet FROM tplatby WHERE Faktura_Id = %0:d"_s, {id}))
        return -1;
    return int(query.AsIntegerDef(u"Pocet"_s));
}

TFakturace::TResult TFakturace::Post(int id, const QDate &postingDate, int userId) const
{
    // Run again whole when the server gave the posting up in a deadlock with another seat.
    TResult result;
    TUnitOfWork::Run([&] {
        result = PostOnce(id, postingDate, userId);
        return result.ok;
    });
    return result;
}

TFakturace::TResult TFakturace::PostOnce(int id, const QDate &postingDate, int userId) const
{
    TResult result;
    result.id = id;
    TFaktura faktura;
    if (!Read(id, faktura)) {
        result.message = u"Faktura nebyla nalezena."_s;
        return result;
    }
    result.cislo = faktura.cislo;
    const QString failed = FormatText(kPostFailed, {faktura.cislo});
    TADOQueryX query(nullptr, u"ZauctovaniFaktury"_s);
    query.SetShowErrors(false);
    const auto fail = [&](const QString &message) {
        result.message = message;
        if (result.detail.isEmpty())
            result.detail = query.LastError();
        return result;
    };

    if (!faktura.od.isValid() || !faktura.do_.isValid() || faktura.od > faktura.do_) {
        result.detail = u"Faktura nemá platné období."_s;
        return fail(failed);
    }
    if (!query.OpenFormat(
            u"SELECT (SELECT ZpusobPlatby_Id FROM tzpusobplatby WHERE ZpusobPlabtyHotovost = %0:d "
            "ORDER BY ZpusobPlatby_Id LIMIT 1) AS Zpusob, (SELECT DruhPlatby_Id FROM tdruhplatby "
            "WHERE DruhPlatbyTyp = %1:d ORDER BY DruhPlatby_Id LIMIT 1) AS Druh"_s,
            {kMethodClassInvoice, kKindTypeMeals}))
        return fail(failed);
    const int method = int(query.AsIntegerDef(u"Zpusob"_s));
    const int kind = int(query.AsIntegerDef(u"Druh"_s));
    if (method <= 0 || kind <= 0) {
        result.detail = kNoBooking;
        return fail(failed);
    }

    TTransaction transaction;
    if (!transaction.Active())
        return fail(failed);
    // Two seats posting one invoice: the second waits here and then finds it posted.
    THead head;
    if (!query.OpenFormat(u"SELECT Faktury_Id FROM tfaktury WHERE Faktury_Id = %0:d FOR UPDATE"_s,
                          {id})
        || !query.HasRecords() || !ReadHead(query, id, head, true))
        return fail(failed);
    if (head.stav == Stornovana) {
        result.message = FormatText(kCancelledRefused, {faktura.cislo});
        return result;
    }
    if (head.stav == Zauctovana || head.posted > 0) {
        result.message = FormatText(u"Faktura číslo %0:s byla již zaúčtována."_s, {faktura.cislo});
        return result;
    }
    // One payment per boarder with something billed: from the stored lines, or for an invoice
    // issued before the lines were stored, from the orders as it always was.
    const bool fromLines = head.exists && !head.prepocet;
    QString billed;
    if (fromLines) {
        billed = FormatSql(u"SELECT Stravnik_Id, SUM(Castka) AS Castka FROM tfakturyradky WHERE "
                           "Faktura_Id = %0:d AND Druh = 1 GROUP BY Stravnik_Id HAVING "
                           "SUM(Castka) <> 0 ORDER BY Stravnik_Id"_s,
                           {id});
    } else {
        const QString statement = StoredStatement(kSection, u"ZadaniPlateb"_s);
        if (statement.isEmpty()) {
            result.detail = u"V nastavení chybí příkaz ZadaniPlateb."_s;
            return fail(failed);
        }
        TDotCeny split(m_mainSetFile);
        if (!split.Prepare(0, faktura.od, faktura.do_)) {
            result.detail = u"Příprava dotovaných cen se nezdařila."_s;
            return fail(failed);
        }
        billed = FormatSql(statement,
                           {faktura.od, faktura.do_, faktura.platceId, faktura.kategorieId});
    }
    if (!query.OpenText(billed))
        return fail(failed);
    QList<TLedgerEntry> entries;
    for (query.First(); !query.Eof(); query.Next()) {
        TLedgerEntry entry;
        entry.boarderId = query.AsInt64(u"Stravnik_Id"_s);
        entry.date = postingDate;
        entry.hellers = ToHellers(query.AsFloatDef(u"Castka"_s));
        entry.methodId = method;
        entry.kindId = kind;
        entry.operatorId = userId;
        entry.number = faktura.cislo;
        entry.source = TLedgerSource::Invoice;
        entry.sourceId = id;
        entry.invoiceId = id;
        entry.orderedFrom = faktura.od;
        entry.orderedTo = faktura.do_;
        if (entry.hellers != 0)
            entries.append(entry);
    }
    TLedger ledger;
    ledger.SetShowErrors(false);
    const int written = ledger.Post(entries) ? int(entries.size()) : -1;
    if (written < 0) {
        result.detail = ledger.Refusal().isEmpty() ? ledger.Error() : ledger.Refusal();
        return fail(failed);
    }
    if (written < 0 || !WriteState(query, id, head, Zauctovana)
        || !query.OpenFormat(u"SELECT IFNULL(SUM(Castka), 0) AS Celkem FROM tplatby "
                             "WHERE Faktura_Id = %0:d"_s,
                             {id}))
        return fail(failed);
    result.hellers = ToHellers(query.AsFloatDef(u"Celkem"_s));
    if (!transaction.Commit())
        return fail(failed);
    TMoneyLog::Record(u"Faktura %1 zaúčtována, %2, plateb %3"_s.arg(
        faktura.cislo, TMoneyLog::Amount(FromHellers(result.hellers)), QString::number(written)));
    result.ok = true;
    result.count = written;
    return result;
}
