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
#include "data/TTransaction.h"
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

QString TFakturace::ListStatement(const QDate &from, const QDate &to)
{
    const QString condition
        = from.isValid() && to.isValid()
              ? FormatSql(u"WHERE TF.DatumVystaveni BETWEEN '%0:s' AND '%1:s' "_s, {from, to})
              : QString();
    return u"SELECT TF.Faktury_Id, TF.DatumVystaveni, TF.DatumPlneni, TF.DatumSplatnosti, "
           "TF.FakturaCislo, TF.ZpusobPlatby, (DDP.Nazev) AS Platce, (DDV.Nazev) AS Vystavitel, "
           "TF.FirmaPlatce_Id, TF.FirmaVystavitel_Id, TF.DatumOd, TF.DatumDo, TF.KategorieID, "
           "(SELECT COUNT(*) FROM tplatby TP WHERE TP.Faktura_Id = TF.Faktury_Id) AS Platby "
           "FROM tfaktury AS TF LEFT JOIN dodavatel AS DDP ON (TF.FirmaPlatce_Id = DDP.id) "
           "LEFT JOIN dodavatel AS DDV ON (TF.FirmaVystavitel_Id = DDV.id) "_s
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
    faktura.vSymbol = faktura.cislo;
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
    return true;
}

TFakturace::TResult TFakturace::Save(TFaktura faktura, const QString &offeredNumber) const
{
    TResult result;
    if (faktura.vystavitelId <= 0) {
        result.message = u"Vyberte dodavatele."_s;
        return result;
    }
    if (faktura.platceId <= 0) {
        result.message = u"Vyberte odběratele."_s;
        return result;
    }
    if (faktura.od.isValid() && faktura.do_.isValid() && faktura.od > faktura.do_) {
        result.message = u"Období od nesmí být po období do."_s;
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

    const bool isNew = faktura.id <= 0;
    const bool takeNumber
        = isNew && (faktura.cislo.trimmed().isEmpty() || faktura.cislo == offeredNumber);
    int nextCounter = 0;

    TTransaction transaction;
    if (!transaction.Active())
        return fail(kSaveFailed);
    // The settings row is the seats' turnstile: whoever holds it numbers, and a typed number is
    // checked under it too, so two seats never store one number twice.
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
    if (takeNumber) {
        TNumberPattern pattern = SeatPattern();
        if (!query.IsNull(u"FakturaCounter"_s))
            pattern.counter = int(query.AsIntegerDef(u"FakturaCounter"_s, 1));
        bool taken = true;
        while (taken) {
            if (!NumberTaken(query, pattern.Number(), 0, taken))
                return fail(kSaveFailed);
            if (taken)
                ++pattern.counter;
        }
        const QString number = pattern.Number();
        if (faktura.vSymbol == faktura.cislo || faktura.vSymbol.trimmed().isEmpty())
            faktura.vSymbol = number;
        faktura.cislo = number;
        nextCounter = pattern.counter + 1;
        if (query.ExecFormat(u"UPDATE tnastaveni SET FakturaCounter = %0:d "
                             "WHERE Nastaveni_id = %1:d"_s,
                             {nextCounter, settingsId})
            < 0)
            return fail(kSaveFailed);
    } else {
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
    // Inside a caller's transaction the caller writes the seat's counter once it committed.
    if (nextCounter > 0 && !InTransaction())
        FollowCounter(nextCounter);
    result.ok = true;
    result.id = faktura.id;
    result.cislo = faktura.cislo;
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
    TTransaction transaction;
    if (!transaction.Active()) {
        result.message = kSaveFailed;
        return result;
    }
    int nextCounter = 0;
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
        nextCounter = saved.nextCounter;
    }
    if (!transaction.Commit()) {
        numbers.clear();
        result.message = kSaveFailed;
        return result;
    }
    if (nextCounter > 0)
        FollowCounter(nextCounter);
    result.ok = true;
    result.count = int(numbers.size());
    return result;
}

TFakturace::TResult TFakturace::Delete(int id) const
{
    TResult result;
    TADOQueryX query(nullptr, u"SmazaniFaktury"_s);
    query.SetShowErrors(false);
    if (query.ExecFormat(u"DELETE FROM tfaktury WHERE Faktury_Id = %0:d"_s, {id}) < 0) {
        result.message = u"Fakturu se nepodařilo smazat."_s;
        result.detail = query.LastError();
        return result;
    }
    result.ok = true;
    result.id = id;
    return result;
}

int TFakturace::PostedCount(int id) const
{
    TADOQueryX query(nullptr, u"ZauctovaniFaktury"_s);
    if (!query.OpenFormat(u"SELECT COUNT(*) AS Pocet FROM tplatby WHERE Faktura_Id = %0:d"_s, {id}))
        return -1;
    return int(query.AsIntegerDef(u"Pocet"_s));
}

TFakturace::TResult TFakturace::Post(int id, const QDate &postingDate, int userId,
                                     bool replace) const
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

    const QString statement = StoredStatement(kSection, u"ZadaniPlateb"_s);
    if (statement.isEmpty()) {
        result.detail = u"V nastavení chybí příkaz ZadaniPlateb."_s;
        return fail(failed);
    }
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
    if (query.AsIntegerDef(u"Zpusob"_s) <= 0 || query.AsIntegerDef(u"Druh"_s) <= 0) {
        result.detail = kNoBooking;
        return fail(failed);
    }

    TTransaction transaction;
    if (!transaction.Active())
        return fail(failed);
    // Two seats posting one invoice: the second waits here and then sees the first one's
    // payments, so it replaces them only when its operator agreed to.
    if (!query.OpenFormat(u"SELECT Faktury_Id FROM tfaktury WHERE Faktury_Id = %0:d FOR UPDATE"_s,
                          {id})
        || !query.HasRecords())
        return fail(failed);
    if (!query.OpenFormat(u"SELECT COUNT(*) AS Pocet FROM tplatby WHERE Faktura_Id = %0:d"_s, {id}))
        return fail(failed);
    if (query.AsIntegerDef(u"Pocet"_s) > 0 && !replace) {
        result.message = FormatText(u"Faktura číslo %0:s byla již zaúčtována."_s, {faktura.cislo});
        return result;
    }
    // Orders from the terminals and imports arrive unsplit and would be billed as nothing.
    TDotCeny split(m_mainSetFile);
    if (!split.Prepare(0, faktura.od, faktura.do_)) {
        result.detail = u"Příprava dotovaných cen se nezdařila."_s;
        return fail(failed);
    }
    if (query.ExecFormat(u"DELETE FROM tplatby WHERE Faktura_Id = %0:d"_s, {id}) < 0)
        return fail(failed);
    const int written = query.ExecFormat(statement, {faktura.od, faktura.do_, faktura.platceId,
                                                     postingDate, id, faktura.kategorieId, userId});
    if (written < 0)
        return fail(failed);
    if (!transaction.Commit())
        return fail(failed);
    result.ok = true;
    result.count = written;
    return result;
}
