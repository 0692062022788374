/*
 * Reads and writes the seat's options one key at a time in the local settings file named by
 * LocalSetFileName(). Nothing is cached, so each getter reflects the last write. Invoice numbers
 * and variable symbols are built as a TNumberPattern from several of these keys; the invoice
 * counter prefers the one TFakturace shares between seats. Options common to all seats live in the
 * tnastaveni table and other shared stores. ReadSystemSettings gathers all these sources, Set.ini
 * included, into one TSystemSettings, and SaveSystemSettings writes it back.
 */
#include "TNastaveni.h"

#include "base/TCanteenClock.h"
#include "data/TCanteenZone.h"
#include "base/DataFileRoutines.h"
#include "base/SeatFiles.h"
#include "base/SetIni.h"
#include "base/NamedTexts.h"
#include "base/TDataFile.h"
#include "base/TextRoutines.h"
#include "data/SqlRoutines.h"
#include "data/TADOQueryX.h"
#include "data/TLogger.h"
#include "invoices/TFakturace.h"
#include "orders/TCanteenCalendar.h"
#include "schema/TDatabaseBackup.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

const QString Options = u"Options"_s;
const QString Terminal = u"Terminal"_s;
const QString Faktury = u"Faktury"_s;

// Each helper names the file anew on every call, and a missing key yields the given default.
bool ReadBool(const QString &section, const QString &key, bool defaultValue = false)
{
    return ReadDataFileBool(LocalSetFileName(), section, key, defaultValue);
}

int ReadInt(const QString &section, const QString &key, int defaultValue = 0)
{
    return ReadDataFileInteger(LocalSetFileName(), section, key, defaultValue);
}

QString ReadText(const QString &section, const QString &key, const QString &defaultValue = {})
{
    const QString fileName = LocalSetFileName();
    // Read-only, so that a read neither creates the file nor needs write access to it.
    if (!QFileInfo::exists(fileName))
        return defaultValue;
    return TDataFile(fileName, TDataFile::TAccess::ReadOnly).ReadString(section, key, defaultValue);
}

void WriteBool(const QString &section, const QString &key, bool value)
{
    WriteDataFileBool(LocalSetFileName(), section, key, value);
}

void WriteInt(const QString &section, const QString &key, int value)
{
    WriteDataFileInteger(LocalSetFileName(), section, key, value);
}

void WriteText(const QString &section, const QString &key, const QString &value)
{
    WriteDataFileString(LocalSetFileName(), section, key, value);
}

// The receipt text is stored in three columns of this many characters. Example: 600 characters go
// as 250, 250 and 100, and anything past 750 is not stored.
constexpr int UctenkaPartSize = 250;

} // namespace

bool TNastaveni::KodovaniTextu() const
{
    return ReadBool(Options, u"KodovaniTextu"_s);
}
void TNastaveni::SetKodovaniTextu(bool value)
{
    WriteBool(Options, u"KodovaniTextu"_s, value);
}
bool TNastaveni::BezDotace() const
{
    return ReadBool(Options, u"BezDotace"_s);
}
void TNastaveni::SetBezDotace(bool value)
{
    WriteBool(Options, u"BezDotace"_s, value);
}
bool TNastaveni::CentralUcet() const
{
    return ReadBool(Options, u"CentralUcet"_s);
}
void TNastaveni::SetCentralUcet(bool value)
{
    WriteBool(Options, u"CentralUcet"_s, value);
}
bool TNastaveni::AutoUctenka() const
{
    return ReadBool(Options, u"AutoUctenka"_s);
}
void TNastaveni::SetAutoUctenka(bool value)
{
    WriteBool(Options, u"AutoUctenka"_s, value);
}
QString TNastaveni::TextIO() const
{
    return ReadText(Options, u"TextIO"_s);
}
void TNastaveni::SetTextIO(const QString &value)
{
    WriteText(Options, u"TextIO"_s, value);
}
bool TNastaveni::NeblokovatCip() const
{
    return ReadBool(Options, u"NeblokovatCip"_s);
}
void TNastaveni::SetNeblokovatCip(bool value)
{
    WriteBool(Options, u"NeblokovatCip"_s, value);
}
bool TNastaveni::NenabizetZpPl() const
{
    return ReadBool(Options, u"NenabizetZpPl"_s);
}
void TNastaveni::SetNenabizetZpPl(bool value)
{
    WriteBool(Options, u"NenabizetZpPl"_s, value);
}

bool TNastaveni::ParagonPodporaDiak() const
{
    // The stored key is spelled with a lowercase p, and the setter uses the same spelling; both
    // must change together or existing values are no longer found.
    return ReadBool(Options, u"ParagonpodporaDiak"_s);
}

void TNastaveni::SetParagonPodporaDiak(bool value)
{
    WriteBool(Options, u"ParagonpodporaDiak"_s, value);
}

bool TNastaveni::ParagonTiskEnabled() const
{
    return ReadBool(Options, u"ParagonTiskEnabled"_s);
}

void TNastaveni::SetParagonTiskEnabled(bool value)
{
    WriteBool(Options, u"ParagonTiskEnabled"_s, value);
}

int TNastaveni::ParagonTisk() const
{
    return ReadInt(Options, u"ParagonTisk"_s);
}
void TNastaveni::SetParagonTisk(int value)
{
    WriteInt(Options, u"ParagonTisk"_s, value);
}
int TNastaveni::PokladnaID() const
{
    return ReadInt(Options, u"PokladnaID"_s);
}
void TNastaveni::SetPokladnaID(int value)
{
    WriteInt(Options, u"PokladnaID"_s, value);
}
int TNastaveni::Komunikace() const
{
    return ReadInt(Options, u"Komunikace"_s);
}
void TNastaveni::SetKomunikace(int value)
{
    WriteInt(Options, u"Komunikace"_s, value);
}
bool TNastaveni::PouzitGenVS() const
{
    return ReadBool(Options, u"PouzitGenVS"_s);
}
void TNastaveni::SetPouzitGenVS(bool value)
{
    WriteBool(Options, u"PouzitGenVS"_s, value);
}
QString TNastaveni::PredponaVS() const
{
    return ReadText(Options, u"PredponaVS"_s);
}
void TNastaveni::SetPredponaVS(const QString &value)
{
    WriteText(Options, u"PredponaVS"_s, value);
}
QString TNastaveni::PriponaVS() const
{
    return ReadText(Options, u"PriponaVS"_s);
}
void TNastaveni::SetPriponaVS(const QString &value)
{
    WriteText(Options, u"PriponaVS"_s, value);
}
int TNastaveni::CounterVS() const
{
    return ReadInt(Options, u"CounterVS"_s);
}
void TNastaveni::SetCounterVS(int value)
{
    WriteInt(Options, u"CounterVS"_s, value);
}
QString TNastaveni::ZnakVS() const
{
    // A missing fill character reads as "0", the same as for the invoice pattern.
    return ReadText(Options, u"ZnakVS"_s, u"0"_s);
}
void TNastaveni::SetZnakVS(const QString &value)
{
    WriteText(Options, u"ZnakVS"_s, value);
}
int TNastaveni::DelkaVS() const
{
    return ReadInt(Options, u"DelkaVS"_s);
}
void TNastaveni::SetDelkaVS(int value)
{
    WriteInt(Options, u"DelkaVS"_s, value);
}

int TNastaveni::UdajePanel7Width() const
{
    // Defaults until the layout is first saved: width 350 here, and heights 127 and 170 below.
    return ReadInt(Options, u"UdajePanel7Width"_s, 350);
}

void TNastaveni::SetUdajePanel7Width(int value)
{
    WriteInt(Options, u"UdajePanel7Width"_s, value);
}

int TNastaveni::UdajeGroup3Height() const
{
    return ReadInt(Options, u"UdajeGroup3Height"_s, 127);
}

void TNastaveni::SetUdajeGroup3Height(int value)
{
    WriteInt(Options, u"UdajeGroup3Height"_s, value);
}

int TNastaveni::UdajeGroup6Height() const
{
    return ReadInt(Options, u"UdajeGroup6Height"_s, 170);
}

void TNastaveni::SetUdajeGroup6Height(int value)
{
    WriteInt(Options, u"UdajeGroup6Height"_s, value);
}

QString TNastaveni::GrouterPath1() const
{
    return ReadText(Terminal, u"GrouterPath1"_s);
}

void TNastaveni::SetGrouterPath1(const QString &value)
{
    WriteText(Terminal, u"GrouterPath1"_s, value);
}

int TNastaveni::TimeOut() const
{
    // A missing key reads as 15 here and as 180 for TimeOutData.
    return ReadInt(Terminal, u"TimeOut"_s, 15);
}
void TNastaveni::SetTimeOut(int value)
{
    WriteInt(Terminal, u"TimeOut"_s, value);
}
int TNastaveni::TimeOutData() const
{
    return ReadInt(Terminal, u"TimeOutData"_s, 180);
}
void TNastaveni::SetTimeOutData(int value)
{
    WriteInt(Terminal, u"TimeOutData"_s, value);
}

int TNastaveni::TerminalLockWait() const
{
    // Stored under the key CekaniNaZamek, with a default of 10.
    return ReadInt(Terminal, u"CekaniNaZamek"_s, 10);
}
void TNastaveni::SetTerminalLockWait(int value)
{
    WriteInt(Terminal, u"CekaniNaZamek"_s, value);
}

int TNastaveni::TerminalZdroj() const
{
    // Stored under the key ZdrojObj; a missing key reads as 0.
    return ReadInt(Terminal, u"ZdrojObj"_s);
}
void TNastaveni::SetTerminalZdroj(int value)
{
    WriteInt(Terminal, u"ZdrojObj"_s, value);
}

QString TNastaveni::FakturaPredpona() const
{
    return ReadText(Faktury, u"Predpona"_s);
}
void TNastaveni::SetFakturaPredpona(const QString &value)
{
    WriteText(Faktury, u"Predpona"_s, value);
}
QString TNastaveni::FakturaPripona() const
{
    return ReadText(Faktury, u"Pripona"_s);
}
void TNastaveni::SetFakturaPripona(const QString &value)
{
    WriteText(Faktury, u"Pripona"_s, value);
}
int TNastaveni::FakturaCounter() const
{
    return ReadInt(Faktury, u"Counter"_s);
}
void TNastaveni::SetFakturaCounter(int value)
{
    WriteInt(Faktury, u"Counter"_s, value);
}
QString TNastaveni::FakturaZnak() const
{
    return ReadText(Faktury, u"Znak"_s, u"0"_s);
}
void TNastaveni::SetFakturaZnak(const QString &value)
{
    WriteText(Faktury, u"Znak"_s, value);
}
int TNastaveni::FakturaDelka() const
{
    return ReadInt(Faktury, u"Delka"_s);
}
void TNastaveni::SetFakturaDelka(int value)
{
    WriteInt(Faktury, u"Delka"_s, value);
}

TNumberPattern TNastaveni::FakturaPattern() const
{
    TNumberPattern pattern;
    pattern.prefix = FakturaPredpona();
    pattern.suffix = FakturaPripona();
    // The counter is shared by the seats once an invoice was numbered; before that the seat's
    // own, and a seat that never saved the generator numbers its first invoice 1, not 0.
    pattern.counter = TFakturace::SharedCounter().value_or(ReadInt(Faktury, u"Counter"_s, 1));
    pattern.fill = FakturaZnak();
    // The length defaults to 1 here, while FakturaDelka() gives 0 for the same missing key.
    pattern.length = ReadInt(Faktury, u"Delka"_s, 1);
    return pattern;
}

// The counter is written twice: to the seat's file and to the shared counter that FakturaPattern
// prefers, so every seat continues from the shared value.
void TNastaveni::SetFakturaPattern(const TNumberPattern &pattern)
{
    SetFakturaPredpona(pattern.prefix);
    SetFakturaZnak(pattern.fill);
    SetFakturaDelka(pattern.length);
    SetFakturaPripona(pattern.suffix);
    SetFakturaCounter(pattern.counter);
    TFakturace::SetSharedCounter(pattern.counter);
}

QString TNastaveni::NextFakturaNumber() const
{
    // Building the number does not advance any counter.
    return FakturaPattern().Number();
}

TNumberPattern TNastaveni::VarSymbolPattern() const
{
    TNumberPattern pattern;
    pattern.prefix = PredponaVS();
    pattern.suffix = PriponaVS();
    pattern.counter = CounterVS();
    pattern.fill = ZnakVS();
    pattern.length = DelkaVS();
    return pattern;
}

// An empty fill is not written, so the stored fill, or the "0" default, stays. The invoice pattern
// writes its fill even when it is empty.
void TNastaveni::SetVarSymbolPattern(const TNumberPattern &pattern)
{
    SetPredponaVS(pattern.prefix);
    SetCounterVS(pattern.counter);
    if (!pattern.fill.isEmpty())
        SetZnakVS(pattern.fill);
    SetPriponaVS(pattern.suffix);
    SetDelkaVS(pattern.length);
}

QString TNastaveni::NextVarSymbol() const
{
    return VarSymbolPattern().Number();
}

// Read and written in the seat's file only, unlike the invoice counter.
void TNastaveni::AdvanceCounterVS()
{
    SetCounterVS(CounterVS() + 1);
}

bool TNastaveni::VarSymbolExists(const QString &varSymbol) const
{
    TADOQueryX query(nullptr, u"VarSymbolExists"_s);
    // True only when the query opens and finds a row; a failed query counts as no match.
    return query.OpenFormat(
               u"SELECT StravnikVarSymbol FROM tstravnici WHERE StravnikVarSymbol = \"%0:s\""_s,
               {varSymbol})
           && query.HasRecords();
}

QString TNastaveni::SqlVariantName(const QString &name) const
{
    // The BezDotace option picks the variant of the named text.
    return NamedTextVariant(name, BezDotace());
}

QString TNastaveni::UctenkaText() const
{
    TADOQueryX query(nullptr, u"UctenkaText"_s);
    // Only the first row is read; a failed query or an empty table gives an empty text.
    if (!query.OpenText(
            u"SELECT UctenkaTxtPart1, UctenkaTxtPart2, UctenkaTxtPart3 FROM tnastaveni"_s)
        || !query.HasRecords())
        return {};
    return query.AsStringDef(u"UctenkaTxtPart1"_s) + query.AsStringDef(u"UctenkaTxtPart2"_s)
           + query.AsStringDef(u"UctenkaTxtPart3"_s);
}

void TNastaveni::SetUctenkaText(const QString &text)
{
    // The update needs the one row of the shared settings; a new database has none yet.
    EnsureSharedSettingsRow();
    // There is no WHERE clause, so every row of tnastaveni gets the text.
    ExecSQLFmt(u"update tnastaveni set UctenkaTxtPart1 = \"%0:s\", UctenkaTxtPart2 = \"%1:s\", "
               "UctenkaTxtPart3 = \"%2:s\""_s,
               {text.mid(0, UctenkaPartSize), text.mid(UctenkaPartSize, UctenkaPartSize),
                text.mid(2 * UctenkaPartSize, UctenkaPartSize)});
}

bool TNastaveni::FlagOfTnastaveni(const QString &column) const
{
    // Although this method is const, it inserts a row with the column at 0 when the table has
    // none, and the flag then reads false. Only the value 1 reads as true.
    TADOQueryX query(nullptr, u"Nastaveni_"_s + column);
    if (!query.OpenFormat(u"select %0:s from tnastaveni"_s, {TSqlFragment{column}}))
        return false;
    if (!query.HasRecords()) {
        // The later updates of the shared settings need their one row.
        ExecSQLFmt(u"insert into tnastaveni (%0:s) values (0)"_s, {TSqlFragment{column}});
        return false;
    }
    return query.AsIntegerDef(column) == 1;
}

void TNastaveni::SetFlagOfTnastaveni(const QString &column, bool value)
{
    // Updates every row of tnastaveni, writing 1 or 0.
    ExecSQLFmt(u"update tnastaveni set %0:s = %1:d"_s, {TSqlFragment{column}, value ? 1 : 0});
}

bool TNastaveni::OpenZadaniPoradCisla() const
{
    return FlagOfTnastaveni(u"openzadaniporadcisla"_s);
}

void TNastaveni::SetOpenZadaniPoradCisla(bool value)
{
    SetFlagOfTnastaveni(u"openzadaniporadcisla"_s, value);
}

bool TNastaveni::OpenPlatbaCip() const
{
    return FlagOfTnastaveni(u"openplatbacip"_s);
}

void TNastaveni::SetOpenPlatbaCip(bool value)
{
    SetFlagOfTnastaveni(u"openplatbacip"_s, value);
}

QList<TPokladnaVyber> TNastaveni::Pokladny() const
{
    QList<TPokladnaVyber> pokladny;
    TADOQueryX query(nullptr, u"Pokladny"_s);
    // A failed query gives an empty list; each row contributes its id and nazev.
    if (!query.OpenText(u"SELECT * from bufpokladny"_s))
        return pokladny;
    for (query.First(); !query.Eof(); query.Next())
        pokladny.append({int(query.AsIntegerDef(u"id"_s)), query.AsStringDef(u"nazev"_s)});
    return pokladny;
}

TSystemSettings TNastaveni::ReadSystemSettings() const
{
    TSystemSettings s;
    // The connection, reader and backup entries come from Set.ini. Pocet defaults to
    // TDatabaseBackup::DefaultKeep, and any non-zero Vynechat means skip.
    s.connString = ReadSetIniString(u"Con"_s, u"ConnString"_s);
    s.klavCtecka = ReadSetIniInteger(u"System"_s, u"KlavCtecka"_s);
    s.backupFolder = ReadSetIniString(u"Zalohy"_s, u"Slozka"_s);
    s.backupKeep = ReadSetIniInteger(u"Zalohy"_s, u"Pocet"_s, TDatabaseBackup::DefaultKeep);
    s.backupSkip = ReadSetIniInteger(u"Zalohy"_s, u"Vynechat"_s, 0) != 0;
    s.logDays = TLogger::KeptDays();
    // From here on the values come from the seat's local file through the getters above.
    s.kodovaniTextu = KodovaniTextu();
    s.timeOut = TimeOut();
    s.timeOutData = TimeOutData();
    s.lockWait = TerminalLockWait();
    s.grouterPath = GrouterPath1();
    s.komunikace = Komunikace();
    s.faktura = FakturaPattern();
    s.varSymbol = VarSymbolPattern();
    s.pouzitGenVS = PouzitGenVS();
    s.neblokovatCip = NeblokovatCip();
    s.pokladnaId = PokladnaID();
    s.nenabizetZpPl = NenabizetZpPl();
    s.bezDotace = BezDotace();
    s.paragonTisk = ParagonTisk();
    s.paragonTiskEnabled = ParagonTiskEnabled();
    s.paragonPodporaDiak = ParagonPodporaDiak();
    s.centralUcet = CentralUcet();
    s.textIO = TextIO();
    // The shared stores follow: web deadline, credit rule (a default rule when none is stored),
    // weekend service, time zone and the tnastaveni values.
    s.webDeadline = TOrderDeadline::Read();
    s.webCredit = TCreditRule::Read().value_or(TCreditRule{});
    s.weekendService = TCanteenCalendar::ReadWeekendService();
    s.timeZone = QString::fromLatin1(TCanteenClock::Zone());
    s.openPlatbaCip = OpenPlatbaCip();
    s.openZadaniPoradCisla = OpenZadaniPoradCisla();
    s.uctenkaText = UctenkaText();
    s.pokladny = Pokladny();
    return s;
}

void TNastaveni::SaveSystemSettings(const TSystemSettings &s)
{
    WriteSetIniString(u"Con"_s, u"ConnString"_s, s.connString);
    // The backup folder is trimmed of surrounding spaces before it is stored.
    WriteSetIniString(u"Zalohy"_s, u"Slozka"_s, s.backupFolder.trimmed());
    WriteSetIniInteger(u"Zalohy"_s, u"Pocet"_s, s.backupKeep);
    WriteSetIniInteger(u"Zalohy"_s, u"Vynechat"_s, s.backupSkip ? 1 : 0);
    WriteSetIniInteger(u"Protokol"_s, u"Dny"_s, s.logDays);
    // Also updates the shared invoice counter for every seat.
    SetFakturaPattern(s.faktura);
    SetVarSymbolPattern(s.varSymbol);
    SetPouzitGenVS(s.pouzitGenVS);
    SetOpenPlatbaCip(s.openPlatbaCip);
    SetOpenZadaniPoradCisla(s.openZadaniPoradCisla);
    SetTimeOut(s.timeOut);
    SetTimeOutData(s.timeOutData);
    SetTerminalLockWait(s.lockWait);
    SetPokladnaID(s.pokladnaId);
    SetParagonTisk(s.paragonTisk);
    SetParagonTiskEnabled(s.paragonTiskEnabled);
    SetParagonPodporaDiak(s.paragonPodporaDiak);
    SetNenabizetZpPl(s.nenabizetZpPl);
    SetNeblokovatCip(s.neblokovatCip);
    SetTextIO(s.textIO);
    SetCentralUcet(s.centralUcet);
    // Ensures the tnastaveni row exists before the update.
    SetUctenkaText(s.uctenkaText);
    // Shared by every seat and read by the web server at each request.
    TOrderDeadline::Write(s.webDeadline);
    // Shared too; written only when changed, so that an old structure warns only then.
    if (s.webCredit != TCreditRule::Read().value_or(TCreditRule{}))
        TCreditRule::Write(s.webCredit);
    if (s.weekendService != TCanteenCalendar::ReadWeekendService())
        TCanteenCalendar::WriteWeekendService(s.weekendService);
    // An empty zone keeps the stored one; otherwise the zone is written only when it differs.
    if (!s.timeZone.isEmpty() && s.timeZone.toLatin1() != TCanteenZone::Read())
        TCanteenZone::Write(s.timeZone.toLatin1());
    SetBezDotace(s.bezDotace);
    // The router's files are found by appending their names to the folder. An empty field
    // stays empty rather than pointing at the root folder.
    SetGrouterPath1(s.grouterPath.isEmpty() ? QString() : WithBackslash(s.grouterPath));
    SetKomunikace(s.komunikace);
    // The reader setting goes back to Set.ini [System], where ReadSystemSettings reads it.
    WriteSetIniInteger(u"System"_s, u"KlavCtecka"_s, s.klavCtecka);
    SetKodovaniTextu(s.kodovaniTextu);
}
